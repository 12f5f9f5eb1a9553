// Termination requests (SIGTERM, SIGHUP) reach the user-interface thread
// through the event loop, and the signals get their earlier handling back.
#include "platform/termination_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>

namespace {

// Runs the event loop until the count reaches want or a second has passed.
void RunUntil(const int& count, int want) {
  QElapsedTimer t;
  t.start();
  while (count < want && t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(TerminationSignals, EachSignalCallsTheHandlerInTheEventLoop) {
  int calls = 0;
  platform::TerminationSignals ending([&calls] { ++calls; });
  ASSERT_TRUE(ending.Active());
  for (int sig : {SIGTERM, SIGHUP}) {
    const int before = calls;
    ASSERT_EQ(std::raise(sig), 0);
    EXPECT_EQ(calls, before) << sig;  // not inside the signal handler
    RunUntil(calls, before + 1);
    EXPECT_EQ(calls, before + 1) << sig;
  }
  // Signals arriving together before the loop runs are one request.
  std::raise(SIGTERM);
  std::raise(SIGHUP);
  RunUntil(calls, 3);
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 3);
}

TEST(TerminationSignals, TheEarlierHandlersComeBack) {
  struct sigaction before = {}, during = {}, after = {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  {
    platform::TerminationSignals ending([] {});
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &during), 0);
    EXPECT_NE(during.sa_handler, before.sa_handler);
    // Only one takes the signals at a time.
    platform::TerminationSignals second([] {});
    EXPECT_FALSE(second.Active());
  }
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  // And a new one can take them again.
  platform::TerminationSignals again([] {});
  EXPECT_TRUE(again.Active());
}

}  // namespace
