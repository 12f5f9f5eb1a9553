#include "status.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace scopesim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long long kUserRequest = 64;  // bit 6 of the standard event register
constexpr long long kDefaultSingleMs = 200;

struct Status {
  long long keyBits = 0;   // user request, from the front panel
  std::string exact;       // a test's answer for the next "*ESR?", if any
  bool running = true;
  bool armed = false;      // a single acquisition waits for its end
  Clock::time_point singleEnd;
  long long singleMs = kDefaultSingleMs;
  bool armEvent = false;

  bool Running() {
    if (armed && Clock::now() >= singleEnd) {
      armed = false;
      running = false;
    }
    return running;
  }
};

void Answer(Response& r, const std::string& t) {
  r.kind = Response::Kind::Text;
  r.bytes = t + "\n";
}

}  // namespace

void AddStatusCommands(std::vector<Command>& table) {
  auto st = std::make_shared<Status>();
  auto add = [&table](const std::string& pattern, Handler h) { table.push_back({pattern, std::move(h)}); };
  // Reading the register clears it.
  add("*ESR?", [st](SimState& s, const Request&, Response& r) {
    Answer(r, st->exact.empty() ? "+" + std::to_string(st->keyBits | s.esrErrors) : st->exact);
    st->exact.clear();
    st->keyBits = 0;
    s.esrErrors = 0;
  });
  add(":OPERegister:CONDition?",
      [st](SimState&, const Request&, Response& r) { Answer(r, st->Running() ? "+8" : "+0"); });
  add(":AER?", [st](SimState&, const Request&, Response& r) {
    Answer(r, st->armEvent ? "1" : "0");
    st->armEvent = false;
  });
  add(":RUN", [st](SimState&, const Request&, Response&) {
    st->running = st->armEvent = true;
    st->armed = false;
  });
  add(":STOP", [st](SimState&, const Request&, Response&) { st->running = st->armed = false; });
  // A single acquisition waits for a real trigger: the sweep becomes NORMal.
  add(":SINGle", [st](SimState& s, const Request&, Response&) {
    s.settings[":TRIGger:SWEep"] = "NORM";
    st->running = st->armed = st->armEvent = true;
    st->singleEnd = Clock::now() + std::chrono::milliseconds(st->singleMs);
  });
  // Commands that act at once and keep nothing to read back.
  for (const char* c : {":TRIGger:LEVel:ASETup", ":TRIGger:FORCe", ":DISPlay:CLEar"})
    add(c, [](SimState&, const Request&, Response&) {});

  add(":SIMulator:KEY", [st](SimState&, const Request&, Response&) {
    st->keyBits |= kUserRequest;
  });
  add(":SIMulator:TRIGger", [st](SimState&, const Request&, Response&) {
    if (st->armed) st->singleEnd = Clock::now();  // the armed acquisition completes now
  });
  add(":SIMulator:ESR", [st](SimState&, const Request& q, Response&) { st->exact = q.args; });
  add(":SIMulator:SINGle", [st](SimState& s, const Request& q, Response&) {
    char* end = nullptr;
    long long ms = std::strtoll(q.args.c_str(), &end, 10);
    if (q.args.empty() || !end || *end || ms < 0) return QueueError(s, -222, "Data out of range");
    st->singleMs = ms;
  });
}

}  // namespace scopesim
