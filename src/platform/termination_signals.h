#pragma once
// A termination request of the desktop or the service manager (SIGTERM, a
// log-out's SIGHUP) handed to the user-interface thread: the signal handler
// only writes one byte to a pipe, and the event loop, reading it, calls the
// given function there, where the program can end in order.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject {
 public:
  // Takes over SIGTERM and SIGHUP until destroyed (one at a time).
  explicit TerminationSignals(std::function<void()> onRequest, QObject* parent = nullptr);
  // Gives the signals back to the handlers they had before.
  ~TerminationSignals() override;
  // False when the pipe or the handlers could not be had (the signals then
  // keep their earlier handling).
  bool Active() const { return active_; }

 private:
  void Drain();
  std::function<void()> onRequest_;
  QSocketNotifier* notifier_ = nullptr;
  bool active_ = false;
};

// Under a file-size limit (ulimit -f) a write past it would end the whole
// process with SIGXFSZ, taking the session and its unsaved settings along.
// Ignored, such a write fails with EFBIG and is reported like any other
// failed write. Called once at program start.
void IgnoreFileSizeSignal();

}  // namespace platform
