#pragma once
// What the read-back and the sweep did shows in the lines the instrument
// received. This folds that traffic back into one marker per run,
// "ReadScopeState()" or "ID_Sweep(True)" / "ID_Sweep(False)", after the calls
// the test noted down itself (dialogs shown), so a test can state in one line
// that a tool swept (and whether it digitized) next to the other lines it sent.
//
// Each run starts with the read-back's "*IDN?" probe; a run that also sent
// ":ACQuire:TYPE NORM" downloaded a channel, so it was a sweep, and it
// digitized when ":DIGitize" is among its lines. Lines before the first probe
// are the tool's own; a read-back only asks, so a command among its lines came
// after it and is the tool's own too.
#include <algorithm>
#include <string>
#include <vector>

struct FoldedTraffic {
  std::vector<std::string> calls;  // the noted calls, then the run markers
  std::vector<std::string> sent;   // the tool's own lines
};

inline FoldedTraffic FoldTraffic(const std::vector<std::string>& noted, const std::vector<std::string>& lines) {
  using Lines = std::vector<std::string>;
  FoldedTraffic s{noted, {}};
  std::vector<Lines> runs;
  for (const auto& l : lines) {
    if (l == "*IDN?") runs.emplace_back();
    (runs.empty() ? s.sent : runs.back()).push_back(l);
  }
  auto has = [](const Lines& b, const char* line) { return std::find(b.begin(), b.end(), line) != b.end(); };
  for (const auto& b : runs) {
    if (has(b, ":ACQuire:TYPE NORM")) {
      s.calls.push_back(has(b, ":DIGitize") ? "ID_Sweep(True)" : "ID_Sweep(False)");
      continue;
    }
    s.calls.push_back("ReadScopeState()");
    for (const auto& l : b)
      if (l.find('?') == std::string::npos) s.sent.push_back(l);
  }
  return s;
}

// The same for a test that notes down no calls of its own.
inline FoldedTraffic FoldTraffic(const std::vector<std::string>& lines) { return FoldTraffic({}, lines); }
