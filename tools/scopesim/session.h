#pragma once
// One connection's conversation, whatever the transport: lines in, answers
// out through the transport's send, with the delivery troubles seen in the
// field applied on the way (Faults). Every server (the raw socket in
// main.cpp, and any other transport) feeds its received lines to a Session.
#include <cstdio>
#include <functional>
#include <string>

#include "model.h"

namespace scopesim {

// Troubles of delivery, as flags on the command line (see --help).
struct Faults {
  bool silent = false;        // never answer
  int delayMs = 0;            // wait this long before each answer
  int slowFirstMs = 0;        // the first answer after connecting waits this long
  int splitMs = -1;           // >= 0: answers go in pieces with this pause, the final line feed alone
  long lateAnswer = 0;        // this answer (1 = the first of a connection) is held until the next line
  long dropAfter = 0;         // close the connection on receiving line N (0: never)
  bool dropMidBlock = false;  // close the connection halfway through a block
};

class Session {
 public:
  // Writes all bytes or returns false (the peer is gone). last: these bytes
  // end an answer (a message-based transport marks its end there).
  using Send = std::function<bool(const char*, size_t, bool last)>;

  Session(Instrument& inst, const Faults& faults, FILE* log, Send send)
      : inst_(inst), faults_(faults), log_(log), send_(std::move(send)) {}

  // One received line without its line feed. False when the connection is
  // to be closed.
  bool Receive(const std::string& line);

 private:
  bool Deliver(const Response& r);
  bool Pieces(const std::string& bytes);

  Instrument& inst_;
  const Faults& faults_;
  FILE* log_;
  Send send_;
  long lines_ = 0;
  long answers_ = 0;
  long delivered_ = 0;
  bool held_ = false;
  Response heldAnswer_;
};

}  // namespace scopesim
