// stub: built by its own issue; delete when it lands.
// Stand-ins that only record their call (see main_window/pending_toolbar_log.h).
#include "instrument/commands.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/readback.h"
#include "main_window/pending_toolbar_log.h"

namespace instrument {

using pending::Record;


// Hands its own name and the arguments, in declared order, to the log, as do the setters below. No
// range is checked, so channel 9 is recorded just like channel 1, and neither the link nor the
// channel state is touched.
void SetChannelDisplay(int16_t channel, bool on, bool resweep) { Record("SetChannelDisplay", channel, on, resweep); }
void SetChannelCoupling(int16_t channel, bool dc) { Record("SetChannelCoupling", channel, dc); }
void SetChannelBwLimit(int16_t channel, int16_t on) { Record("SetChannelBwLimit", channel, on); }
void SetChannelProbe(int16_t channel, double ratio) { Record("SetChannelProbe", channel, ratio); }
// The key is recorded whole, with no millivolt value cut out of it.
void SetChannelScale(int16_t channel, const std::string& key) { Record("SetChannelScale", channel, key); }
void SetChannelOffset(int16_t channel, double divisions) { Record("SetChannelOffset", channel, divisions); }
void SetTriggerSource(int16_t source, bool resweep) { Record("SetTriggerSource", source, resweep); }
// Records the divisions as passed in; they are not turned into volts, and the sign stays.
void SetTriggerLevel(double divisions) { Record("SetTriggerLevel", divisions); }
void SetTriggerSlope(const std::string& code) { Record("SetTriggerSlope", code); }
void SetTriggerCoupling(const std::string& code) { Record("SetTriggerCoupling", code); }
void SetTriggerReject(const std::string& code) { Record("SetTriggerReject", code); }
void SetTriggerNoiseReject(bool on) { Record("SetTriggerNoiseReject", on); }
void SetTriggerSweep(int16_t mode) { Record("SetTriggerSweep", mode); }
void SetTriggerHoldoff(double seconds) { Record("SetTriggerHoldoff", seconds); }
void SetTimebaseScale(const std::string& label) { Record("SetTimebaseScale", label); }
void SetTimebaseMode(const std::string& key) { Record("SetTimebaseMode", key); }
void SetTimebaseReference(const std::string& key) { Record("SetTimebaseReference", key); }

void SetDvmEnable(int16_t state, bool refresh) { Record("SetDvmEnable", state, refresh); }
void SetDvmAutoRange(int16_t state) { Record("SetDvmAutoRange", state); }
void SetDvmSource(int16_t channel) { Record("SetDvmSource", channel); }
void SetDvmMode(int16_t mode) { Record("SetDvmMode", mode); }
// The key and the state are only logged, so the math prefix, operation and tools stay as they
// were.
void SetMathFromTool(const std::string& key, bool state) { Record("SetMathFromTool", key, state); }
void SendMeasureCommand(const std::string& key) { Record("SendMeasureCommand", key); }
void SetMeasureSource(const std::string& key) { Record("SetMeasureSource", key); }
// Takes no arguments, so the name alone is recorded.
void StartScopeFft() { Record("StartScopeFft"); }
void SetScopeFftSpan(double centre, double span) { Record("SetScopeFftSpan", centre, span); }
void SetWgenOutput(bool on, bool resweep) { Record("SetWgenOutput", on, resweep); }
void SetWgenFromTool(const std::string& key, bool state) { Record("SetWgenFromTool", key, state); }
void SetAcquireType(const std::string& key, bool state) { Record("SetAcquireType", key, state); }
void SetPersistence(const std::string& key, bool state) { Record("SetPersistence", key, state); }
void RunScope() { Record("RunScope"); }
void StopScope() { Record("StopScope"); }
// Leaves a single entry: RunScope is not called from here and adds none of its own.
void RunAutoscale() { Record("RunAutoscale"); }
void ApplyDefaultSetup() { Record("ApplyDefaultSetup"); }

// These three are real variables that other code can read and set. The recorders do not change
// them: RunScope, StopScope and RunSingle leave ScopeStopped and RunState alone.
bool ScopeStopped = false;
bool AutoRefresh = false;
int16_t RunState = 0;
void RunSingle() { Record("RunSingle"); }
// Logs the flag without polling and without changing AutoRefresh.
void PollStatus(bool enabled) { Record("PollStatus", enabled); }
// Puts back the three starting values above. Recorded calls are not cleared here.
void ResetPollState() {
  ScopeStopped = false;
  AutoRefresh = false;
  RunState = 0;
}

}  // namespace instrument
