#pragma once
// What the message-based LAN transports (VXI-11, HiSLIP) share: the time-out
// of one operation spread over its socket waits, and the device clear owed
// before the next command once an answer was given up on.
#include <chrono>
#include <cstdint>

#include "platform/visa/channel.h"
#include "platform/visa/visa.h"

namespace platform::visa {

// The session's time-out for one operation, shared by every socket wait
// inside it: a read that takes several messages still gives up once the
// time-out has passed, not after each message.
class WaitBudget {
 public:
  explicit WaitBudget(uint32_t ms)
      : infinite_(ms == VI_TMO_INFINITE), end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
  // Milliseconds left, VI_TMO_INFINITE for ever; 0 once the time is up.
  uint32_t Left() const {
    if (infinite_) return VI_TMO_INFINITE;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
    if (left <= 0) return 0;
    return left >= static_cast<long long>(VI_TMO_INFINITE) ? VI_TMO_INFINITE - 1 : static_cast<uint32_t>(left);
  }

 private:
  bool infinite_;
  std::chrono::steady_clock::time_point end_;
};

class MessageChannel : public Channel {
 public:
  explicit MessageChannel(uint32_t timeoutMs) : timeout_(timeoutMs) {}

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

 protected:
  uint32_t timeout_;
  bool clearOwed_ = false;  // the device may still send an answer given up on
};

}  // namespace platform::visa
