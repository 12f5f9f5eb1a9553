#pragma once
// What the message-based LAN transports (VXI-11, HiSLIP) share: the time-out
// of one operation spread over all its socket reads and writes, END at the
// end of a message, and the device clear owed before the next command once
// an answer was given up on.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/visa/channel.h"
#include "platform/visa/visa.h"

namespace platform::visa {

// The clock the time-outs are counted on.
using NowFn = std::chrono::steady_clock::time_point (*)();

// How a LAN session reaches its instrument: the connections it makes and its
// clock. Tests and fuzzing give stand-ins for both.
struct LanSeams {
  std::function<std::unique_ptr<Channel>(const std::string& host, uint16_t port, uint32_t openTimeoutMs,
                                         uint32_t ioTimeoutMs, ViStatus& status, std::string& detail)>
      connect = ConnectTcp;
  NowFn now = &std::chrono::steady_clock::now;
};

// The session's time-out for one operation, shared by every socket wait
// inside it. Waits get what is left; a loop that takes bytes that keep
// coming without a wait asks Expired, so it ends at the time-out too.
class WaitBudget {
 public:
  explicit WaitBudget(uint32_t ms, NowFn now = &std::chrono::steady_clock::now)
      : infinite_(ms == VI_TMO_INFINITE), now_(now), end_(now() + std::chrono::milliseconds(ms)) {}
  // Milliseconds left, VI_TMO_INFINITE for ever; 0 once the time is up.
  uint32_t Left() const {
    if (infinite_) return VI_TMO_INFINITE;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - now_()).count();
    if (left <= 0) return 0;
    return left >= static_cast<long long>(VI_TMO_INFINITE) ? VI_TMO_INFINITE - 1 : static_cast<uint32_t>(left);
  }
  bool Expired() const { return !infinite_ && now_() >= end_; }

 private:
  bool infinite_;
  NowFn now_;
  std::chrono::steady_clock::time_point end_;
};

class MessageChannel : public Channel {
 public:
  MessageChannel(uint32_t timeoutMs, NowFn now) : timeout_(timeoutMs), now_(now), op_(timeoutMs, now) {}

  // The answer the device still holds is cleared before the next command,
  // so it never comes late.
  bool AnswerInterrupted() override {
    clearOwed_ = true;
    return true;
  }

  ViStatus SetTimeout(uint32_t ms) override {
    timeout_ = ms;
    return VI_SUCCESS;
  }

  void BeginOperation() override { op_ = WaitBudget(timeout_, now_); }
  bool EndedMessage() const override { return ended_; }

 protected:
  uint32_t timeout_;
  NowFn now_;
  WaitBudget op_;        // the time of the operation under way
  bool ended_ = false;   // the last read's bytes ended a message
  bool clearOwed_ = false;  // the device may still send an answer given up on
};

}  // namespace platform::visa
