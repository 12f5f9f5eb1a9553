// Feature commands: voltmeter, math function, measurements, the instrument's
// own FFT display, waveform generator, acquisition type, persistence, run
// control, autoscale and the default setup.
#include <string>
#include <string_view>

#include "acquisition/sample_store.h"
#include "acquisition/sweep.h"
#include "dialogs/math_form.h"
#include "dialogs/wgen_form.h"
#include "display/screen.h"
#include "instrument/commands.h"
#include "instrument/link.h"
#include "instrument/readback.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_state.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace instrument {

using platform::FormatInt;

namespace {

// The key from a 1-based position on ("" when it is shorter).
std::string KeyFrom(const std::string& key, size_t position) {
  // A position just past the end is allowed and gives "". "ID_MATH" has seven characters, so
  // position 8 of "ID_MATHADD" gives "ADD".
  return key.size() >= position ? key.substr(position - 1) : std::string();
}

const char* OneZero(bool on) { return on ? "1" : "0"; }

}  // namespace

// ---- Digital voltmeter -------------------------------------------------------

void WaitDvmSettle() {
  {
    // The inner block ends the hourglass before the read-back and the redraw start.
    platform::BusyPointer busy(platform::Pointer::Hourglass);
    platform::SleepMs(1000);  // the reading needs a second; no events meanwhile
  }
  ReadDvmState();
  display::RefreshScreen();
}

// With refresh the state is read twice: at once, and again after the one-second wait, when the
// reading has settled. Without it only the command goes out.
void SetDvmEnable(int16_t state, bool refresh) {
  if (!DvmOption) return;
  SendCommand(":DVM:ENABle " + FormatInt(state));
  if (refresh) {
    ReadDvmState();
    WaitDvmSettle();
  }
}

void SetDvmAutoRange(int16_t state) {
  if (!DvmOption) return;
  // The channel digit is the fifth character: "CHAN2" gives 2. Names such as "EXT" or "WGEN" are
  // too short and give 0, so they count as no channel.
  const char c = TriggerSource.size() >= 5 ? TriggerSource[4] : '\0';
  const int16_t triggerChannel = (c >= '0' && c <= '9') ? static_cast<int16_t>(c - '0') : 0;
  // Auto range is refused while the voltmeter measures the trigger channel; the message box
  // replaces the command.
  if (triggerChannel == Dvm.Source) {
    platform::MsgBox("Not available in this mode", platform::MsgButtons::OK, platform::MsgIcon::Critical, "Veltrane");
  } else {
    SendCommand(":DVM:ARANge " + FormatInt(state));
  }
  ReadDvmState();  // puts the tool back when refused
}

void SetDvmSource(int16_t channel) {
  if (!DvmOption) return;
  SendCommand(":DVM:SOURce CHANnel" + FormatInt(channel));
  WaitDvmSettle();
}

void SetDvmMode(int16_t mode) {
  if (!DvmOption) return;
  // Modes count from 1, so mode 4 takes index 3, "FREQuency". The range test below must stay ahead
  // of that lookup.
  static const char* const modes[] = {"ACRMs", "DC", "DCRMs", "FREQuency"};
  if (mode < 1 || mode > 4) return;
  SendCommand(std::string(":DVM:Mode ") + modes[mode - 1]);
  WaitDvmSettle();
}

// ---- Math function -----------------------------------------------------------

namespace {
// These words serve both as SCPI operation names and as the endings of the "ID_MATH" tools, so a
// new operation needs a tool of the same name.
bool IsMathOperation(std::string_view op) {
  return op == "ADD" || op == "SUBT" || op == "MULT" || op == "DIV" || op == "FFT";
}
}  // namespace

// The key's ending selects the action. The tools are then set from MathOperation and MathDisplay
// whatever the ending was, so an unknown one just shows the current state again.
void SetMathFromTool(const std::string& key, bool state) {
  const std::string op = KeyFrom(key, 8);
  if (op == "SET") {
    // The function is switched on and its state read back before the form opens.
    SendCommand(MathPrefix + ":DISPlay 1");
    ReadMathState(true);
    dialogs::ShowMathForm();
  } else if (op == "FUNC1" || op == "FUNC2") {
    // Nothing is sent here. The new prefix takes effect with the next math command, including
    // those of StartScopeFft and SetScopeFftSpan.
    MathPrefix = ":" + op;
  } else if (op == "DISP") {
    // The flag is kept even when the link is down, where SendCommand drops the line.
    MathDisplay = state;
    SendCommand(MathPrefix + ":DISPlay " + OneZero(state));
  } else if (IsMathOperation(op)) {
    MathOperation = op;
    SendCommand(MathPrefix + ":OPERation " + op);
  }
  mainwin::ToolbarBusyScope busy;
  auto& bar = frmKeysight::SSActiveToolBars1;
  if (IsMathOperation(MathOperation)) bar.SetState("ID_MATH" + MathOperation, 1);
  bar.SetState("ID_MATHDISP", MathDisplay ? 1 : 0);
}

// ---- Measurements ------------------------------------------------------------

void SendMeasureCommand(const std::string& key) {
  // Four short names are spelled out with their interval and coupling, for example "VRMSACN" as
  // "VRMS CYCL,AC". Other names go out unchanged after ":MEASure:".
  std::string name = KeyFrom(key, 6);
  if (name == "VRMSACF") name = "VRMS DISP,AC";
  else if (name == "VRMSDCF") name = "VRMS DISP,DC";
  else if (name == "VRMSACN") name = "VRMS CYCL,AC";
  else if (name == "VRMSDCN") name = "VRMS CYCL,DC";
  SendCommand(":MEASure:" + name);
}

void SetMeasureSource(const std::string& key) {
  SendCommand(":MEASure:SOURce " + KeyFrom(key, 8));
  // The source is read back, so MeasureSource holds what the instrument answered and not the key.
  // With the link down the answer is "", which has no comma, and the tools stay as they are.
  MeasureSource = QueryString(":MEASure:SOURce?");
  mainwin::ToolbarBusyScope busy;
  const size_t comma = MeasureSource.find(',');
  if (comma == std::string::npos) return;  // no pair: no tool changes
  // "CHAN1,CHAN2" is cut to "CHAN1", and only this first source moves a tool. A name outside the
  // list below moves none.
  const std::string first = MeasureSource.substr(0, comma);
  for (const char* s : {"CHAN1", "CHAN2", "CHAN3", "CHAN4", "EXT", "WMEM1", "WMEM2", "FUNC"})
    if (first == s) frmKeysight::SSActiveToolBars1.SetState("ID_MEAS" + first, 1);
}

// ---- The instrument's FFT display --------------------------------------------

void StartScopeFft() {
  // The two queries come first because the span at the end is worked out from the fresh sample
  // rate, kept in thousands of samples per second.
  acquisition::TimebaseScale = platform::LeadingNumber(QueryString(":TIMebase:SCALe?"));
  acquisition::SampleRateK = platform::LeadingNumber(QueryString(":ACQuire:SRATe?")) / 1000;
  SendCommand(MathPrefix + ":DISPlay 1");
  SendCommand(MathPrefix + ":SOURce1 CHAN" + FormatInt(FftChannel));
  SendCommand(MathPrefix + ":OPERation FFT");
  // Centre at a quarter and span at half the sample rate show 0 up to half the rate: 1e9 samples
  // per second give 250 MHz centre and 500 MHz span.
  SetScopeFftSpan(acquisition::SampleRateK * 1000 / 4, acquisition::SampleRateK * 1000 / 2);
}

void SetScopeFftSpan(double centre, double span) {
  if (!Connected) return;
  // Whole hertz in 64 bits: instrument frequencies pass 2^31 Hz (2.5 GHz).
  // A value that is no whole number in range (NaN, infinite) is not sent.
  if (auto c = platform::ToInt64(centre)) SendCommand(MathPrefix + ":FFT:CENTer " + FormatInt(*c));
  if (span != 0)
    if (auto s = platform::ToInt64(span)) SendCommand(MathPrefix + ":FFT:SPAN " + FormatInt(*s));
}

// ---- Waveform generator ------------------------------------------------------

void SetWgenOutput(bool on, bool resweep) {
  if (!WgenOption) return;
  SendCommand(Wgen.Prefix + ":OUTPut " + OneZero(on));
  if (resweep) acquisition::ID_Sweep(true);
}

void SetWgenFromTool(const std::string& key, bool /*state*/) {
  if (!Connected || !WgenOption) return;
  const std::string op = KeyFrom(key, 8);
  if (op == "SET") {
    // The state is read before the form opens, so the form starts after the read-back.
    ReadWgenState(true);
    dialogs::ShowWgenForm();
  } else if (op == "RST") {
    if (platform::MsgBox("RESET WGEN\r\nAre you sure?", platform::MsgButtons::OKCancel, platform::MsgIcon::Question,
                         "Veltrane") == platform::MsgResult::OK)
      SendCommand(Wgen.Prefix + ":RST");
  } else if (op == "1" || op == "2") {
    // Only the prefix changes; later generator commands, such as the output switch and the reset,
    // go to the chosen generator.
    Wgen.Prefix = ":WGEN" + op;
  }
}

// ---- Acquisition and display -------------------------------------------------

void SetAcquireType(const std::string& key, bool /*state*/) {
  if (!Connected) return;
  SendCommand(":ACQuire:TYPE " + KeyFrom(key, 8));
}

void SetPersistence(const std::string& key, bool /*state*/) {
  if (!Connected) return;
  // The codes are tool endings, not seconds: "01" means 0.1, "05" means 0.5 and "10" means 1.
  // "VAR" sends the text held in PersistenceTime, "CLR" clears the display instead of setting a
  // time, and an unknown code sends nothing.
  const std::string code = KeyFrom(key, 8);
  const std::string head = ":Display:PERSistence ";
  // The fixed times are literal texts with a leading 0, never the locale's form.
  if (code == "INF" || code == "MIN") SendCommand(head + code);
  else if (code == "01") SendCommand(head + "0.1");
  else if (code == "05") SendCommand(head + "0.5");
  else if (code == "10") SendCommand(head + "1");
  else if (code == "VAR") SendCommand(head + PersistenceTime);
  else if (code == "CLR") SendCommand(":DISPlay:CLEar");
}

// ---- Run control ------------------------------------------------------------

void RunScope() {
  if (!Connected) return;
  SendCommand(":RUN");
  // Reads the run state back after the command, so the program's copy follows the instrument.
  ReadScopeState();
}

void StopScope() {
  if (!Connected) return;
  SendCommand(":STOP");
  ReadScopeState();
}

void RunAutoscale() {
  // The order matters: autoscale first, then run, then the state read-back, and last a sweep that
  // acquires with the new settings.
  SendCommand(":AUToscale");
  RunScope();
  ReadScopeState();
  acquisition::ID_Sweep(true);
}

void ApplyDefaultSetup() { SendCommand(":SYSTem:PRESet"); }

}  // namespace instrument
