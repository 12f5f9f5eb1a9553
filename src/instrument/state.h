#pragma once
// The program's mirror of the oscilloscope: channel records, voltmeter,
// generator, math, annotation, trigger, time base, acquisition, display and
// measurement values, channel selections and option flags. Plain shared
// state of the instrument subsystem, read and written in place on the UI
// thread. Everything starts as 0, false or empty.
#include <array>
#include <cstdint>
#include <string>

namespace instrument {

struct ChannelState {
  bool Displayed = false;
  int16_t BwLimit = 0;  // 0 off, 1 on
  int16_t Probe = 0;    // attenuation ratio, whole number
  double Scale = 0;     // V/div
  bool DataValid = false;
  std::string Coupling;  // "AC", "DC", or "CSV" for a loaded file
  double Offset = 0;     // V
  bool Inverted = false;
  std::string Label;  // without quotes
  int32_t FirstIndex = 0;
  int32_t LastIndex = 0;
};

// Entries 0..4; the index is the channel number, entry 0 stays empty.
extern std::array<ChannelState, 5> Channels;

struct DvmState {
  int16_t Source = 0;  // channel 1..4
  int16_t Mode = 0;    // 1 AC RMS, 2 DC, 3 DC RMS, 4 frequency
  int16_t AutoRange = 0;
  bool Enabled = false;
  double Frequency = 0;
  double Reading = 0;
};
extern DvmState Dvm;

struct WgenState {
  std::string Prefix;  // ":WGEN", ":WGEN1" or ":WGEN2"
  double Frequency = 0;
  std::string Function;
  double PulseWidth = 0;
  int16_t RampSymmetry = 0;
  int16_t SquareDutyCycle = 0;
  int16_t AmDepth = 0;
  double AmFrequency = 0;
  double FmDeviation = 0;
  double FmFrequency = 0;
  double FskFrequency = 0;
  double FskRate = 0;
  std::string ModFunction;
  int16_t ModRampSymmetry = 0;
  int16_t ModNoise = 0;
  int16_t ModState = 0;
  std::string ModType;
  bool Output = false;
  std::string OutputLoad;
  double Period = 0;
  double Amplitude = 0;
  double High = 0;
  double Low = 0;
  double Offset = 0;
};
extern WgenState Wgen;

// Math function.
extern std::string MathPrefix;  // ":FUNC", ":FUNC1" or ":FUNC2"
extern bool MathDisplay;
extern std::string MathOperation;
extern double MathFftCenter;
extern double MathFftSpan;
extern int16_t MathFftUnits;   // 0 "DEC", 1 "VRMS"
extern int16_t MathFftWindow;  // 0 "RECT", 1 "HANN", 2 "FLAT", 3 "BHAR"
extern double MathOffset;
extern double MathRange;
extern double MathReference;
extern std::string MathSource1, MathSource2;
extern std::string GoftOperation, GoftSource1, GoftSource2;

// Display annotation.
extern bool AnnotationOn;
extern std::string AnnotationText;
extern std::string AnnotationColor;
extern std::string AnnotationBackground;

// Trigger.
extern std::string TriggerSource;
extern int16_t TriggerChannel;
extern double TriggerLevel;
extern std::string TriggerSlope;     // "NEG", "POS", "EIT", "ALT"
extern std::string TriggerCoupling;  // "A", "D", "L"
extern std::string TriggerReject;    // "L", "H", "O"
extern int16_t TriggerSweepAuto;
extern bool TriggerNoiseReject;
extern double TriggerHoldoff;
extern int16_t OfflineTriggerChannel;

// Time base, acquisition, display and measurement.
extern std::string TimebaseMode;       // "M", "W", "X", "R"
extern std::string TimebaseReference;  // "L", "C", "R"
extern std::string AcquireType;        // "NORM", "AVER", "HRES", "PEAK"
extern int32_t AcquireCount;
extern std::string AcquireTypeText;
extern std::string PersistenceMode;
extern std::string PersistenceTime;
extern bool DisplayLabels;
extern std::string MeasureSource;

// Channel selections.
extern int16_t ActiveChannel;
extern int16_t FftChannel;

// Options and identity.
extern int16_t NumChannels;
extern int16_t ScopeModel;  // 0 X2000, 1 X3000, other: prefixes untouched
extern bool DvmOption;
extern bool WgenOption;
extern std::string IdnString;

// Shared flags of the main window.
extern bool MdiSpectrumOn;
extern bool RedrawPending;
extern bool ScopeView;
extern bool WgenFormOpen;

// Back to the program-start values (all zero, false, empty). For tests.
void ResetInstrumentState();

}  // namespace instrument
