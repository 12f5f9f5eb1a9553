#pragma once
// The session's time-out for one operation of a message-based transport,
// shared by every socket wait inside it: a read that takes several messages
// still gives up once the time-out has passed, not after each message.
#include <chrono>
#include <cstdint>

#include "platform/visa/visa.h"

namespace platform::visa {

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

}  // namespace platform::visa
