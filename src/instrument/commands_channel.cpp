// Channel, trigger and time-base setters: one command line each, then most
// of them re-acquire so the tool bar and the screen show what the instrument
// kept rather than what was asked for.
#include <cmath>
#include <string>
#include <string_view>

#include "acquisition/sweep.h"
#include "instrument/commands.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_state.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace instrument {

using platform::FormatInt;
using platform::FormatNumber;

namespace {

// NumChannels falls to 2 after a VISA failure, so channels 3 and 4 are refused from then on until
// the count is raised again.
bool ChannelInRange(int16_t channel) { return channel >= 1 && channel <= NumChannels; }
std::string Channel(int16_t channel) { return ":CHANnel" + FormatInt(channel); }

// Re-acquire, digitizing only while the instrument runs.
void SweepIfRunning() { acquisition::ID_Sweep(!ScopeStopped); }

// The key's character at a 1-based position, or 0.
char KeyChar(const std::string& key, size_t position) {
  // Position 0 and positions past the end both give 0, so callers need no length check. Position 6
  // reads key[5].
  return position >= 1 && position <= key.size() ? key[position - 1] : '\0';
}

// The leading number of the label up to the first occurrence of `mark`.
double NumberBefore(std::string_view label, std::string_view mark) {
  // When the mark is absent, find gives npos and substr keeps the whole label. "200nS/" with mark
  // "n" leaves "200".
  return platform::LeadingNumber(label.substr(0, label.find(mark)));
}

// The size test must come first: the unsigned subtraction would wrap for a string shorter than the
// tail, and substr would throw.
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

// The stored flag and the tool follow the request even with the link down; only the command and
// the sweep need a connection. A pending quiet timeout blocks the whole call.
void SetChannelDisplay(int16_t channel, bool on, bool resweep) {
  if (VisaTimedOut) return;
  // Checked against 4 rather than NumChannels, unlike the other channel setters here.
  if (channel < 1 || channel > 4) return;
  mainwin::ToolbarBusyScope busy;
  Channels[static_cast<size_t>(channel)].Displayed = on;
  frmKeysight::SSActiveToolBars1.SetState("ID_CH" + FormatInt(channel), on ? 1 : 0);
  if (Connected) {
    SendCommand(Channel(channel) + ":DISPlay " + (on ? "1" : "0"));
    if (resweep) acquisition::ID_Sweep(true);
  }
}

void SetChannelCoupling(int16_t channel, bool dc) {
  if (!ChannelInRange(channel)) return;
  SendCommand(Channel(channel) + ":COUPling " + (dc ? "DC" : "AC"));
  acquisition::ID_Sweep(true);
}

void SetChannelBwLimit(int16_t channel, int16_t on) {
  if (!ChannelInRange(channel)) return;
  SendCommand(Channel(channel) + ":BWLimit " + FormatInt(on));
  acquisition::ID_Sweep(true);
}

void SetChannelProbe(int16_t channel, double ratio) {
  if (!ChannelInRange(channel)) return;
  SendCommand(Channel(channel) + ":PROBe " + FormatNumber(ratio));
  acquisition::ID_Sweep(true);
}

void SetChannelScale(int16_t channel, const std::string& key) {
  if (!ChannelInRange(channel)) return;
  // The scale in millivolts is the key's text from the fourth character on, so a key ending in
  // "500" there sends ":SCALe 500mV".
  const std::string millivolts = key.size() > 3 ? key.substr(3) : std::string();
  SendCommand(Channel(channel) + ":SCALe " + millivolts + "mV");
  SweepIfRunning();
}

void SetChannelOffset(int16_t channel, double divisions) {
  if (!ChannelInRange(channel)) return;
  if (!(divisions >= -4 && divisions <= 4)) return;  // also refuses NaN
  // Scale is in volts per division: 0.5 V/div and 2 divisions give 0.5 * 2 * 1000 = 1000 mV.
  const double mv = Channels[static_cast<size_t>(channel)].Scale * divisions * 1000;
  SendCommand(Channel(channel) + ":OFFSet " + FormatNumber(mv) + "mV");
  SweepIfRunning();
}

// Sources 1 to 4 are channels and set the trigger and active channel. Sources 5 to 8 change only
// the source name, so TriggerChannel keeps the last channel chosen. Another number changes
// nothing.
void SetTriggerSource(int16_t source, bool resweep) {
  if (source >= 1 && source <= 4) {
    if (source > NumChannels) return;
    TriggerChannel = source;
    TriggerSource = "CHAN" + FormatInt(source);
    ActiveChannel = source;
    // Keeps the choice made without an instrument apart from TriggerChannel, which is set in both
    // cases.
    if (!Connected) OfflineTriggerChannel = source;
  } else if (source >= 5 && source <= 8) {
    static const char* const names[] = {"DIG", "EXT", "LINE", "WGEN"};
    // Source 6 gives index 1, "EXT". With the link down this branch ends before the sweep, whereas
    // the channel branch can still reach it.
    TriggerSource = names[source - 5];
    if (!Connected) return;
  } else {
    return;
  }
  if (Connected) SendCommand(":TRIGger:EDGE:SOURce " + TriggerSource);
  if (resweep) acquisition::ID_Sweep(true);
}

bool TriggerChannelKnown() {
  // SetTriggerLevel indexes Channels with this number, so 0 or a number beyond the instrument's
  // channels must stop here.
  if (TriggerChannel >= 1 && TriggerChannel <= NumChannels && TriggerChannel <= 4) return true;
  ShowStatus("No trigger channel known");
  return false;
}

void SetTriggerLevel(double divisions) {
  if (!(divisions >= -4 && divisions <= 4)) return;
  if (!TriggerChannelKnown()) return;
  // The sign is turned over: 2 divisions at 0.5 V/div send -1 V.
  const double volts = -divisions * Channels[static_cast<size_t>(TriggerChannel)].Scale;
  SendCommand(":TRIGger:EDGE:LEVel " + FormatNumber(volts));
  acquisition::ID_Sweep(true);
}

namespace {
// Letter code to keyword; nothing at all for another letter.
void SendCoded(const std::string& code, const char* header, std::string_view letters,
               std::initializer_list<const char*> words) {
  // Letters and words run in parallel, so the position of the letter picks the keyword: "P" in
  // "NPEA" is index 1 and gives "POS". A new letter needs its word at the same place, or the
  // lookup runs past the list.
  if (code.size() != 1) return;
  size_t i = letters.find(code[0]);
  if (i == std::string_view::npos) return;
  SendCommand(std::string(header) + *(words.begin() + i));
  acquisition::ID_Sweep(true);
}
}  // namespace

void SetTriggerSlope(const std::string& code) {
  SendCoded(code, ":Trigger:EDGE:SLOPe ", "NPEA", {"NEG", "POS", "EITH", "ALT"});
}
void SetTriggerCoupling(const std::string& code) {
  SendCoded(code, ":Trigger:EDGE:COUPLing ", "ADL", {"AC", "DC", "LFR"});
}
void SetTriggerReject(const std::string& code) {
  // The instrument takes LFReject/LFR and HFReject/HFR, never "LF" or "HF".
  SendCoded(code, ":Trigger:EDGE:REJect ", "LHO", {"LFReject", "HFReject", "OFF"});
}

void SetTriggerNoiseReject(bool on) { SendCommand(std::string(":TRIGger:NREJect ") + (on ? "1" : "0")); }

void SetTriggerSweep(int16_t mode) {
  // Mode 1 means AUTO and another value sends NORMal, but the tool is moved only for 1 and 0. No
  // sweep follows.
  SendCommand(std::string(":TRIGger:SWEep ") + (mode == 1 ? "AUTO" : "NORMal"));
  mainwin::ToolbarBusyScope busy;
  if (mode == 1) frmKeysight::SSActiveToolBars1.SetState("ID_TGSA", 1);
  if (mode == 0) frmKeysight::SSActiveToolBars1.SetState("ID_TGSA", 0);
}

void SetTriggerHoldoff(double seconds) {
  if (std::isnan(seconds)) return;  // no time to send
  // The sign is dropped and the size is held between 40 ns and 10 s: -2 is sent as 2, 10e-9 as
  // 40e-9, and 20 as 10. NaN has to be refused earlier because it would pass both comparisons
  // unchanged.
  double v = std::fabs(seconds);
  if (v < 40e-9) v = 40e-9;
  if (v > 10) v = 10;
  SendCommand(":TRIGger:HOLDoff " + FormatNumber(v));
  acquisition::ID_Sweep(true);
}

void SetTimebaseScale(const std::string& label) {
  const std::string_view l(label);
  double seconds;
  // The prefixed units are tested first, since plain seconds is the fallback. "200nS/" becomes 200
  // / 1e9 = 2e-7 s, and the two bytes C2 B5 are the micro sign in UTF-8.
  if (EndsWith(l, "pS/"))
    seconds = NumberBefore(l, "p") / 1e12;
  else if (EndsWith(l, "nS/"))
    seconds = NumberBefore(l, "n") / 1e9;
  else if (EndsWith(l, "\xC2\xB5S/"))
    seconds = NumberBefore(l, "\xC2\xB5") / 1e6;
  else if (EndsWith(l, "mS/"))
    seconds = NumberBefore(l, "m") / 1e3;
  else
    seconds = NumberBefore(l, "S");
  SendCommand(":TIMebase:SCALe " + FormatNumber(seconds));
  platform::SleepMs(100);
  // Window events waiting since the command run here, before the sweep. Their handlers may change
  // ScopeStopped, which is read only afterwards.
  platform::DoEvents();
  SweepIfRunning();
}

void SetTimebaseMode(const std::string& key) {
  static constexpr std::string_view letters = "MWXR";
  static const char* const words[] = {"MAIN", "WIND", "XY", "ROLL"};
  // The sixth character selects the mode: "W" is index 1 and sends "WIND". A shorter key yields 0
  // and is refused below.
  size_t i = letters.find(KeyChar(key, 6));
  if (KeyChar(key, 6) == '\0' || i == std::string_view::npos) return;
  SendCommand(std::string(":TIMebase:MODE ") + words[i]);
  // Only MAIN re-acquires; the windowed, XY and roll modes just send their command.
  if (i == 0) acquisition::ID_Sweep(true);
}

void SetTimebaseReference(const std::string& key) {
  static constexpr std::string_view letters = "LCR";
  static const char* const words[] = {"LEFT", "CENTER", "RIGHT"};
  size_t i = letters.find(KeyChar(key, 6));
  // A short key or an unknown letter ends the call before the word table is indexed.
  if (KeyChar(key, 6) == '\0' || i == std::string_view::npos) return;
  SendCommand(std::string(":TIMebase:REFerence ") + words[i]);
  acquisition::ID_Sweep(true);
}

}  // namespace instrument
