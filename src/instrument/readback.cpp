// Reading the instrument's state back: every answer goes into the state
// model and the matching tools, so the tool bar shows what the instrument
// accepted. A step whose answer cannot be used (a number out of range, a cut
// of a too short text, a key that names no tool) is skipped.
#include "instrument/readback.h"

#include <optional>
#include <string>

#include "acquisition/sample_store.h"
#include "display/format.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_setup.h"
#include "main_window/toolbar_state.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace instrument {
namespace {

// Used for the "*IDN?" probe alone, so that a silent link is noticed after half a second and not
// after the five of kTimeoutMs.
constexpr int kProbeTimeoutMs = 500;
constexpr int kTimeoutMs = 5000;

std::string Ask(const std::string& query) { return QueryString(query); }

double Number(const std::string& answer) { return platform::LeadingNumber(answer); }

// Whole numbers of 16 bits; nullopt (the step is skipped) beyond them.
std::optional<int16_t> Whole(const std::string& answer) { return platform::ToInt16(Number(answer)); }

// Exactly 1 counts as on; an answer of 2 or -1 reads as false. Noise reject and generator output
// test for non-zero instead.
bool Flag(const std::string& answer) { return Number(answer) == 1; }

// The first k characters (the whole text when it is shorter).
std::string First(const std::string& text, size_t k) { return text.substr(0, k); }

// The k-th character (1-based), empty text past the end.
std::string Nth(const std::string& text, size_t k) { return k >= 1 && k <= text.size() ? text.substr(k - 1, 1) : ""; }

// The text between its first and last characters (the quotes). Inside a
// quoted answer the instrument doubles each quote of the text; one of each
// pair is dropped so that the text reads back as it was sent.
std::string Unquoted(const std::string& text) {
  // An empty text must stop here, since substr(1, ...) throws when the text has no position 1.
  if (text.size() < 2) return "";
  const std::string inner = text.substr(1, text.size() - 2);
  std::string out;
  out.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    // The quote just copied stands for the pair, so its partner is skipped: a""b becomes a"b, and
    // four quotes in a row become two. A single quote is kept.
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
  return out;
}

// Sets one tool to 1 and releases none; where two tools must oppose each other, the caller sets
// both.
void Press(const std::string& key) { frmKeysight::SSActiveToolBars1.SetState(key, 1); }
void SetTool(const std::string& key, bool on) { frmKeysight::SSActiveToolBars1.SetState(key, on ? 1 : 0); }

std::string Digits(int v) { return platform::FormatInt(v); }

}  // namespace

// Probes the identity first, then asks block by block and stores each answer before the tool that
// depends on it is set. An early return leaves everything further down at its former values.
void ReadScopeState() {
  if (!Connected) return;
  // The status poll can run a nested sweep that reads back too; each gives
  // the tool bar back as it found it.
  mainwin::ToolbarBusyScope busy;
  platform::BusyPointer pointer(platform::Pointer::ArrowHourglass);
  // Cleared before the probe, so the count is 0 even when the instrument does not answer and the
  // function ends early.
  acquisition::AllocatedPoints = 0;

  SetVisaTimeout(true, kProbeTimeoutMs);
  IdnString = Ask("*IDN?");
  if (IdnString.empty() || VisaTimedOut) {
    // This exit skips the SetVisaTimeout(false, ...) call below, so the flag is cleared here.
    QuietTimeout = false;
    return;
  }
  PollStatus(true);
  // PollStatus sets 5000 ms itself, but not when it returns at its busy checks; without this line
  // the queries below would then run with the probe's 500 ms.
  SetVisaTimeout(false, kTimeoutMs);

  // Trigger source and hold-off, then the trigger channel.
  TriggerSource = First(Ask(":TRIGger:EDGE:SOURce?"), 3);
  TriggerHoldoff = Number(Ask(":TRIGger:HOLDoff?"));
  // Stays 1 for sources that are not channels and for a channel digit that cannot be used.
  TriggerChannel = 1;
  if (TriggerSource == "CHA") {
    // The first answer was cut to three letters and has lost its digit. Five characters keep it:
    // "CHAN2" is stored whole and its fifth character gives TriggerChannel 2.
    std::string again = Ask(":TRIGger:EDGE:SOURce?");
    TriggerSource = First(again, 5);
    if (auto ch = Whole(Nth(again, 5))) TriggerChannel = *ch;
  } else if (TriggerSource == "DIG" || TriggerSource == "EXT" || TriggerSource == "WMO") {
  } else if (TriggerSource == "LIN") {
    TriggerSource = "LINE";
  } else if (TriggerSource == "WGE") {
    TriggerSource = "WGEN";
  } else {
    // Any other answer, an empty one included, counts as a channel source; with TriggerChannel
    // still 1 the chain further down presses "ID_TG1".
    TriggerSource = "CHA";
  }

  TriggerSweepAuto = First(Ask(":TRIGger:SWEep?"), 4) == "AUTO" ? 1 : 0;
  SetTool("ID_TGSA", TriggerSweepAuto == 1);
  SetTool("ID_TGSN", TriggerSweepAuto != 1);
  // The link can go down during the queries above; leaving here avoids a whole round of channel
  // queries to an instrument that is gone.
  if (!Connected) return;

  TriggerNoiseReject = Number(Ask(":TRIGger:NREJect?")) != 0;
  SetTool("ID_TGNR", TriggerNoiseReject);

  // The size test holds n to 1..4, whatever NumChannels says, because Channels has five entries
  // and entry 0 is not a channel. With NumChannels 0 no channel is asked.
  for (int n = 1; n <= NumChannels && n < static_cast<int>(Channels.size()); ++n) {
    auto& c = Channels[static_cast<size_t>(n)];
    const std::string root = ":CHANnel" + Digits(n);
    c.Inverted = Flag(First(Ask(root + ":INVert?"), 1));
    c.Displayed = Flag(First(Ask(root + ":DISPlay?"), 1));
    SetTool("ID_CH" + Digits(n), c.Displayed);
    // Two letters are enough for "AC" and "DC"; they also replace the "CSV" that OpenCsv leaves in
    // a channel loaded from a file.
    c.Coupling = First(Ask(root + ":COUPling?"), 2);
    if (auto v = Whole(Ask(root + ":PROBe?"))) c.Probe = *v;
    if (auto v = Whole(Ask(root + ":BWLimit?"))) c.BwLimit = *v;
    c.Scale = Number(Ask(root + ":SCALe?"));
    c.Offset = Number(Ask(root + ":OFFSet?"));
    c.Label = Unquoted(Ask(root + ":LABel?"));
  }

  if (WgenOption) ReadWgenState(true);

  TriggerSlope = First(Ask(":TRIGger:EDGE:SLOPe?"), 3);
  // The first letter picks the tool: "POS" presses "ID_TSP", "NEG" presses "ID_TSN". Without the
  // test an empty answer would ask for a bare "ID_TS".
  if (!TriggerSlope.empty()) Press("ID_TS" + TriggerSlope.substr(0, 1));
  TriggerCoupling = First(Ask(":TRIGger:EDGE:COUPLing?"), 1);
  if (!TriggerCoupling.empty()) Press("ID_TC" + TriggerCoupling);
  TriggerReject = First(Ask(":TRIGger:EDGE:REJect?"), 1);
  if (!TriggerReject.empty()) Press("ID_TJ" + TriggerReject);
  TriggerLevel = Number(Ask(":TRIGger:EDGE:LEVel?"));

  acquisition::TimebaseScale = Number(Ask(":TIMebase:SCALe?"));
  TimebaseReference = First(Ask(":TIMebase:REFerence?"), 1);
  if (!TimebaseReference.empty()) Press("ID_TR" + TimebaseReference);
  TimebaseMode = First(Ask(":TIMebase:Mode?"), 1);
  if (!TimebaseMode.empty()) Press("ID_TM" + TimebaseMode);
  mainwin::SetComboTimeBase(acquisition::TimebaseScale);
  Ask(":TIMebase:POSition?");

  AcquireType = First(Ask(":ACQuire:TYPE?"), 4);
  // Kept in 32 bits, unlike the other whole numbers: a count of 40000 would not pass Whole and
  // would be skipped.
  if (auto v = platform::ToInt32(Number(Ask(":ACQuire:COUNt?")))) AcquireCount = *v;

  // TriggerSource may have been lengthened above, so it is cut again to compare: "CHAN2" gives
  // "CHA", "LINE" gives "LIN", "WGEN" gives "WGE".
  const std::string kind = First(TriggerSource, 3);
  if (kind == "DIG") {
    Press("ID_TGDIG");
  } else if (kind == "EXT") {
    Press("ID_TGEXT");
  } else if (kind == "LIN") {
    Press("ID_TGLINE");
  } else if (kind == "WGE") {
    Press("ID_TGWAV");
  } else {
    // The digit comes from the instrument's answer and is used as an index below, so a 7 must not
    // get through.
    if (TriggerChannel >= 1 && TriggerChannel <= 4) {
      Press("ID_TG" + Digits(TriggerChannel));
      // Relies on the channel loop above having refreshed Scale.
      const double scale = Channels[static_cast<size_t>(TriggerChannel)].Scale;
      // The table is in thousandths of the scale's unit: an entry of 500 matches a scale of 0.5.
      // The match is exact; the last equal entry wins, and without one VScaleIndex keeps its
      // value.
      for (int16_t i = 0; i < static_cast<int16_t>(mainwin::VScaleTable.size()); ++i)
        if (mainwin::VScaleTable[static_cast<size_t>(i)] / 1000 == scale) mainwin::VScaleIndex = i;
    }
  }

  // Asked again because AcquireType is cut to four characters, while the tool key is built from
  // the full answer: "NORM" presses "ID_ACQUNORM".
  AcquireTypeText = Ask(":ACQuire:TYPE?");
  if (!AcquireTypeText.empty()) Press("ID_ACQU" + AcquireTypeText);

  PersistenceMode = Ask(":DISPlay:PERSistence?");
  // Holds for "INF" and "MIN", which carry no time. Any other answer is itself the time and
  // replaces this below.
  PersistenceTime = "2.0";
  DisplayLabels = Flag(Ask(":DISPlay:LABel?"));
  SetTool("ID_DISPLBL", DisplayLabels);
  if (PersistenceMode == "INF" || PersistenceMode == "MIN") {
    Press("ID_PERS" + PersistenceMode);
  } else {
    Press("ID_PERSVAR");
    PersistenceTime = PersistenceMode;
  }

  frmKeysight::SSActiveToolBars1.SetCaption("ID_SR", display::FormatSampleRate(acquisition::SampleRateK));

  if (DvmOption) ReadDvmState();

  MeasureSource = Ask(":MEASure:SOURce?");
  // A tool is pressed only for a list of sources: "CHAN1,CHAN2" presses "ID_MEASCHAN1". A first
  // entry outside the eight names presses nothing.
  const size_t comma = MeasureSource.find(',');
  if (comma != std::string::npos) {
    const std::string first = MeasureSource.substr(0, comma);
    for (const char* s : {"CHAN1", "CHAN2", "CHAN3", "CHAN4", "EXT", "WMEM1", "WMEM2", "FUNC"})
      if (first == s) Press("ID_MEAS" + first);
  }

  // With false only the display flag and the operation are refreshed; the FFT settings, ranges and
  // sources keep what the last full read gave.
  ReadMathState(false);
  ReadAnnotationState(false);
}

void ReadDvmState() {
  if (!DvmOption) return;
  Dvm.Enabled = Flag(Ask(":DVM:ENABle?"));
  if (Dvm.Enabled) {
    // The mode that remains when the answer matches none of the four names. While the meter is
    // off, the former mode, range and source stay and set the tools below.
    Dvm.Mode = 1;
    std::string mode = Ask(":DVM:MODE?");
    // Compared without regard to case. The cast is needed because toupper is undefined for
    // negative char values.
    for (char& ch : mode) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (mode == "ACRM") Dvm.Mode = 1;
    else if (mode == "DC") Dvm.Mode = 2;
    else if (mode == "DCRM") Dvm.Mode = 3;
    else if (mode == "FREQ") Dvm.Mode = 4;
    if (auto v = Whole(Ask(":DVM:ARANge?"))) Dvm.AutoRange = *v;
    // The fifth character is the channel digit: "CHAN3" gives 3.
    if (auto v = Whole(Nth(Ask(":DVM:SOURce?"), 5))) Dvm.Source = *v;
    Dvm.Reading = Number(Ask(":DVM:CURRent?"));
    if (Dvm.Reading > 1000) Dvm.Reading = 0;  // 9.9E+37: no valid reading
    Dvm.Frequency = Number(Ask(":DVM:FREQuency?"));
    // The limit is far above that of the reading because ordinary frequencies exceed 1000; a
    // 9.9E+37 is still turned into 0.
    if (Dvm.Frequency > 1e10) Dvm.Frequency = 0;
  }
  mainwin::ToolbarBusyScope busy;
  SetTool("ID_DVM", Dvm.Enabled);
  SetTool("ID_ADVM", Dvm.AutoRange == 1);
  Press("ID_DVMM" + Digits(Dvm.Mode));
  Press("ID_DVMCH" + Digits(Dvm.Source));
}

void ReadMathState(bool full) {
  // Without a root (a model setting other than the two families) the queries
  // would address nothing: the instrument would not answer and every one
  // would wait out the time-out and take the link down.
  if (!Connected || MathPrefix.empty()) return;
  const std::string& p = MathPrefix;
  MathDisplay = Flag(Ask(p + ":DISPlay?"));
  MathOperation = Ask(p + ":OPERation?");
  if (full) {
    MathFftCenter = Number(Ask(p + ":FFT:CENTer?"));
    MathFftSpan = Number(Ask(p + ":FFT:SPAN?"));
    const std::string units = Ask(p + ":FFT:VTYPe?");
    // An unknown name leaves the former code in place; the same goes for the window below.
    if (units == "DEC") MathFftUnits = 0;
    else if (units == "VRMS") MathFftUnits = 1;
    const std::string window = Ask(p + ":FFT:WINDow?");
    if (window == "RECT") MathFftWindow = 0;
    else if (window == "HANN") MathFftWindow = 1;
    else if (window == "FLAT") MathFftWindow = 2;
    else if (window == "BHAR") MathFftWindow = 3;
    MathOffset = Number(Ask(p + ":OFFSet?"));
    MathRange = Number(Ask(p + ":RANGe?"));
    MathReference = Number(Ask(p + ":REFerence?"));
    Ask(p + ":SCALe?");
    MathSource1 = Ask(p + ":SOURce1?");
    MathSource2 = Ask(p + ":SOURce2?");
    // Only this model is asked for these operands; for the others the three strings keep their
    // values.
    if (ScopeModel == 0) {
      GoftOperation = Ask(p + ":GOFT:OPERation?");
      GoftSource1 = Ask(p + ":GOFT:SOURce1?");
      GoftSource2 = Ask(p + ":GOFT:SOURce2?");
    }
  }
  mainwin::ToolbarBusyScope busy;
  // An operation outside these five is stored in MathOperation but presses no tool.
  for (const char* op : {"ADD", "SUBT", "MULT", "FFT", "DIV"})
    if (MathOperation == op) Press("ID_MATH" + MathOperation);
  SetTool("ID_MATHDISP", MathDisplay);
  // ":FUNC1" presses "ID_MATHFUNC1"; ":FUNC" names no tool.
  if (p.size() > 1 && p != ":FUNC") Press("ID_MATH" + p.substr(1));
}

void ReadWgenState(bool full) {
  if (!Connected || !WgenOption || Wgen.Prefix.empty()) return;  // no root: as for the math function
  const std::string& p = Wgen.Prefix;
  Wgen.Output = Number(Ask(p + ":OUTPut?")) != 0;
  if (full) {
    Wgen.Function = Ask(p + ":FUNCtion?");
    const std::string& f = Wgen.Function;
    // The three helpers group the queries so that each waveform asks only for what applies to it:
    // noise has no timing, DC has an offset alone, and an unlisted function gets timing and levels
    // without high and low.
    auto timing = [&] {
      Wgen.Frequency = Number(Ask(p + ":FREQuency?"));
      Wgen.Period = Number(Ask(p + ":PERiod?"));
    };
    auto levels = [&] {
      Wgen.Amplitude = Number(Ask(p + ":VOLTage?"));
      Wgen.Offset = Number(Ask(p + ":VOLTage:OFFSet?"));
    };
    auto highLow = [&] {
      Wgen.High = Number(Ask(p + ":VOLTage:HIGH?"));
      Wgen.Low = Number(Ask(p + ":VOLTage:LOW?"));
    };
    if (f == "SIN" || f == "SQU" || f == "RAMP" || f == "PULS") {
      timing();
      levels();
      highLow();
      if (f == "SQU") {
        if (auto v = Whole(Ask(p + ":FUNCtion:SQUare:DCYCle?"))) Wgen.SquareDutyCycle = *v;
      } else if (f == "RAMP") {
        if (auto v = Whole(Ask(p + ":FUNCtion:RAMP:SYMMetry?"))) Wgen.RampSymmetry = *v;
      } else if (f == "PULS") {
        Wgen.PulseWidth = Number(Ask(p + ":FUNCtion:PULSe:WIDTh?"));
      }
    } else if (f == "NOIS") {
      levels();
      highLow();
    } else if (f == "DC") {
      Wgen.Offset = Number(Ask(p + ":VOLTage:OFFSet?"));
    } else {
      timing();
      levels();
    }
    if (auto v = Whole(Ask(p + ":MODulation:STATe?"))) Wgen.ModState = *v;
    if (auto v = Whole(Ask(p + ":MODulation:NOISe?"))) Wgen.ModNoise = *v;
    // While modulation is off its type and parameters are not asked and keep their last values.
    // When it is on, only the branch of the current type is refreshed.
    if (Wgen.ModState == 1) {
      Wgen.ModType = Ask(p + ":MODulation:TYPE?");
      if (Wgen.ModType == "AM") {
        Wgen.ModFunction = Ask(p + ":MODulation:FUNCtion?");
        if (auto v = Whole(Ask(p + ":MODulation:AM:DEPTh?"))) Wgen.AmDepth = *v;
        Wgen.AmFrequency = Number(Ask(p + ":MODulation:AM:FREQuency?"));
        if (auto v = Whole(Ask(p + ":MODulation:FUNCtion:RAMP:SYMMetry?"))) Wgen.ModRampSymmetry = *v;
      } else if (Wgen.ModType == "FM") {
        Wgen.ModFunction = Ask(p + ":MODulation:FUNCtion?");
        Wgen.FmDeviation = Number(Ask(p + ":MODulation:FM:DEViation?"));
        Wgen.FmFrequency = Number(Ask(p + ":MODulation:FM:FREQuency?"));
        if (auto v = Whole(Ask(p + ":MODulation:FUNCtion:RAMP:SYMMetry?"))) Wgen.ModRampSymmetry = *v;
      } else if (Wgen.ModType == "FSK") {
        Wgen.FskFrequency = Number(Ask(p + ":MODulation:FSKey:FREQuency?"));
        Wgen.FskRate = Number(Ask(p + ":MODulation:FSKey:RATE?"));
      }
    }
    Wgen.OutputLoad = Ask(p + ":OUTPut:LOAD?");
  }
  mainwin::ToolbarBusyScope busy;
  SetTool("ID_WG", Wgen.Output);
  // ":WGEN1" presses "ID_WGEN1"; ":WGEN" names no tool.
  if (p.size() > 5) Press("ID_WGEN" + p.substr(5));
}

void ReadAnnotationState(bool force) {
  AnnotationOn = Flag(Ask(":DISPlay:ANNotation?"));
  // While the annotation is off and force is false, the former text and colours stay in the model.
  if (force || AnnotationOn) {
    AnnotationText = Unquoted(Ask(":DISPlay:ANNotation:TEXT?"));
    AnnotationColor = Ask(":DISPlay:ANNotation:COLor?");
    AnnotationBackground = Ask(":DISPlay:ANNotation:BACKground?");
  }
}

}  // namespace instrument
