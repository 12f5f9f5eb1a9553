#include "model.h"
#include "image.h"
#include "status.h"

#include <cmath>
#include <cstdlib>

namespace scopesim {
namespace {

constexpr size_t kErrorQueueSize = 30;
const char* const kIdentity = "KEYSIGHT TECHNOLOGIES,DSO-X 3024A,MY12345678,02.50.2019071000";

void Text(Response& r, const std::string& t) {
  r.kind = Response::Kind::Text;
  r.bytes = t + "\n";
}

// IEEE 488.2 definite-length block followed by a line feed.
void Block(Response& r, const std::string& data) {
  std::string len = std::to_string(data.size());
  std::string header = "#" + std::to_string(len.size()) + len;
  r.kind = Response::Kind::Block;
  r.headerSize = header.size();
  r.bytes = header + data + "\n";
}

// A non-negative whole number argument, or -1.
long long Count(const Request& q) {
  if (q.args.empty()) return -1;
  char* end = nullptr;
  long long v = std::strtoll(q.args.c_str(), &end, 10);
  return (end && *end == '\0' && v >= 0) ? v : -1;
}

// One period of a sine in BYTE codes around the screen centre (128).
std::string Waveform(uint32_t bytes) {
  std::string d(bytes, '\0');
  for (uint32_t i = 0; i < bytes; ++i)
    d[i] = static_cast<char>(128 + static_cast<int>(std::lround(100.0 * std::sin(2 * M_PI * i / (bytes ? bytes : 1)))));
  return d;
}

const ErrorEntry kSampleErrors[] = {
    {-221, "Settings conflict"}, {-222, "Data out of range"}, {-224, "Illegal parameter value"}};

std::vector<Command> BuildTable() {
  return {
      {"*IDN?", [](SimState&, const Request&, Response& r) { Text(r, kIdentity); }},
      {"*CLS", [](SimState& s, const Request&, Response&) { s.errors.clear(); }},
      {"*RST",
       [](SimState& s, const Request&, Response&) {
         bool flood = s.floodErrors;
         s = SimState{};
         s.floodErrors = flood;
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
      {":WAVeform:DATA?",
       [](SimState& s, const Request&, Response& r) {
         if (s.waveform.size() != s.waveformBytes) s.waveform = Waveform(s.waveformBytes);
         Block(r, s.waveform);
       }},
      {":WAVeform:PREamble?",  // format BYTE, type NORMal, points, count, x and y scaling
       [](SimState& s, const Request&, Response& r) {
         Text(r, "+0,+0,+" + std::to_string(s.waveformBytes) +
                     ",+1,+1.00000000E-06,-5.00000000E-04,+0,+7.81250000E-04,+0.00000000E+00,+128");
       }},

      // Simulator-only commands, for tests: they do not exist on the instrument.
      {":SIMulator:BLOCk",  // size in bytes of the next :WAVeform:DATA? blocks
       [](SimState& s, const Request& q, Response&) {
         long long n = Count(q);
         if (n < 0 || n > 100000000) return QueueError(s, -222, "Data out of range");
         s.waveformBytes = static_cast<uint32_t>(n);
       }},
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

void QueueError(SimState& s, int code, const std::string& text) {
  if (s.errors.size() >= kErrorQueueSize) {
    s.errors.back() = {-350, "Queue overflow"};
    return;
  }
  s.errors.push_back({code, text});
}

Instrument::Instrument() : table_(BuildTable()) { AddStatusCommands(table_); AddImageCommands(table_); }

Response Instrument::Handle(const std::string& line) {
  Response r;
  Request q = SplitLine(line);
  if (q.header.empty()) return r;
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
