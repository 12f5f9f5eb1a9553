#pragma once
// One reset of every piece of shared state, for test fixtures.
void ResetAllState();

#include <gtest/gtest.h>
// Base fixture: every test starts from program-start state with in-memory
// settings and fake UI seams (no blocking message boxes, sleeps or yields).
#include <memory>

#include "platform/settings_store.h"
#include "platform/ui_seams.h"

class StateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    settings = platform::UseMemorySettings();
  }
  void TearDown() override { ResetAllState(); }
  std::shared_ptr<platform::MemorySettings> settings;
  platform::FakeUi ui;
};
