#include "platform/termination_signals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

int g_pipe[2] = {-1, -1};  // [0] read by the event loop, [1] written by the handler
struct sigaction g_previous[std::size(kSignals)];

// Only async-signal-safe calls: one write, errno kept for the interrupted code.
extern "C" void OnTerminationSignal(int) {
  const int saved = errno;
  const char byte = 1;
  if (g_pipe[1] >= 0) {
    const ssize_t n = ::write(g_pipe[1], &byte, 1);
    (void)n;  // a full pipe already holds a request
  }
  errno = saved;
}

bool NonBlockingCloseOnExec(int fd) {
  const int fl = ::fcntl(fd, F_GETFL);
  return fl >= 0 && ::fcntl(fd, F_SETFL, fl | O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

void ClosePipe() {
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onRequest, QObject* parent)
    : QObject(parent), onRequest_(std::move(onRequest)) {
  if (g_pipe[0] >= 0) return;  // another one holds the signals
  if (::pipe(g_pipe) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  // A full pipe drops the byte instead of blocking the handler; one byte
  // waiting is request enough.
  if (!NonBlockingCloseOnExec(g_pipe[0]) || !NonBlockingCloseOnExec(g_pipe[1])) {
    ClosePipe();
    return;
  }
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
  struct sigaction sa = {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &sa, &g_previous[i]);
  active_ = true;
}

TerminationSignals::~TerminationSignals() {
  if (!active_) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  delete notifier_;
  ClosePipe();
}

void IgnoreFileSizeSignal() {
  struct sigaction sa = {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGXFSZ, &sa, nullptr);
}

void TerminationSignals::Drain() {
  char buf[64];
  bool requested = false;
  while (::read(g_pipe[0], buf, sizeof buf) > 0) requested = true;
  if (requested && onRequest_) onRequest_();
}

}  // namespace platform
