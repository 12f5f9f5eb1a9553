#pragma once
// The instrument's settings: one table of every setting the program sets or
// reads back (channels, trigger, time base, acquisition, display, annotation,
// measurement source, voltmeter, math functions, waveform generator). Each
// row is a header path in the long mixed-case form; "PATH value" stores the
// value, "PATH?" answers it in the instrument's own form:
//   numbers   NR3 in the form the instrument answers for that setting: most
//             "+1.00000E+00", channel volts "+500E-03" (engineering, three
//             digits at least), times "+2.0E-09" (two digits at least); a
//             value may carry a multiplier and a unit ("200mV", "5E-4s");
//             one beyond the setting's range is held at the nearest limit
//             and queues -222,"Data out of range"
//   whole     NR1 ("+8")
//   flags     "1" / "0" (ON, OFF and numbers are taken)
//   keywords  taken in their long or short form only, any case; answered
//             in the short form in capitals ("POSitive" answers "POS",
//             "CHANnel2" answers "CHAN2"); anything else is refused
//   texts     quoted ("\"ABC\"")
// Where the instrument ties settings together (a channel's range is eight
// divisions of its scale, the generator's period is one over its frequency,
// its high and low levels follow amplitude and offset) the table follows it.
// Refused values queue -224,"Illegal parameter value" and keep the setting;
// a numbered keyword beyond its count queues -114,"Header suffix out of range".
#include <string>
#include <vector>

#include "model.h"

namespace scopesim {

void AddSettingCommands(std::vector<Command>& table);

// The stored answer of a setting by its path with the numbers filled in
// (":CHANnel2:SCALe"), or its initial value. Empty text for unknown paths.
std::string SettingText(const SimState& s, const std::string& path);
// The same as a number (0 when it is not one).
double SettingNumber(const SimState& s, const std::string& path);
// A flag setting is on.
bool SettingOn(const SimState& s, const std::string& path);

// Reads a number with an optional multiplier and unit ("200mV", "-1.5E-3",
// "2 us"). False when the text is not such a number.
bool ParseScpiNumber(const std::string& text, double& value);
// NR3 forms of a number: "+5.00000E-01" (digits after the point); volts
// "+500E-03"; times "+5.0E-01".
std::string Nr3(double v, int digits = 5);
std::string Nr3Volts(double v);
std::string Nr3Time(double v);
// NR1 form of a whole number: "+8", "-2", "+0".
std::string Nr1(long long v);

}  // namespace scopesim
