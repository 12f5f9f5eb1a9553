// Downloading one channel's record into the sample store: optional stop and
// digitize, the point request, the preamble, the byte block and the scaling.
#include "acquisition/download.h"

#include <algorithm>
#include <cmath>

#include "acquisition/sample_store.h"
#include "acquisition/transform_length.h"
#include "instrument/commands.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace acquisition {
namespace {

constexpr double kLongestTimebase = 0.2;  // s/div; slower is refused
constexpr int32_t kMaxRequest = 524288;   // 2^19 points per download
constexpr int kDownloadTimeoutMs = 10000;
constexpr int kSettleBeforeDigitizeMs = 250;

// Clears AcquireBusy on every way out.
class AcquireGuard {
 public:
  AcquireGuard() { AcquireBusy = true; }
  ~AcquireGuard() { AcquireBusy = false; }
  AcquireGuard(const AcquireGuard&) = delete;
  AcquireGuard& operator=(const AcquireGuard&) = delete;
};

// A count from the instrument, rounded and held in 0..limit while still in
// floating point: the answers and the screen count can be far beyond 32 bits.
int32_t Count(double v, int32_t limit) {
  if (!(v > 0)) return 0;  // NaN and negatives count nothing
  v = platform::RoundHalfEven(std::min(v, static_cast<double>(limit)));
  return static_cast<int32_t>(v);
}

DownloadResult NoData(int16_t channel) {
  instrument::ShowStatus("No data on Channel " + platform::FormatInt(channel));
  return DownloadResult::NoData;
}

// Format BYTE (0), every scaling value finite and the time step forward.
bool PreambleUsable() {
  using instrument::Preamble;
  if (Preamble[0] != 0) return false;
  for (size_t i : {2, 4, 5, 7, 8, 9})
    if (!std::isfinite(Preamble[i])) return false;
  return Preamble[4] > 0;
}

}  // namespace

// How many points to ask for: the "Max Bins" length (or the whole acquired
// record), never fewer than cover the screen, never more than 2^19.
int32_t PointRequest(bool useBins, int32_t acquired, int32_t screen) {
  int64_t request;
  if (useBins) {
    int exponent = std::clamp<int>(FftExponent, 0, 11);
    request = std::min<int64_t>(int64_t{256} << exponent, acquired);
  } else {
    request = acquired;
  }
  request = std::max<int64_t>(request, screen);
  return static_cast<int32_t>(std::min<int64_t>(request, kMaxRequest));
}

DownloadResult DownloadWaveform(int16_t channel, bool useBins, bool stopFirst, bool digitizeAll) {
  using namespace instrument;
  if (AcquireBusy) return DownloadResult::Refused;
  AcquireGuard busy;
  platform::BusyPointer pointer(platform::Pointer::ArrowHourglass);

  if (channel < 1 || channel > NumChannels || channel >= kChannelSlots || !Connected) return DownloadResult::Refused;
  const auto ch = static_cast<size_t>(channel);
  // Whatever the store holds of the channel is older than the acquisition
  // asked for, until its record has arrived.
  StaleRecord[ch] = true;
  if (TimebaseScale > kLongestTimebase) {
    ShowStatus("Time Base Scale too long!");
    return DownloadResult::TooSlow;
  }
  const std::string n = platform::FormatInt(channel);

  SetVisaTimeout(false, kDownloadTimeoutMs);
  SendCommand(":ACQuire:TYPE NORM");
  SendCommand(":WAVeform:SOURce CHANnel" + n);
  SendCommand(":WAVeform:POINts:MODE RAW");
  if (stopFirst) {
    SendCommand(":STOP");
    SendCommand(":TIMEBASE:MODE MAIN");
    SetTriggerSweep(1);
    platform::SleepMs(kSettleBeforeDigitizeMs);
    SendCommand(digitizeAll ? ":DIGitize" : ":DIGitize CHANnel" + n);
  }

  SampleRateK = platform::LeadingNumber(QueryString(":ACQuire:SRATe?")) / 1000;
  const int32_t acquired = Count(platform::LeadingNumber(QueryString(":ACQuire:POINts?")), kMaxRequest);
  if (platform::LeadingNumber(QueryString(":WAVeform:POINts? MAX")) == 0) return NoData(channel);

  const int32_t screen = Count(TimebaseScale * 10 * SampleRateK * 1000, kMaxRequest);
  const int32_t request = PointRequest(useBins, acquired, screen);

  SendCommand(":WAVEFORM:POINTS " + platform::FormatInt(request));
  platform::DoEvents();
  NumPoints[ch] = 0;
  SendCommand(":WAVeform:FORMat BYTE");

  // Fewer than ten values would leave another channel's scaling in place;
  // only a BYTE record with a finite, forward time step can be scaled (an
  // instrument between settings answers a preamble of zeros). A 2000 X
  // answers a lone "+0" to the first preamble query after an acquisition and
  // the whole preamble when asked again, so a short answer is asked once more.
  if (QueryNumbers(":WAVeform:PREamble?") < 10 && QueryNumbers(":WAVeform:PREamble?") < 10)
    return NoData(channel);
  if (!PreambleUsable()) return NoData(channel);
  const auto yReference = platform::ToInt32(Preamble[9]);
  if (!yReference) return NoData(channel);
  const int32_t announced = Count(Preamble[2], kMaxBlockBytes);
  XIncrement[ch] = Preamble[4];
  XOrigin[ch] = Preamble[5];
  YIncrement = Preamble[7];
  YOrigin[ch] = Preamble[8];
  YReference[ch] = *yReference;
  // A request below the acquired record comes back thinned out over the same
  // time: its samples then lie further apart than the acquisition rate says,
  // and the spectrum must take the record's own rate or every frequency is
  // scaled by the thinning factor.
  if (XIncrement[ch] > 0) {
    const double recordRateK = 1 / XIncrement[ch] / 1000;
    if (recordRateK < SampleRateK * 0.995) SampleRateK = recordRateK;
  }

  const int32_t received = QueryBlock(":WAVeform:DATA?");
  // The preamble and the block must tell the same count: only the samples
  // both vouch for are kept.
  const int32_t b = std::min(received, announced);
  if (b > 0 && received != announced)
    ShowStatus("Channel " + n + ": " + platform::FormatInt(b) + " of " +
               platform::FormatInt(std::max(received, announced)) + " points match the preamble");
  auto& info = Channels[ch];
  FftLength = b - 1;
  info.FirstIndex = 0;
  info.LastIndex = b - 1;
  if (b <= 0) {
    NumPoints[ch] = 0;
    return NoData(channel);
  }
  if (b > AllocatedPoints) {
    ResizeSampleStore(b);
    AllocatedPoints = b;
    // A shorter bound than before: no channel counts samples past it.
    for (auto& count : NumPoints) count = std::min(count, b + 1);
  }
  NumPoints[ch] = b;
  auto& raw = RawCodes[ch];
  auto& volts = Volts[ch];
  auto& times = Times[ch];
  const uint8_t* bytes = ByteBuffer.data();
  for (int32_t i = 0; i < b; ++i) raw[static_cast<size_t>(i)] = bytes[i];
  const double xInc = XIncrement[ch], xOrg = XOrigin[ch], yInc = YIncrement, yOrg = YOrigin[ch];
  const int32_t yRef = YReference[ch];
  for (int32_t i = 0; i < b; ++i) {
    const auto k = static_cast<size_t>(i);
    times[k] = i * xInc + xOrg;
    volts[k] = (static_cast<int32_t>(raw[k]) - yRef) * yInc + yOrg;
  }
  StaleRecord[ch] = false;
  return DownloadResult::Stored;
}

}  // namespace acquisition
