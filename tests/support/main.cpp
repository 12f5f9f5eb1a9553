#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/termination_signals.h"

int main(int argc, char** argv) {
  // Widget tests never need a display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // As the program does at start: a write past a file-size limit fails
  // instead of ending the process.
  platform::IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
