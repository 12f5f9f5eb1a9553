#pragma once
// The setters behind the tool bar: each turns one tool action into SCPI
// command lines and, for most, re-acquires and reads the instrument back.
#include <cstdint>
#include <string>

namespace instrument {

// Channel, trigger and time base.
void SetChannelDisplay(int16_t channel, bool on, bool resweep);
void SetChannelCoupling(int16_t channel, bool dc);
void SetChannelBwLimit(int16_t channel, int16_t on);
void SetChannelProbe(int16_t channel, double ratio);
void SetChannelScale(int16_t channel, const std::string& key);
void SetChannelOffset(int16_t channel, double divisions);
void SetTriggerSource(int16_t source, bool resweep);
void SetTriggerLevel(double divisions);
// True when the trigger channel is one of the instrument's channels; else the
// status line says there is none (a read-back that failed leaves it 0), and
// the tool that needs it sends nothing.
bool TriggerChannelKnown();
void SetTriggerSlope(const std::string& code);
void SetTriggerCoupling(const std::string& code);
void SetTriggerReject(const std::string& code);
void SetTriggerNoiseReject(bool on);
void SetTriggerSweep(int16_t mode);
void SetTriggerHoldoff(double seconds);
void SetTimebaseScale(const std::string& label);
void SetTimebaseMode(const std::string& key);
void SetTimebaseReference(const std::string& key);

// Features: voltmeter, math, measurements, generator, acquisition, run control.
void SetDvmEnable(int16_t state, bool refresh);
void SetDvmAutoRange(int16_t state);
void SetDvmSource(int16_t channel);
void SetDvmMode(int16_t mode);
// Waits a second for the voltmeter's reading, reads it back and redraws.
void WaitDvmSettle();
void SetMathFromTool(const std::string& key, bool state);
void SendMeasureCommand(const std::string& key);
void SetMeasureSource(const std::string& key);
void StartScopeFft();
// Centre and, unless span is 0, span of the instrument's math FFT, in Hz
// (sent as whole hertz); nothing while the link is down.
void SetScopeFftSpan(double centre, double span);
void SetWgenOutput(bool on, bool resweep);
void SetWgenFromTool(const std::string& key, bool state);
void SetAcquireType(const std::string& key, bool state);
void SetPersistence(const std::string& key, bool state);
void RunScope();
void StopScope();
void RunAutoscale();
void ApplyDefaultSetup();

}  // namespace instrument
