// The VXI-11 and HiSLIP clients over byte streams the fuzzer makes up, in
// place of the instrument's sockets (through the clients' own seams): the
// open, then commands, reads, polls and clears. Every call returns within
// its time-out (counted in reads of the streams, whose clock only reads
// move), stays in bounds, and never hands over more bytes than came.
//
// Input: flags (bit 0 HiSLIP, bits 1-6 three operations of two bits, bit 7 a
// command longer than one message), the most bytes a read hands over less
// 4, the time-out less 20 ms, the first stream's length (two bytes, low
// first), the first stream (VXI-11: the port mapper; HiSLIP: the
// synchronous channel), the second (the core channel; the asynchronous one).
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/visa/hislip.h"
#include "platform/visa/vxi11.h"
#include "support/scripted_channel.h"

namespace {

namespace visa = platform::visa;

// How far past its time-out a call may still be when it returns, in reads
// of a millisecond each: the fixed-size pieces of a message read at the
// smallest read (a verifier of 400 bytes four at a time, and a head). A loop
// that does not end at the time-out goes on much longer.
constexpr std::chrono::milliseconds kMaxLate{150};

// Runs one call of an operation with the time-out ms and checks that it
// ended in time.
template <typename F>
visa::ViStatus Within(uint32_t ms, const char* what, F&& f, std::chrono::steady_clock::time_point start) {
  const visa::ViStatus s = f();
  fuzz::Check(ScriptedTime() - start <= std::chrono::milliseconds(ms) + kMaxLate,
              std::string(what) + " went on past its time-out");
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const bool hislip = data[0] & 1;
  const size_t piece = 4 + (data[1] & 63);
  const uint32_t timeout = 20 + data[2];
  const size_t firstLen = std::min<size_t>(size - 5, data[3] | (size_t{data[4]} << 8));
  const std::string first(reinterpret_cast<const char*>(data) + 5, firstLen);
  const std::string second(reinterpret_cast<const char*>(data) + 5 + firstLen, size - 5 - firstLen);
  ScriptedTime() = {};

  std::vector<ScriptedChannel*> made;
  const uint32_t openTimeout = 4 * timeout;
  visa::LanSeams seams;
  seams.now = ScriptedNow;
  seams.connect = [&](const std::string&, uint16_t, uint32_t, uint32_t, visa::ViStatus& status,
                      std::string& detail) -> std::unique_ptr<visa::Channel> {
    if (made.size() == 2) {
      status = visa::VI_ERROR_RSRC_NFOUND;
      detail = "no third connection";
      return nullptr;
    }
    auto ch = std::make_unique<ScriptedChannel>(made.empty() ? first : second, piece);
    made.push_back(ch.get());
    status = visa::VI_SUCCESS;
    return ch;
  };
  visa::ViStatus status = visa::VI_SUCCESS;
  std::string detail;
  std::unique_ptr<visa::Channel> ch;
  Within(
      openTimeout, "the open",
      [&] {
        ch = hislip ? visa::OpenHislip("device", 4880, "hislip0", openTimeout, timeout, status, detail, seams)
                    : visa::OpenVxi11("device", "inst0", 111, openTimeout, timeout, status, detail, seams);
        return status;
      },
      ScriptedTime());
  if (!ch) {
    fuzz::Check(status < 0, "an open that failed said it succeeded");
    return 0;
  }
  fuzz::Check(status == visa::VI_SUCCESS && made.size() == 2, "an open that succeeded said it failed");
  // The stream the answers come on (VXI-11's port mapper stream is gone).
  const ScriptedChannel* answers = made[hislip ? 0 : 1];

  std::string command = "*IDN?\n";
  if (data[0] & 0x80) command = ":SYSTem:TEXT \"" + std::string(2000, 'a') + "\"\n";
  const auto* cmd = reinterpret_cast<const uint8_t*>(command.data());
  size_t taken = 0;
  uint8_t buf[200];
  auto start = ScriptedTime();
  auto begin = [&] {
    ch->BeginOperation();
    start = ScriptedTime();
  };
  for (int op = 0; op < 3; ++op) {
    switch ((data[0] >> (1 + 2 * op)) & 3) {
      case 0: {  // a query: the command, then reads until the answer ends
        begin();
        if (Within(timeout, "a write", [&] { return ch->Write(cmd, command.size()); }, start) < 0) break;
        begin();
        for (int i = 0; i < 32; ++i) {
          size_t got = 0;
          const visa::ViStatus s = Within(timeout, "a read", [&] { return ch->ReadSome(buf, sizeof buf, got); }, start);
          fuzz::Check(got <= sizeof buf, "a read handed over more than asked");
          taken += got;
          if (s < 0 || ch->EndedMessage()) break;
        }
        break;
      }
      case 1:  // what has come, without waiting
        begin();
        for (int i = 0; i < 8; ++i) {
          size_t got = 0;
          const visa::ViStatus s =
              Within(timeout, "a poll", [&] { return ch->ReadAvailable(buf, sizeof buf, got); }, start);
          fuzz::Check(got <= sizeof buf, "a poll handed over more than asked");
          taken += got;
          if (s < 0 || got == 0) break;
        }
        break;
      case 2:
        begin();
        Within(timeout, "a flush", [&] { return ch->Flush(visa::VI_READ_BUF); }, start);
        break;
      case 3:  // an answer given up on: the next command clears the device first
        ch->AnswerInterrupted();
        begin();
        Within(timeout, "a write after a clear", [&] { return ch->Write(cmd, command.size()); }, start);
        break;
    }
    fuzz::Check(taken <= answers->delivered, "more bytes handed over than came");
  }
  // Closing waits no longer than its cap.
  Within(
      std::min<uint32_t>(timeout, 500), "the close",
      [&] {
        ch.reset();
        return visa::VI_SUCCESS;
      },
      ScriptedTime());
  return 0;
}
