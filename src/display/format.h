#pragma once
// Engineering-unit texts for every read-out, and the trace and annotation
// colours. Numbers are written with the user's decimal separator (QLocale),
// no thousands separator and no blank before the unit.
#include <cstdint>
#include <string>
#include <string_view>

namespace display {

// Colour of the math trace and of the spectrum (0x00BBGGRR), set at start-up.
extern uint32_t MathColor;

// |f| in GHz, MHz, kHz or Hz, with three decimals or none.
std::string FormatFrequency(double f, bool threeDecimals);
// t in s, ms, µs or ns with two decimals, sign kept.
std::string FormatTime(double t);
// v in V (above 1 V) or mV, two decimals, sign kept.
std::string FormatVoltage(double v);
// A spectrum level in the unit of FftScale (dBV, dBm, or an RMS voltage).
std::string FormatLevel(double level);
// r in kSa/s shown as GSa/s, MSa/s or Sa/s, two decimals.
std::string FormatSampleRate(double r);

// v with a fixed number of decimals, rounded, in the user's locale.
std::string FixedText(double v, int decimals);

// Trace colour of channel 1..4 (yellow, green, cyan, red); black otherwise.
uint32_t ChannelColor(int16_t n);
// Colour of the instrument's annotation colour keyword; black when unknown.
uint32_t ColorOf(const std::string& keyword);

// text names the SCPI keyword given in mixed case ("WHITe"): either its
// short form (the upper-case part) or the whole keyword, in any case.
bool ScpiKeywordIs(std::string_view text, std::string_view keyword);

// Back to the program-start values. For tests.
void ResetFormat();

}  // namespace display
