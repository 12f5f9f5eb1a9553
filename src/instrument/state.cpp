/*
 * Holds the one copy of the instrument's mirrored settings, which other code reads and writes
 * directly. ReadScopeState fills them from the instrument's answers, and OpenCsv overwrites some
 * of them with a loaded file's values. ResetInstrumentState puts each variable back to its initial
 * value, so a variable added here needs a line there too.
 */
#include "instrument/state.h"

namespace instrument {

std::array<ChannelState, 5> Channels;
DvmState Dvm;
WgenState Wgen;

// Empty until set, and while empty ReadMathState returns before it sends a query; Wgen.Prefix does
// the same for ReadWgenState.
std::string MathPrefix;
bool MathDisplay = false;
std::string MathOperation;
double MathFftCenter = 0;
double MathFftSpan = 0;
int16_t MathFftUnits = 0;
int16_t MathFftWindow = 0;
double MathOffset = 0;
double MathRange = 0;
double MathReference = 0;
std::string MathSource1, MathSource2;
std::string GoftOperation, GoftSource1, GoftSource2;

bool AnnotationOn = false;
std::string AnnotationText;
std::string AnnotationColor;
std::string AnnotationBackground;

std::string TriggerSource;
int16_t TriggerChannel = 0;
double TriggerLevel = 0;
std::string TriggerSlope;
std::string TriggerCoupling;
std::string TriggerReject;
int16_t TriggerSweepAuto = 0;
bool TriggerNoiseReject = false;
double TriggerHoldoff = 0;
int16_t OfflineTriggerChannel = 0;

std::string TimebaseMode;
std::string TimebaseReference;
std::string AcquireType;
int32_t AcquireCount = 0;
std::string AcquireTypeText;
std::string PersistenceMode;
std::string PersistenceTime;
bool DisplayLabels = false;
std::string MeasureSource;

// 0 stands for no channel: SaveCsv accepts 1 to 4 only and reports that there is no data.
int16_t ActiveChannel = 0;
int16_t FftChannel = 0;

int16_t NumChannels = 0;
int16_t ScopeModel = 0;
bool DvmOption = false;
bool WgenOption = false;
std::string IdnString;

bool MdiSpectrumOn = false;
bool RedrawPending = false;
bool ScopeView = false;
bool WgenFormOpen = false;

void ResetInstrumentState() {
  // Assigning {} rebuilds the records from their member initialisers, so fields added to the
  // structs are reset without a change here.
  Channels = {};
  Dvm = {};
  Wgen = {};
  MathPrefix.clear();
  MathDisplay = false;
  MathOperation.clear();
  MathFftCenter = MathFftSpan = 0;
  MathFftUnits = MathFftWindow = 0;
  MathOffset = MathRange = MathReference = 0;
  MathSource1.clear();
  MathSource2.clear();
  GoftOperation.clear();
  GoftSource1.clear();
  GoftSource2.clear();
  AnnotationOn = false;
  AnnotationText.clear();
  AnnotationColor.clear();
  AnnotationBackground.clear();
  TriggerSource.clear();
  TriggerChannel = 0;
  TriggerLevel = 0;
  TriggerSlope.clear();
  TriggerCoupling.clear();
  TriggerReject.clear();
  TriggerSweepAuto = 0;
  TriggerNoiseReject = false;
  TriggerHoldoff = 0;
  OfflineTriggerChannel = 0;
  TimebaseMode.clear();
  TimebaseReference.clear();
  AcquireType.clear();
  AcquireCount = 0;
  AcquireTypeText.clear();
  PersistenceMode.clear();
  PersistenceTime.clear();
  DisplayLabels = false;
  MeasureSource.clear();
  ActiveChannel = FftChannel = 0;
  NumChannels = 0;
  ScopeModel = 0;
  DvmOption = WgenOption = false;
  IdnString.clear();
  MdiSpectrumOn = RedrawPending = ScopeView = WgenFormOpen = false;
}

}  // namespace instrument
