// While the program waits for the instrument the window keeps being painted,
// nothing else runs (no user input, no timer), and after a moment the busy
// pointer shows until the program is back in its event loop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <string>

#include "instrument/link.h"
#include "platform/ui_seams.h"
#include "platform/visa/channel.h"
#include "support/scopesim_fixture.h"

namespace {

class Probe : public QWidget {
 public:
  int paints = 0;
  int keys = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
  void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class InstrumentWaitTest : public ScopeSimTest {
 protected:
  // What had happened by the end of each slice of a wait, with the program's
  // own handling of the slices.
  void WatchTheWaits() {
    platform::Seams().whileWaiting = [this] {
      platform::KeepWindowPainted();
      ++slices;
      paintsInWait = probe.paints;
      keysInWait = probe.keys;
      timerInWait = timerInWait || timerFired;
    };
  }
  Probe probe;
  int slices = 0, paintsInWait = 0, keysInWait = 0;
  bool timerFired = false, timerInWait = false;
};

TEST_F(InstrumentWaitTest, ASlowAnswerKeepsTheWindowPaintedAndRunsNothingElse) {
  Connect({"--delay-ms", "600"});
  ASSERT_TRUE(instrument::Connected);
  probe.resize(80, 40);
  probe.show();
  QApplication::processEvents();
  const int shown = probe.paints;
  ui.pointers.clear();
  WatchTheWaits();
  // Queued before the query: a repaint, a timer tick and a key press.
  probe.update();
  QTimer::singleShot(0, [this] { timerFired = true; });
  QCoreApplication::postEvent(&probe, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));

  EXPECT_NE(instrument::QueryString("*IDN?"), "");
  EXPECT_GT(slices, 1);
  EXPECT_GT(paintsInWait, shown);  // painted inside the wait
  EXPECT_EQ(keysInWait, 0);        // the key waits for the event loop
  EXPECT_FALSE(timerInWait);       // and so does the timer
  // The answer took more than a moment: the busy pointer showed ...
  ASSERT_FALSE(ui.pointers.empty());
  EXPECT_EQ(ui.pointers.front(), platform::Pointer::Hourglass);
  // ... and goes when the event loop runs again, which delivers the rest.
  QApplication::processEvents();
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
  EXPECT_EQ(probe.keys, 1);
  EXPECT_TRUE(timerFired);
}

// A quick answer is no wait worth a pointer.
TEST_F(InstrumentWaitTest, AQuickRoadShowsNoBusyPointer) {
  Connect();
  ASSERT_TRUE(instrument::Connected);
  ui.pointers.clear();
  WatchTheWaits();
  EXPECT_NE(instrument::QueryString("*IDN?"), "");
  QApplication::processEvents();
  EXPECT_TRUE(ui.pointers.empty());
}

// The connect of a LAN session waits the same way: a listener whose queue is
// full never completes the handshake.
TEST_F(InstrumentWaitTest, AConnectThatHangsKeepsTheWindowPainted) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t len = sizeof a;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const uint16_t port = ntohs(a.sin_port);
  // Fill the accept queue with connections nobody accepts.
  std::vector<std::unique_ptr<platform::visa::Channel>> queued;
  platform::visa::ViStatus status = 0;
  std::string detail;
  for (int i = 0; i < 4; ++i) {
    auto c = platform::visa::ConnectTcp("127.0.0.1", port, 200, 200, status, detail);
    if (!c) break;
    queued.push_back(std::move(c));
  }
  ::close(listener);
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ(status, platform::visa::VI_ERROR_TMO) << detail;  // the last one hung until its time-out
  EXPECT_GT(ui.waits, 1);
}

}  // namespace
