/*
 * Keeps the program's settings as text in the settings store, described by one constant table
 * indexed by the enum value. A read takes the stored text or the key's default, turns it into a
 * number, rounds it for integer keys and tests it against the row's range; the int and bool
 * readers start from that number. Writes format the value without testing the range, so a bad
 * value is caught at the next read. The functions here keep no state of their own.
 */
#include "main_window/settings_keys.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "platform/numbers.h"
#include "platform/settings_store.h"
#include "platform/text.h"

namespace mainwin {
namespace {

constexpr const char* kApp = "Veltrane";
constexpr double kI32Min = std::numeric_limits<int32_t>::min();
constexpr double kI32Max = std::numeric_limits<int32_t>::max();
constexpr double kAny = std::numeric_limits<double>::max();  // any finite number

// Refuses 3, which the range 2 to 4 alone would let through.
constexpr bool TwoOrFour(double v) { return v == 2 || v == 4; }

using K = SettingKey;
using T = SettingKind;

// In the order of SettingKey (checked below).
constexpr SettingInfo kTable[] = {
    {K::Top, "Setup", "Top", "0", T::Integer, kI32Min, kI32Max, nullptr},
    {K::Left, "Setup", "Left", "0", T::Integer, kI32Min, kI32Max, nullptr},
    {K::Height, "Setup", "Height", "11760", T::Integer, 0, kI32Max, nullptr},
    {K::Width, "Setup", "Width", "14580", T::Integer, 0, kI32Max, nullptr},
    {K::Visa, "Setup", "VISA", "", T::Text, 0, 0, nullptr},
    // 0 X2000, 1 X3000; -1 when the settings dialog had no family selected
    {K::Dso, "Setup", "DSO", "0", T::Integer, -1, 1, nullptr},
    // the channel table has room for 4
    {K::Channels, "Setup", "Channels", "2", T::Integer, 2, 4, TwoOrFour},
    {K::Dvm, "Setup", "DVM", "0", T::BoolIsOne, -kAny, kAny, nullptr},
    {K::Wgen, "Setup", "WGEN", "0", T::BoolIsOne, -kAny, kAny, nullptr},
    // 0 None .. 6 Hanning
    {K::FftWindowKey, "FFT", "Window", "6", T::Integer, 0, 6, nullptr},
    // averaging exponent: 1 .. 16 passes
    {K::Avg, "FFT", "AVG", "0", T::Integer, 0, 4, nullptr},
    // 0 dBV, 1 dBm, 2 V RMS
    {K::Scale, "FFT", "SCALE", "0", T::Integer, 0, 2, nullptr},
    {K::Auto, "FFT", "Auto", "0", T::Integer, 0, 1, nullptr},
    // 1 FFT object, 2 module FFT, 3 DFT; 0 selects none in the dialog
    {K::Algo, "FFT", "Algo", "2", T::Integer, 0, 3, nullptr},
    {K::Bwl, "FFT", "BWL", "200.", T::Number, -kAny, kAny, nullptr},
    {K::Bw, "FFT", "BW", "0", T::BoolIsOne, -kAny, kAny, nullptr},
    {K::MacroCaption, "Macros", "Caption", "MAC", T::Text, 0, 0, nullptr},
    {K::MacroCommand1, "Macros", "Command1_", "", T::Text, 0, 0, nullptr},
    {K::MacroCommand2, "Macros", "Command2_", "", T::Text, 0, 0, nullptr},
    {K::MacroSweep, "Macros", "Sweep", "0", T::BoolNonZero, -kAny, kAny, nullptr},
};

constexpr bool InKeyOrder() {
  for (size_t i = 0; i < std::size(kTable); ++i)
    if (static_cast<size_t>(kTable[i].id) != i) return false;
  // InfoOf indexes the table without a check, so MacroSweep has to stay the last key: one added
  // after it without a row would pass here and be read past the table's end.
  return std::size(kTable) == static_cast<size_t>(K::MacroSweep) + 1;
}
static_assert(InKeyOrder(), "the key table must follow the order of SettingKey");

bool IsMacro(const SettingInfo& i) { return std::string(i.section) == "Macros"; }

bool InRange(const SettingInfo& i, double v) {
  // NaN fails neither comparison with the bounds, so it needs its own test.
  if (std::isnan(v) || v < i.min || v > i.max) return false;
  return !i.accept || i.accept(v);
}

// The number a key reads as before its range is applied.
double RawNumber(const SettingInfo& i, const std::string& text) {
  double v = platform::LeadingNumber(text);
  // Rounding comes before the range test: for Avg, 4.4 becomes 4 and passes, while 4.6 becomes 5
  // and gives the default.
  return i.kind == T::Integer ? platform::RoundHalfEven(v) : v;
}

}  // namespace

const SettingInfo& InfoOf(SettingKey k) { return kTable[static_cast<int>(k)]; }

std::string KeyName(SettingKey k, int n) {
  const SettingInfo& i = InfoOf(k);
  // Button 10 gives "Command1_10" for MacroCommand1.
  return IsMacro(i) ? i.key + platform::FormatInt(n) : i.key;
}

std::string DefaultText(SettingKey k, int n) {
  const SettingInfo& i = InfoOf(k);
  return k == K::MacroCaption ? i.defaultText + platform::FormatInt(n) : i.defaultText;
}

std::string ReadText(SettingKey k, int n) {
  return platform::GetSetting(kApp, InfoOf(k).section, KeyName(k, n), DefaultText(k, n));
}

double ReadNumber(SettingKey k, int n) {
  const SettingInfo& i = InfoOf(k);
  double v = RawNumber(i, ReadText(k, n));
  // The default is not tested again, so each row's default must lie in its own range. A stored
  // Channels of 3 is refused and reads as 2.
  return InRange(i, v) ? v : RawNumber(i, DefaultText(k, n));
}

int32_t ReadInt(SettingKey k, int n) { return platform::ClampToInt32(ReadNumber(k, n)); }

bool ReadBool(SettingKey k, int n) {
  double v = ReadNumber(k, n);
  // A stored "-1" is false for Dvm but true for MacroSweep.
  return InfoOf(k).kind == T::BoolIsOne ? v == 1 : v != 0;
}

void WriteNumber(SettingKey k, double v, int n) {
  platform::SaveSetting(kApp, InfoOf(k).section, KeyName(k, n), platform::FormatNumber(v));
}

void WriteBool(SettingKey k, bool v, int n) {
  // "1" reads back as true under either boolean kind.
  platform::SaveSetting(kApp, InfoOf(k).section, KeyName(k, n), v ? "1" : "0");
}

void WriteText(SettingKey k, const std::string& v, int n) {
  platform::SaveSetting(kApp, InfoOf(k).section, KeyName(k, n), platform::TrimSpaces(v));
}

}  // namespace mainwin
