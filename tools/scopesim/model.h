#pragma once
// The simulated instrument: its state and the command table that acts on it.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "scpi.h"

namespace scopesim {

struct ErrorEntry {
  int code;
  std::string text;
};

// Everything the instrument remembers. Kept across connections, as a real
// instrument keeps its settings when a program reconnects.
struct SimState {
  std::deque<ErrorEntry> errors;
  bool floodErrors = false;     // every error query answers an error
  uint32_t waveformBytes = 1000;  // size of the :WAVeform:DATA? block
  std::string waveform;           // its samples, made when the size changes
};

// What goes back for one line: nothing, a text line, or a data block.
struct Response {
  enum class Kind { None, Text, Block } kind = Kind::None;
  std::string bytes;  // complete, with the line feed
  size_t headerSize = 0;  // block only: "#<n><len>"
};

using Handler = std::function<void(SimState&, const Request&, Response&)>;

struct Command {
  std::string pattern;
  Handler handler;
};

class Instrument {
 public:
  Instrument();
  SimState& State() { return state_; }
  Response Handle(const std::string& line);

 private:
  SimState state_;
  std::vector<Command> table_;
};

// Queues an error, as the instrument's error queue does (bounded).
void QueueError(SimState& s, int code, const std::string& text);

}  // namespace scopesim
