#pragma once
// A byte stream in place of a socket beneath the VXI-11 and HiSLIP clients,
// with a clock of its own that only its reads move: every read takes a
// millisecond, and a read that finds nothing waits out the time-out it was
// given. So "within the time-out" is counted in reads, not in wall time.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "platform/visa/channel.h"

// The clock the scripted streams move (one for the process; tests and the
// fuzz target set it to 0 before each case).
inline std::chrono::steady_clock::time_point& ScriptedTime() {
  static std::chrono::steady_clock::time_point now{};
  return now;
}
inline std::chrono::steady_clock::time_point ScriptedNow() { return ScriptedTime(); }

class ScriptedChannel : public platform::visa::Channel {
 public:
  using ViStatus = platform::visa::ViStatus;
  // Hands out bytes in pieces of at most piece. When they run out, more
  // (when given) is asked for the next ones ("" for none); every write is
  // passed to onWrite, which may add the answer.
  explicit ScriptedChannel(std::string bytes, size_t piece = 4096, std::function<std::string()> more = {},
                           std::function<void(ScriptedChannel&, const std::string&)> onWrite = {})
      : bytes_(std::move(bytes)), piece_(std::max<size_t>(piece, 1)), more_(std::move(more)),
        onWrite_(std::move(onWrite)) {}

  void Add(const std::string& bytes) { bytes_ += bytes; }

  ViStatus Write(const uint8_t* data, size_t n) override {
    Tick();
    written += std::string(reinterpret_cast<const char*>(data), n);
    if (onWrite_) onWrite_(*this, std::string(reinterpret_cast<const char*>(data), n));
    return platform::visa::VI_SUCCESS;
  }
  ViStatus ReadSome(uint8_t* data, size_t max, size_t& got) override {
    Tick();
    got = Take(data, max);
    if (got > 0) return platform::visa::VI_SUCCESS;
    if (timeout_ == platform::visa::VI_TMO_INFINITE) return platform::visa::VI_ERROR_CONN_LOST;
    ScriptedTime() += std::chrono::milliseconds(timeout_);
    return platform::visa::VI_ERROR_TMO;
  }
  ViStatus ReadAvailable(uint8_t* data, size_t max, size_t& got) override {
    Tick();
    got = Take(data, max);
    return platform::visa::VI_SUCCESS;
  }
  ViStatus SetTimeout(uint32_t ms) override {
    timeout_ = ms;
    return platform::visa::VI_SUCCESS;
  }

  long reads = 0;        // reads asked of the stream
  size_t delivered = 0;  // bytes it handed out
  std::string written;

 private:
  void Tick() { ScriptedTime() += std::chrono::milliseconds(1); }
  size_t Take(uint8_t* data, size_t max) {
    ++reads;
    if (pos_ == bytes_.size() && more_) {
      bytes_ = more_();
      pos_ = 0;
    }
    const size_t n = std::min({max, piece_, bytes_.size() - pos_});
    if (n > 0) std::memcpy(data, bytes_.data() + pos_, n);
    pos_ += n;
    delivered += n;
    return n;
  }

  std::string bytes_;
  size_t pos_ = 0;
  size_t piece_;
  std::function<std::string()> more_;
  std::function<void(ScriptedChannel&, const std::string&)> onWrite_;
  uint32_t timeout_ = 0;
};
