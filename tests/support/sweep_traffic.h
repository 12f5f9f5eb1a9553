#pragma once
// The read-back and the sweep are real: what they did shows in the lines the
// instrument received. This folds that traffic back into one marker per run,
// "ReadScopeState()" or "ID_Sweep(True)" / "ID_Sweep(False)", placed among
// the calls the remaining stand-ins recorded, so a test can state in one line
// that a tool swept (and whether it digitized) next to the other lines it sent.
//
// Each run starts with the read-back's "*IDN?" probe; a run that also sent
// ":ACQuire:TYPE NORM" downloaded a channel, so it was a sweep, and it
// digitized when ":DIGitize" is among its lines. The sweep's own recorded
// calls (clearing the markers, the status poll, the trigger sweep of the first
// download) go with it. Lines before the first probe are the tool's own.
#include <algorithm>
#include <string>
#include <vector>

struct FoldedTraffic {
  std::vector<std::string> calls;  // stand-ins' records and the run markers
  std::vector<std::string> sent;   // lines sent before the first run
};

inline FoldedTraffic FoldTraffic(const std::vector<std::string>& recorded, const std::vector<std::string>& lines) {
  using Lines = std::vector<std::string>;
  FoldedTraffic s;
  std::vector<Lines> runs;
  for (const auto& l : lines) {
    if (l == "*IDN?") runs.emplace_back();
    (runs.empty() ? s.sent : runs.back()).push_back(l);
  }
  auto has = [](const Lines& b, const char* line) { return std::find(b.begin(), b.end(), line) != b.end(); };
  auto fold = [&](const Lines& b) {
    if (has(b, ":ACQuire:TYPE NORM")) {
      if (!s.calls.empty() && s.calls.back() == "ClearMarkers()") s.calls.pop_back();
      s.calls.push_back(has(b, ":DIGitize") ? "ID_Sweep(True)" : "ID_Sweep(False)");
    } else {
      s.calls.push_back("ReadScopeState()");
    }
  };
  // The stand-in status poll marks where each read-back ran; without it the
  // runs follow the recorded calls.
  size_t k = 0;
  for (const auto& c : recorded) {
    if (c == "PollStatus(True)" && k < runs.size()) {
      fold(runs[k++]);
    } else if (c == "SetTriggerSweep(1)" && !s.calls.empty() && s.calls.back() == "ID_Sweep(True)") {
    } else {
      s.calls.push_back(c);
    }
  }
  while (k < runs.size()) fold(runs[k++]);
  return s;
}
