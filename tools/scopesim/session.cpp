/*
 * Runs each received line through the instrument and passes the answer to the transport, applying
 * the delivery faults on the way. Receive decides whether an answer goes out now, waits for the
 * next line or ends the connection, while Deliver adds the pauses and cuts. A false from any step
 * travels back to Receive's caller, which then closes.
 */
#include "session.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace scopesim {
namespace {

void Pause(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

bool Session::Receive(const std::string& line) {
  if (log_) {
    std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
  }
  // The line that reaches the count is logged but not handled, and a held answer is dropped with
  // it.
  if (faults_.dropAfter > 0 && ++lines_ >= faults_.dropAfter) return false;
  // An answer held back goes out once the next line has been written to us.
  if (held_) {
    held_ = false;
    if (!Deliver(heldAnswer_)) return false;
  }
  Response r = inst_.Handle(line);
  if (r.kind == Response::Kind::None || faults_.silent) return true;
  ++answers_;
  if (faults_.lateAnswer > 0 && answers_ == faults_.lateAnswer) {
    held_ = true;
    heldAnswer_ = std::move(r);
    return true;
  }
  return Deliver(r);
}

bool Session::Deliver(const Response& r) {
  if (delivered_++ == 0) Pause(faults_.slowFirstMs);
  Pause(faults_.delayMs);
  if (r.kind == Response::Kind::Block && faults_.dropMidBlock) {
    // The header goes out whole: 10 header bytes of 111 give 10 + 50 = 60.
    size_t half = r.headerSize + (r.bytes.size() - r.headerSize) / 2;
    send_(r.bytes.data(), half, false);
    return false;
  }
  if (faults_.splitMs >= 0) return Pieces(r.bytes);
  return send_(r.bytes.data(), r.bytes.size(), true);
}

// The answer in three pieces and its final line feed alone, a pause between.
bool Session::Pieces(const std::string& bytes) {
  size_t body = bytes.empty() ? 0 : bytes.size() - 1;
  size_t cuts[] = {0, body / 3, 2 * body / 3, body, bytes.size()};
  if (bytes.empty()) return send_(bytes.data(), 0, true);
  bool first = true;
  for (size_t i = 0; i + 1 < std::size(cuts); ++i) {
    // Short answers leave empty pieces: "1\n" has cuts 0, 0, 0, 1, 2.
    if (cuts[i + 1] <= cuts[i]) continue;
    if (!first) Pause(faults_.splitMs);
    first = false;
    if (!send_(bytes.data() + cuts[i], cuts[i + 1] - cuts[i], cuts[i + 1] == bytes.size())) return false;
  }
  return true;
}

}  // namespace scopesim
