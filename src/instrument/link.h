#pragma once
// The only road to the oscilloscope: the VISA session, SCPI writes and
// queries, the instrument error drain, the VISA error policy and the status
// line. Link down means silence: while Connected is false every write is
// dropped and every query answers "" or 0.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace instrument {

extern std::string VisaAddress;
extern int32_t DefaultRM;
extern int32_t VisaSession;
extern int32_t VisaStatus;
extern bool Connected;
extern bool QuietTimeout;
extern bool VisaTimedOut;
extern int32_t IoCount;
extern std::array<double, 21> Preamble;  // QueryNumbers fills at most 0..19
extern std::vector<uint8_t> ByteBuffer;  // 5000001 bytes, allocated once

inline constexpr int32_t kMaxNumbers = 20;
inline constexpr int32_t kMaxBlockBytes = 5000000;

void OpenInstrument();
void CloseInstrument();
void SetVisaTimeout(bool quiet, int32_t ms);
void SendCommand(const std::string& cmd);
std::string QueryString(const std::string& cmd);
int32_t QueryNumbers(const std::string& cmd);
int32_t QueryBlock(const std::string& cmd);
void CheckInstrumentErrors();
void ReportVisaError(int32_t& session);
void ShowStatus(const std::string& text);
void StripControlChars(std::string& text);

// Back to the program-start values; closes nothing. For tests.
void ResetLink();

}  // namespace instrument
