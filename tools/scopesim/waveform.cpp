/*
 * Answers the acquisition, waveform and voltmeter commands by computing values on demand from the
 * known signals. An acquisition stores no samples: it gives a channel a seed and marks it as
 * holding data, and the codes are worked out when the block is read. Rate and record length follow
 * the time base unless forced, and preamble and block both take their scaling from ScalingOf. The
 * run state is reached through s.ask; Running must come before any question about what a source
 * holds, because it also turns a finished run into a record.
 */
#include "waveform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "settings.h"
#include "signals.h"

namespace scopesim {
namespace {

constexpr int64_t kNormalModePoints = 62500;

void Text(Response& r, const std::string& t) {
  r.kind = Response::Kind::Text;
  r.bytes = t + "\n";
}

std::string Ch(int c, const char* rest) { return ":CHANnel" + std::to_string(c) + rest; }

// The largest 1-2-5 step not above x.
double StepBelow(double x) {
  if (!(x > 0)) return 0;
  // The 1e-12 allowances keep a quotient that rounding left just under a step on that step. For x
  // = 3.33e8 the decade is 1e8; 5e8 is too large, so 2e8 is returned.
  double decade = std::pow(10.0, std::floor(std::log10(x) + 1e-12));
  for (double m : {5.0, 2.0, 1.0})
    if (m * decade <= x * (1 + 1e-12)) return m * decade;
  // Reached when the allowance in the logarithm lifted x, just short of a power of ten, into the
  // next decade; the step below is then 5 of the decade before.
  return decade / 2;
}

// Not a plain query: the first call after a run has ended also creates the record that later reads
// return. Without s.ask it reports stopped and changes nothing.
bool Running(SimState& s) {
  if (!s.ask) return false;
  bool running = (std::atoll(s.ask(":OPERegister:CONDition?").c_str()) & 8) != 0;
  // Stopped after running (":STOP", or a single acquisition that ended): the
  // displayed channels hold the last acquisition.
  if (!running && s.ranSinceRecord) {
    // Cleared so that further queries while stopped keep this record instead of making another
    // with new noise.
    s.ranSinceRecord = false;
    ++s.acquisitions;
    for (int c = 1; c <= 4; ++c) {
      auto i = static_cast<size_t>(c);
      s.hasData[i] = SettingOn(s, ":CHANnel" + std::to_string(c) + ":DISPlay");
      if (s.hasData[i]) s.seed[i] = s.acquisitions;
    }
  }
  return running;
}

void Stop(const SimState& s) {
  if (s.ask) s.ask(":STOP");
}

// Channel number of the waveform source, 0 when it is no channel.
int SourceChannel(const SimState& s) {
  std::string src = SettingText(s, ":WAVeform:SOURce");
  if (src.rfind("CHAN", 0) != 0) return 0;
  int c = std::atoi(src.c_str() + 4);
  return c >= 1 && c <= 4 ? c : 0;
}

bool HoldsRecord(const SimState& s, int c, bool running) {
  // A hidden channel offers nothing even while running, but hasData is left alone, so showing it
  // again can bring the same record back.
  if (c < 1 || c > 4 || !SettingOn(s, Ch(c, ":DISPlay"))) return false;
  return running || s.hasData[static_cast<size_t>(c)];
}

// Points the source offers: the acquired record (at most 62,500 in NORMal mode).
int64_t MaxPoints(const SimState& s, int c, bool running) {
  if (!HoldsRecord(s, c, running)) return 0;
  int64_t n = AcquiredPoints(s);
  if (SettingText(s, ":WAVeform:POINts:MODE") == "NORM") n = std::min(n, kNormalModePoints);
  return n;
}

int64_t Returned(const SimState& s, int c, bool running) {
  // The request is limited here, at read time, and stays stored: 1,000,000 asked of a
  // 600,000-point record returns 600,000.
  return std::min<int64_t>(std::max<int64_t>(s.wavePoints, 0), MaxPoints(s, c, running));
}

struct Scaling {
  int64_t points = 0;
  double xIncrement = 0, xOrigin = 0, yIncrement = 0, yOrigin = 0;
  int yReference = 128;
};

Scaling ScalingOf(const SimState& s, int c, int64_t points) {
  Scaling k;
  k.points = points;
  double rate = SampleRate(s);
  double span = rate > 0 ? static_cast<double>(AcquiredPoints(s)) / rate : 0;
  // The span is that of the whole acquired record, so fewer points mean wider spacing, not a
  // shorter record. At 1 ms per division the span is 10 ms; 1000 points give 10 us each, and a
  // centred reference at position 0 puts the origin at -5 ms.
  k.xIncrement = points > 0 ? span / static_cast<double>(points) : 0;
  std::string ref = SettingText(s, ":TIMebase:REFerence");
  double before = ref == "LEFT" ? 0.1 : ref == "RIGH" ? 0.9 : 0.5;
  k.xOrigin = SettingNumber(s, ":TIMebase:POSition") - before * span;
  double scale = c >= 1 ? SettingNumber(s, Ch(c, ":SCALe")) : 1;
  k.yIncrement = scale / 32;
  k.yOrigin = c >= 1 ? SettingNumber(s, Ch(c, ":OFFSet")) : 0;
  return k;
}

// Also used as part of the cache key for ":WAVeform:DATA?", so a setting that changes the codes
// must show up here or be added to that key.
std::string Preamble(const SimState& s, const Scaling& k) {
  std::string type = SettingText(s, ":ACQuire:TYPE");
  int t = type == "PEAK" ? 1 : type == "AVER" ? 2 : type == "HRES" ? 3 : 0;
  long long count = t == 2 ? std::atoll(SettingText(s, ":ACQuire:COUNt").c_str()) : 1;
  return "+0," + Nr1(t) + "," + Nr1(k.points) + "," + Nr1(count) + "," + Nr3(k.xIncrement, 8) + "," +
         Nr3(k.xOrigin, 8) + ",+0," + Nr3(k.yIncrement, 8) + "," + Nr3(k.yOrigin, 8) + "," + Nr1(k.yReference);
}

// The BYTE codes of channel c's record with the noise of seed.
std::string Codes(const SimState& s, int c, const Scaling& k, uint64_t seed) {
  SignalInfo info = Signal(c);
  bool inverted = SettingOn(s, Ch(c, ":INVert"));
  // The same seed and channel always give the same noise, which makes repeated reads of a stopped
  // record identical. Adding c separates channels that share one acquisition number.
  NoiseSource noise(seed * 0x100000001B3ull + static_cast<uint64_t>(c));
  std::string d(static_cast<size_t>(k.points), '\0');
  const double perCode = k.yIncrement > 0 ? 1 / k.yIncrement : 0;
  for (int64_t i = 0; i < k.points; ++i) {
    double t = static_cast<double>(i) * k.xIncrement + k.xOrigin;
    double v = SignalVolts(c, t) + noise.Gaussian(info.noiseSigma, info.noiseBound);
    // Inverted before the offset is subtracted, so the signal flips about 0 V and not about the
    // screen centre.
    if (inverted) v = -v;
    // At 0.5 V per division and no offset, 1 V is 64 codes above 128, so 192. At 0.2 V it would be
    // 288, and the clamp holds it at 255 instead of letting the byte wrap.
    double code = std::nearbyint((v - k.yOrigin) * perCode) + k.yReference;
    d[static_cast<size_t>(i)] = static_cast<char>(static_cast<int>(std::clamp(code, 0.0, 255.0)));
  }
  return d;
}

// One period of a sine in BYTE codes around the screen centre (128).
std::string SinePeriod(int64_t bytes) {
  // Four bytes give 128, 228, 128, 28; the codes stay within 28 to 228.
  std::string d(static_cast<size_t>(bytes), '\0');
  for (int64_t i = 0; i < bytes; ++i)
    d[static_cast<size_t>(i)] = static_cast<char>(
        128 + static_cast<int>(std::lround(100.0 * std::sin(2 * M_PI * static_cast<double>(i) /
                                                            static_cast<double>(bytes ? bytes : 1)))));
  return d;
}

void Digitize(SimState& s, const Request& q, Response&) {
  // The channels are gathered here first, so an illegal name returns with the old records and the
  // run state untouched. Index 0 is unused.
  std::array<bool, 5> take{};
  if (q.args.empty()) {
    for (int c = 1; c <= 4; ++c) take[static_cast<size_t>(c)] = SettingOn(s, Ch(c, ":DISPlay"));
  } else {
    size_t start = 0;
    // With <=, the empty word after a trailing comma is still put through the check.
    while (start <= q.args.size()) {
      size_t comma = q.args.find(',', start);
      std::string one = q.args.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      Request word = SplitLine(one);
      if (!MatchHeader("CHANnel#", word) || word.suffix.empty() || word.suffix[0] < 1 || word.suffix[0] > 4)
        return QueueError(s, -224, "Illegal parameter value");
      take[static_cast<size_t>(word.suffix[0])] = true;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  ++s.acquisitions;
  for (int c = 1; c <= 4; ++c) {
    auto i = static_cast<size_t>(c);
    s.hasData[i] = take[i];
    if (take[i]) s.seed[i] = s.acquisitions;
  }
  Stop(s);
  // Otherwise the next Running would see a stop after a run and replace this record with one of
  // the displayed channels.
  s.ranSinceRecord = false;
  s.preambleGlitchOwed = s.preambleGlitch;
}

// The voltmeter's reading of its source, or 9.9E+37 when it has none.
double DvmValue(const SimState& s, bool frequency) {
  if (!SettingOn(s, ":DVM:ENABle")) return 9.9e37;
  std::string src = SettingText(s, ":DVM:SOURce");
  // Skips the four letters of "CHAN"; with no number c is 0, and Signal answers zeros.
  int c = src.size() > 4 ? std::atoi(src.c_str() + 4) : 0;
  SignalInfo info = Signal(c);
  if (frequency) return info.frequency;
  std::string mode = SettingText(s, ":DVM:MODE");
  if (mode == "DC") return info.mean;
  if (mode == "FREQ") return info.frequency;
  // Signal and noise add as squares: channel 4 gives sqrt(0.245 + 0.0009), about 0.496 V. This
  // mode keeps the mean; the fallback below takes it out.
  if (mode == "DCRM") return std::sqrt(info.rms * info.rms + info.noiseSigma * info.noiseSigma);
  return std::sqrt(std::max(0.0, info.rms * info.rms - info.mean * info.mean + info.noiseSigma * info.noiseSigma));
}

// The counts the instrument sends a record in: a request becomes the largest
// of them not above it (the smallest for less).
int64_t SnappedPoints(long long n) {
  static const int64_t kCounts[] = {100,    250,    500,    1000,   2000,    5000,    10000,  20000,
                                    50000,  100000, 200000, 500000, 1000000, 2000000, 4000000, 8000000};
  // The counts must stay ascending, since the last one that fits wins: 70,000 becomes 50,000, 40
  // becomes 100, and 3,000,000 becomes 2,000,000 and is then cut to the memory size.
  int64_t snapped = kCounts[0];
  for (int64_t c : kCounts)
    if (c <= n) snapped = c;
  return std::min(snapped, kMemoryPoints);
}

long long Whole(const Request& q) {
  double v = 0;
  // -1 stands for any bad argument, so callers test for a negative result. The upper limit keeps
  // the rounding within long long.
  if (!ParseScpiNumber(q.args, v) || v < 0 || v > 1e12) return -1;
  return std::llround(v);
}

}  // namespace

double SampleRate(const SimState& s) {
  // A forced rate skips both the 1-2-5 steps and the maximum.
  if (s.forcedRate > 0) return s.forcedRate;
  double tb = SettingNumber(s, ":TIMebase:SCALe");
  if (!(tb > 0)) return kMaxSampleRate;
  return StepBelow(std::min(kMaxSampleRate, static_cast<double>(kMemoryPoints) / (10 * tb)));
}

int64_t AcquiredPoints(const SimState& s) {
  // A forced count may exceed the memory size; Returned still limits what is sent to the stored
  // request.
  if (s.forcedPoints > 0) return s.forcedPoints;
  double n = std::nearbyint(SampleRate(s) * 10 * SettingNumber(s, ":TIMebase:SCALe"));
  return static_cast<int64_t>(std::clamp(n, 1.0, static_cast<double>(kMemoryPoints)));
}

void AddWaveformCommands(std::vector<Command>& table) {
  auto add = [&table](const char* pattern, Handler h) { table.push_back({pattern, std::move(h)}); };
  add(":DIGitize", Digitize);
  add(":AUToscale", [](SimState&, const Request&, Response&) {});
  add(":ACQuire:SRATe?", [](SimState& s, const Request&, Response& r) { Text(r, Nr3(SampleRate(s))); });
  add(":ACQuire:POINts?", [](SimState& s, const Request&, Response& r) { Text(r, Nr1(AcquiredPoints(s))); });

  add(":WAVeform:POINts", [](SimState& s, const Request& q, Response&) {
    std::string a = q.args;
    for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (a == "MAX" || a == "MAXIMUM") {
      s.wavePoints = kMemoryPoints;
      return;
    }
    long long n = Whole(q);
    if (n < 0) return QueueError(s, -224, "Illegal parameter value");
    s.wavePoints = SnappedPoints(n);
  });
  add(":WAVeform:POINts?", [](SimState& s, const Request& q, Response& r) {
    // Must run before the counts are taken, as it may be what creates the record they describe.
    bool running = Running(s);
    int c = SourceChannel(s);
    std::string a = q.args;
    for (char& ch : a) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    Text(r, Nr1(a == "MAX" || a == "MAXIMUM" ? MaxPoints(s, c, running) : Returned(s, c, running)));
  });
  add(":WAVeform:PREamble?", [](SimState& s, const Request&, Response& r) {
    // Each owed answer is given once. If both are owed, the short one goes first and the zeros
    // answer the next query.
    if (s.preambleGlitchOwed) {
      s.preambleGlitchOwed = false;
      return Text(r, "+0");
    }
    if (s.zeroPreambleOwed) {
      s.zeroPreambleOwed = false;
      return Text(r, "+0,+0,+0,+0,+0,+0,+0,+0,+0,+0");
    }
    int c = SourceChannel(s);
    int64_t points = s.rawBlockBytes >= 0 ? s.rawBlockBytes : Returned(s, c, Running(s));
    Text(r, Preamble(s, ScalingOf(s, c, points)));
  });
  add(":WAVeform:DATA?", [](SimState& s, const Request&, Response& r) {
    if (s.emptyBlock) return Block(r, "");
    // A negative size means no raw block is set; zero is a valid size and gives an empty block.
    if (s.rawBlockBytes >= 0) {
      if (s.rawBlock.size() != static_cast<size_t>(s.rawBlockBytes)) s.rawBlock = SinePeriod(s.rawBlockBytes);
      return Block(r, s.rawBlock);
    }
    bool running = Running(s);
    int c = SourceChannel(s);
    int64_t points = Returned(s, c, running);
    if (points <= 0) {
      QueueError(s, -222, "Data out of range");
      return Block(r, "");
    }
    // Points above zero imply a channel from 1 to 4, so the index is valid from here on.
    auto i = static_cast<size_t>(c);
    // A new seed on each read while running changes the key below and so forces fresh codes; when
    // stopped, the seed stays and the cached block is reused.
    if (running) s.seed[i] = ++s.acquisitions;
    Scaling k = ScalingOf(s, c, points);
    // Seed and inversion are added because the preamble carries neither.
    std::string key = Preamble(s, k) + "|" + std::to_string(s.seed[i]) + "|" + SettingText(s, Ch(c, ":INVert"));
    if (s.blockKey[i] != key) {
      s.block[i] = Codes(s, c, k, s.seed[i]);
      s.blockKey[i] = key;
    }
    Block(r, s.block[i]);
  });

  add(":DVM:CURRent?", [](SimState& s, const Request&, Response& r) { Text(r, Nr3(DvmValue(s, false))); });
  add(":DVM:FREQuency?", [](SimState& s, const Request&, Response& r) { Text(r, Nr3(DvmValue(s, true))); });

  add(":SIMulator:ACQuire:POINts", [](SimState& s, const Request& q, Response&) {
    long long n = Whole(q);
    // Zero passes and returns to the time base, as AcquiredPoints only honours a positive count.
    if (n < 0 || n > 100000000) return QueueError(s, -222, "Data out of range");
    s.forcedPoints = n;
  });
  add(":SIMulator:ACQuire:SRATe", [](SimState& s, const Request& q, Response&) {
    double v = 0;
    if (!ParseScpiNumber(q.args, v) || v < 0) return QueueError(s, -222, "Data out of range");
    s.forcedRate = v;
  });
}

}  // namespace scopesim
