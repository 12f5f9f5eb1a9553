#pragma once
// A link to the simulated oscilloscope for driving the setters, the feature
// commands and the status poll directly: what the instrument received since
// the last look (without the error drain's queries) and which stand-ins the
// code called (the sweep and the read-backs, until they are built).
#include <string>
#include <vector>

#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/pending_toolbar_log.h"
#include "support/scopesim_fixture.h"

using Lines = std::vector<std::string>;

class CommandTest : public ScopeSimTest {
 protected:
  void SetUp() override {
    ScopeSimTest::SetUp();
    Connect();
    ASSERT_TRUE(instrument::Connected);
    instrument::NumChannels = 4;
    Sent();
    Taken();
  }
  void TearDown() override {
    if (instrument::Connected) instrument::CloseInstrument();
    sim.reset();
    ScopeSimTest::TearDown();
  }
  // Lines received since the last look, without ":SYSTem:ERRor?".
  Lines Sent() {
    Lines out;
    const Lines all = Received();
    for (size_t i = seen_; i < all.size(); ++i)
      if (all[i] != ":SYSTem:ERRor?") out.push_back(all[i]);
    seen_ = all.size();
    return out;
  }
  // Stand-in calls since the last look.
  Lines Taken() {
    Lines out = pending::Calls();
    pending::ResetCalls();
    return out;
  }
  // Tells the simulator something (its test-only commands), unseen afterwards.
  void Sim(const std::string& line) {
    instrument::SendCommand(line);
    Sent();
  }
  // Adds toggle tools (released) so the code's tool changes can be read;
  // the click events they raise are recorded in `clicks`.
  void AddTools(std::initializer_list<const char*> keys) {
    auto& bar = frmKeysight::SSActiveToolBars1;
    for (const char* k : keys) {
      platform::Tool t;
      t.ID = k;
      t.Kind = platform::ToolKind::Toggle;
      bar.Add(t);
    }
    bar.onToolClick = [this](platform::Tool& t) { clicks.push_back({t.ID, mainwin::ToolbarBusy}); };
  }

 private:
  size_t seen_ = 0;
};
