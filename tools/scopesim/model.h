#pragma once
// The simulated instrument: its state and the command table that acts on it.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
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
  // Error bits of the standard event status register queued since "*ESR?"
  // was last read: command 32 (-1xx), execution 16 (-2xx), device 8
  // (-3xx), query 4 (-4xx).
  int esrErrors = 0;
  bool floodErrors = false;     // every error query answers an error
  bool zeroPreamble = false;    // once after a setting changes the preamble is all "+0"
  bool zeroPreambleOwed = false;
  bool preambleGlitch = false;  // the first preamble after each acquisition is "+0"
  bool preambleGlitchOwed = false;
  bool emptyBlock = false;      // waveform data is a block header with no data

  // The settings table (settings.h): stored answers by their full path.
  std::map<std::string, std::string> settings;

  // Acquisition (waveform.h). Each channel's record is made from its known
  // signal (signals.h) with the noise of its acquisition's seed.
  int64_t wavePoints = 1000;             // ":WAVeform:POINts" asked for
  std::array<bool, 5> hasData{{false, true, true, true, true}};  // stopped: a record is held
  std::array<uint64_t, 5> seed{};        // noise of each channel's record
  uint64_t acquisitions = 0;             // records made so far
  bool ranSinceRecord = false;           // ":RUN" / ":SINGle" since the last record was made
  int64_t forcedPoints = 0;              // test knobs: acquired points and
  double forcedRate = 0;                 // sample rate, 0 for the model's own
  int64_t rawBlockBytes = -1;            // >= 0: ":WAVeform:DATA?" answers this many bytes
  std::string rawBlock;                  // of one sine period (link tests)
  std::array<std::string, 5> blockKey;   // the last block made per channel
  std::array<std::string, 5> block;

  // Answers put in place of the instrument's own (":SIMulator:ANSWer").
  struct Override {
    std::string pattern;
    std::string text;
  };
  std::vector<Override> overrides;

  // Asks the instrument itself, for state kept elsewhere (the run state):
  // one line in, its text answer out without the line feed.
  std::function<std::string(const std::string&)> ask;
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
  Response HandleUnit(const std::string& line);
  SimState state_;
  std::vector<Command> table_;
};

// A definite-length block answer: "#8", eight digits of length, the data and
// a line feed, as the instrument sends every block.
void Block(Response& r, const std::string& data);

// Queues an error, as the instrument's error queue does (bounded), and sets
// its class's bit of the standard event status register.
void QueueError(SimState& s, int code, const std::string& text);

}  // namespace scopesim
