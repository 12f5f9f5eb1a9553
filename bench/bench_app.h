#pragma once
// Benchmarks that draw text need a Qt application for its fonts.
#include <QApplication>
#include <cstdlib>

inline void EnsureApp() {
  if (QCoreApplication::instance()) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "veltrane_bench";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}
