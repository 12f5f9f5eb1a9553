#pragma once
// Every setting the program keeps, in one table: section, key, default, how
// the text is read and written, and the range of values that have a meaning.
// A stored value outside its range reads as the key's default, so a damaged
// or foreign store can never drive the program outside its tables.
//
// Text encoding: numbers are written in the general decimal form with a
// period ("6", "-1", "200"), booleans as "1"/"0", texts as they are without
// surrounding blanks. Numbers are read as the text's leading number (0 when
// there is none); integer keys round halves to even.
#include <cstdint>
#include <string>

namespace mainwin {

enum class SettingKey {
  // "Setup"
  Top,
  Left,
  Height,
  Width,
  Visa,
  Dso,
  Channels,
  Dvm,
  Wgen,
  // "FFT"
  FftWindowKey,
  Avg,
  Scale,
  Auto,
  Algo,
  Bwl,
  Bw,
  // "Macros", each followed by the button number 1..10
  MacroCaption,
  MacroCommand1,
  MacroCommand2,
  MacroSweep,
};

enum class SettingKind {
  Integer,      // whole number (rounded half to even)
  Number,       // double
  BoolIsOne,    // true when the number read equals 1
  BoolNonZero,  // true when the number read is not 0
  Text,
};

struct SettingInfo {
  SettingKey id;
  const char* section;
  const char* key;           // the macro keys get the button number appended
  const char* defaultText;   // the macro caption's default gets it too
  SettingKind kind;
  double min, max;           // meaningful range of numbers (inclusive)
  bool (*accept)(double);    // a finer rule inside the range, or nullptr
};

inline constexpr int kMacroCount = 10;

const SettingInfo& InfoOf(SettingKey k);
// The full key and default of a key; n is the macro button number (1..10)
// and ignored for the other keys.
std::string KeyName(SettingKey k, int n = 0);
std::string DefaultText(SettingKey k, int n = 0);

std::string ReadText(SettingKey k, int n = 0);
double ReadNumber(SettingKey k, int n = 0);
int32_t ReadInt(SettingKey k, int n = 0);
bool ReadBool(SettingKey k, int n = 0);

void WriteNumber(SettingKey k, double v, int n = 0);
void WriteBool(SettingKey k, bool v, int n = 0);
void WriteText(SettingKey k, const std::string& v, int n = 0);

}  // namespace mainwin
