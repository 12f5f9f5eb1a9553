#pragma once
// SCPI header matching: a pattern keyword in mixed case ("TRIGger") matches
// its long form ("TRIGGER") or its short form, the upper-case part ("TRIG"),
// in any case. A trailing '#' takes a numeric suffix ("CHANnel#" matches
// "CHAN2", "channel3" and "CHAN", which counts as 1). A keyword in square
// brackets may be left out ("[:SOURce]"). Common commands ("*IDN?") compare
// whole. A query pattern ends with '?' and matches only queries.
#include <string>
#include <vector>

namespace scopesim {

struct Request {
  std::string line;         // as received, without its line feed
  std::string header;       // first word
  std::string args;         // the rest, surrounding blanks removed
  bool query = false;
  std::vector<int> suffix;  // one per '#' in the matched pattern
};

// Splits a received line into header and arguments.
Request SplitLine(const std::string& line);

// True when the request's header fits the pattern; fills req.suffix.
bool MatchHeader(const std::string& pattern, Request& req);

}  // namespace scopesim
