#include "model.h"

#include "image.h"
#include "settings.h"
#include "status.h"
#include "waveform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace scopesim {
namespace {

constexpr size_t kErrorQueueSize = 30;
const char* const kIdentity = "KEYSIGHT TECHNOLOGIES,DSO-X 3024A,MY12345678,02.50.2019071000";

void Text(Response& r, const std::string& t) {
  r.kind = Response::Kind::Text;
  r.bytes = t + "\n";
}

// A non-negative whole number argument, or -1.
long long Count(const Request& q) {
  if (q.args.empty()) return -1;
  char* end = nullptr;
  // The whole argument must be digits that strtoll consumes, so "12,5" gives -1. A number too
  // large comes back as the largest long long, which the callers' upper limits catch.
  long long v = std::strtoll(q.args.c_str(), &end, 10);
  return (end && *end == '\0' && v >= 0) ? v : -1;
}

const ErrorEntry kSampleErrors[] = {
    {-221, "Settings conflict"}, {-222, "Data out of range"}, {-224, "Illegal parameter value"}};

std::vector<Command> BuildTable() {
  return {
      {"*IDN?", [](SimState&, const Request&, Response& r) { Text(r, kIdentity); }},
      {"*CLS",
       [](SimState& s, const Request&, Response&) {
         s.errors.clear();
         s.esrErrors = 0;
       }},
      {"*RST",
       [](SimState& s, const Request&, Response&) {
         SimState fresh;
         fresh.floodErrors = s.floodErrors;
         fresh.zeroPreamble = s.zeroPreamble;
         fresh.preambleGlitch = s.preambleGlitch;
         fresh.emptyBlock = s.emptyBlock;
         fresh.rawBlockBytes = s.rawBlockBytes;
         fresh.overrides = std::move(s.overrides);
         fresh.ask = std::move(s.ask);
         s = std::move(fresh);
       }},
      {"*OPC?", [](SimState&, const Request&, Response& r) { Text(r, "1"); }},
      {":SYSTem:ERRor?",
       [](SimState& s, const Request&, Response& r) {
         if (s.floodErrors) return Text(r, "-350,\"Queue overflow\"");
         if (s.errors.empty()) return Text(r, "+0,\"No error\"");
         ErrorEntry e = s.errors.front();
         s.errors.pop_front();
         Text(r, std::to_string(e.code) + ",\"" + e.text + "\"");
       }},
      // Simulator-only commands, for tests: they do not exist on the instrument.
      {":SIMulator:BLOCk",  // size in bytes of the next :WAVeform:DATA? blocks
       [](SimState& s, const Request& q, Response&) {
         long long n = Count(q);
         if (n < 0 || n > 99999999) return QueueError(s, -222, "Data out of range");
         s.rawBlockBytes = n;
       }},
      // "<query> <text>": that query (in the long mixed-case form, as a pattern)
      // answers the text from now on, in place of the instrument.
      {":SIMulator:ANSWer",
       [](SimState& s, const Request& q, Response&) {
         size_t blank = q.args.find(' ');
         std::string pattern = q.args.substr(0, blank);
         if (pattern.empty() || pattern.back() != '?') return QueueError(s, -222, "Data out of range");
         std::string text = blank == std::string::npos ? "" : q.args.substr(blank + 1);
         for (auto& o : s.overrides)
           if (o.pattern == pattern) return void(o.text = text);
         s.overrides.push_back({pattern, text});
       }},
      {":SIMulator:ANSWer:CLEar", [](SimState& s, const Request&, Response&) { s.overrides.clear(); }},
      {":SIMulator:ERRor",  // queues that many errors at once
       [](SimState& s, const Request& q, Response&) {
         long long n = Count(q);
         if (n < 0) return QueueError(s, -222, "Data out of range");
         for (long long i = 0; i < n && i < 1000; ++i) {
           const ErrorEntry& e = kSampleErrors[i % 3];
           QueueError(s, e.code, e.text);
         }
       }},
      {":SIMulator:NUMBers?",  // that many comma-separated numbers 1,2,3,...
       [](SimState& s, const Request& q, Response& r) {
         long long n = Count(q);
         if (n < 0 || n > 100000) return QueueError(s, -222, "Data out of range");
         std::string t;
         for (long long i = 1; i <= n; ++i) t += (i > 1 ? "," : "") + std::string("+") + std::to_string(i) + ".5E+00";
         Text(r, t);
       }},
      {":SIMulator:TEXT?",  // an answer of that many characters
       [](SimState& s, const Request& q, Response& r) {
         long long n = Count(q);
         if (n < 0 || n > 100000000) return QueueError(s, -222, "Data out of range");
         std::string t(static_cast<size_t>(n), 'A');
         for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char>('A' + i % 26);
         Text(r, t);
       }},
  };
}

}  // namespace

void Block(Response& r, const std::string& data) {
  char header[16];
  // 1000 bytes of data give "#800001000". The data must stay below 100000000 bytes, or the length
  // needs a ninth digit and headerSize no longer fits the header.
  std::snprintf(header, sizeof header, "#8%08zu", data.size());
  r.kind = Response::Kind::Block;
  r.headerSize = 10;
  r.bytes.reserve(r.headerSize + data.size() + 1);
  r.bytes = header;
  r.bytes += data;
  r.bytes += '\n';
}

void QueueError(SimState& s, int code, const std::string& text) {
  // The hundreds of the code pick the bit: -113 shifts by 0 and sets 32, -222 shifts by 1 and sets
  // 16, -350 sets 8 and -410 sets 4. This happens even if the queue is full and the entry itself
  // is lost.
  if (code <= -100 && code > -500) s.esrErrors |= 32 >> (-code / 100 - 1);
  // A full queue keeps its oldest entries and gives up the newest for the overflow mark, so its
  // size stays at the limit.
  if (s.errors.size() >= kErrorQueueSize) {
    s.errors.back() = {-350, "Queue overflow"};
    s.esrErrors |= 8;
    return;
  }
  s.errors.push_back({code, text});
}

Instrument::Instrument() : table_(BuildTable()) {
  AddSettingCommands(table_);
  AddWaveformCommands(table_);
  AddStatusCommands(table_);
  AddImageCommands(table_);
  // The hook holds this, so the Instrument has to stay at its address: a copy's hook would still
  // ask the first object. Blocks and missing answers come back as an empty string. A handler that
  // uses ask re-enters Handle while its own command is still running.
  state_.ask = [this](const std::string& line) {
    Response r = Handle(line);
    std::string t = r.kind == Response::Kind::Text ? r.bytes : "";
    if (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
  };
}

namespace {

// The program message units of a line: split at ';' outside quoted strings.
std::vector<std::string> Units(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  char quote = 0;
  for (char c : line) {
    // Only the same kind of quote closes a string, so an apostrophe inside double quotes is plain
    // text. An unclosed quote keeps the rest of the line in one unit.
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  out.push_back(cur);
  return out;
}

}  // namespace

// A line may hold several units: a unit without a leading ':' continues in
// the branch of the previous one (":TRIG:EDGE:SLOP POS;LEV 0.5"); the
// answers of the queries among them go back as one line, joined by ';'.
Response Instrument::Handle(const std::string& line) {
  std::vector<std::string> units = Units(line);
  // A lone unit keeps its Response as it is, so a block stays a Block with its headerSize; joined
  // answers turn into Text.
  if (units.size() == 1) return HandleUnit(line);
  Response joined;
  std::string branch;
  std::string texts;
  for (std::string unit : units) {
    size_t b = unit.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    unit.erase(0, b);
    if (unit[0] != ':' && unit[0] != '*' && !branch.empty()) unit = branch + unit;
    if (unit[0] == ':') {
      std::string header = unit.substr(0, unit.find_first_of(" \t"));
      // The branch keeps everything up to the last colon: ":TRIG:EDGE:SLOP POS" leaves
      // ":TRIG:EDGE:", which turns a following "LEV 0.5" into ":TRIG:EDGE:LEV 0.5". A '*' command
      // in between leaves the branch alone.
      branch = header.substr(0, header.rfind(':') + 1);
    }
    Response r = HandleUnit(unit);
    if (r.kind == Response::Kind::None) continue;
    std::string t = r.bytes;
    if (!t.empty() && t.back() == '\n') t.pop_back();
    // The separator depends on whether an answer came before, not on texts being non-empty, so an
    // empty first answer still gets its ';'.
    texts += (joined.kind == Response::Kind::None ? "" : ";") + t;
    joined.kind = Response::Kind::Text;
  }
  if (joined.kind == Response::Kind::Text) joined.bytes = texts + "\n";
  return joined;
}

Response Instrument::HandleUnit(const std::string& line) {
  Response r;
  Request q = SplitLine(line);
  if (q.header.empty()) return r;
  for (const auto& o : state_.overrides) {
    if (MatchHeader(o.pattern, q)) {
      r.kind = Response::Kind::Text;
      r.bytes = o.text + "\n";
      return r;
    }
  }
  Request run = q;
  if (MatchHeader(":RUN", run) || MatchHeader(":SINGle", run)) {
    state_.ranSinceRecord = true;
    state_.preambleGlitchOwed = state_.preambleGlitch;
  }
  for (const Command& c : table_) {
    if (MatchHeader(c.pattern, q)) {
      c.handler(state_, q, r);
      return r;
    }
  }
  QueueError(state_, -113, "Undefined header");
  return r;
}

}  // namespace scopesim
