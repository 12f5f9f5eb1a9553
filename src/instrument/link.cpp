/*
 * Owns the VISA session and carries the SCPI traffic. OpenInstrument brings the session up step by
 * step; commands and queries then write a line, read an answer where one is due, and finish by
 * draining the instrument's error queue. VISA results pass through the shared VisaStatus to
 * ReportVisaError, which either notes a quiet timeout or closes both sessions and clears
 * Connected. Because a write or read can thus take the link down midway, the code tests Connected
 * again between steps.
 */
#include "instrument/link.h"

#include <exception>

#include "dialogs/wgen_form.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_setup.h"
#include "main_window/toolbar_state.h"
#include "platform/colors.h"
#include "platform/numbers.h"
#include "platform/settings_store.h"
#include "platform/text.h"
#include "platform/ui_seams.h"
#include "platform/visa/visa.h"

namespace instrument {

std::string VisaAddress;
int32_t DefaultRM = 0;
int32_t VisaSession = 0;
int32_t VisaStatus = 0;
bool Connected = false;
bool QuietTimeout = false;
bool VisaTimedOut = false;
int32_t IoCount = 0;
std::array<double, 21> Preamble{};
std::vector<uint8_t> ByteBuffer(static_cast<size_t>(kMaxBlockBytes) + 1, 0);

namespace {

namespace visa = platform::visa;

constexpr uint32_t kOpenTimeoutMs = 15000;
constexpr int32_t kIoTimeoutMs = 5000;
constexpr size_t kAnswerChars = 256;
constexpr size_t kErrorEntryChars = 200;
// An instrument that keeps answering errors must not hold the program.
constexpr int kMaxErrorEntries = 100;
using platform::kLampGreen;
constexpr uint32_t kLampGrey = 0xC0C0C0;
const char* const kApp = "Veltrane";

// Control characters go first, so that a closing line feed does not shield the spaces before it
// from the trim.
std::string Cleaned(std::string s) {
  StripControlChars(s);
  return platform::TrimSpaces(s);
}

// Positive statuses also reach ReportVisaError, which returns on them without closing anything.
// The session goes by reference because a failure sets it to 0.
void Check(int32_t& session) {
  if (VisaStatus != 0) ReportVisaError(session);
}

// Writes one command line, literally.
void WriteLine(const std::string& cmd) {
  // ReportVisaError leaves VisaStatus as it is, so callers can still test the result of the write
  // after Check.
  VisaStatus = visa::WriteText(VisaSession, cmd + "\n");
  Check(VisaSession);
}

void ReleaseRemoteTool() {
  mainwin::ToolbarBusyScope busy;
  frmKeysight::SSActiveToolBars1.SetState("ID_Remote", 0);
}

// One ":SYSTem:ERRor?" round; false when its write or read failed.
bool ReadErrorEntry(std::string& entry) {
  entry.clear();
  WriteLine(":SYSTem:ERRor?");
  if (VisaStatus < 0) return false;
  std::string raw;
  VisaStatus = visa::ReadText(VisaSession, raw, kErrorEntryChars);
  bool ok = VisaStatus >= 0;
  Check(VisaSession);
  if (ok) entry = Cleaned(raw);
  return ok;
}

void FlushBuffers() {
  VisaStatus = visa::Flush(VisaSession, visa::VI_READ_BUF);
  Check(VisaSession);
  VisaStatus = visa::Flush(VisaSession, visa::VI_WRITE_BUF);
  Check(VisaSession);
}

// Falls back to two channels and no options, saves the channel count and the voltmeter setting for
// the next start, then ends the program.
void EndAfterDrainFailure(const std::string& what) {
  ShowStatus("*** Error : " + what);
  NumChannels = 2;
  DvmOption = false;
  WgenOption = false;
  platform::SaveSetting(kApp, "Setup", "Channels", "2");
  platform::SaveSetting(kApp, "Setup", "DVM", "0");
  platform::EndProgram();
}

}  // namespace

void OpenInstrument() {
  // Set before the first VISA call because ReportVisaError ignores errors while Connected is
  // false. A failing step clears it again, and the tests below then skip the remaining steps.
  Connected = true;
  // A new session starts under the normal error policy, whatever an earlier
  // probe left behind.
  QuietTimeout = false;
  if (platform::TrimSpaces(VisaAddress).empty()) {
    platform::MsgBox("VISA Address empty", platform::MsgButtons::OK, platform::MsgIcon::Critical, kApp);
    Connected = false;
    ReleaseRemoteTool();
    return;
  }
  VisaStatus = visa::OpenDefaultRM(DefaultRM);
  Check(DefaultRM);
  if (Connected) {
    VisaStatus = visa::Open(DefaultRM, VisaAddress, 0, kOpenTimeoutMs, VisaSession);
    // Passes DefaultRM, since no instrument session exists yet when the open fails.
    Check(DefaultRM);
  }
  if (Connected) {
    VisaStatus = visa::SetAttribute(VisaSession, visa::VI_ATTR_TMO_VALUE, kIoTimeoutMs);
    Check(VisaSession);
  }
  if (Connected) {
    frmKeysight::shaActivity.SetFillColor(kLampGreen);
    frmKeysight::tmrRefresh.SetEnabled(true);
  }
}

void CloseInstrument() {
  if (Connected) {
    // Unloaded while the link is still up, before the sessions are closed.
    if (WgenFormOpen) dialogs::UnloadWgenForm();
    VisaStatus = visa::Close(VisaSession);
    VisaStatus = visa::Close(DefaultRM);
    VisaSession = DefaultRM = 0;
    Connected = false;
  }
  {
    mainwin::ToolbarBusyScope busy;
    auto& bar = frmKeysight::SSActiveToolBars1;
    bar.SetState("ID_Remote", 0);
    for (int n = 1; n <= NumChannels; ++n) bar.SetState("ID_CH" + std::to_string(n), 0);
  }
  frmKeysight::tmrRefresh.SetEnabled(false);
  frmKeysight::shaActivity.SetFillColor(kLampGrey);
}

void SetVisaTimeout(bool quiet, int32_t ms) {
  QuietTimeout = quiet;
  // A negative time is sent as 0, since the cast would turn -1 into a huge timeout.
  VisaStatus = visa::SetAttribute(VisaSession, visa::VI_ATTR_TMO_VALUE, static_cast<uint32_t>(ms < 0 ? 0 : ms));
  Check(VisaSession);
  // While this flag is set QueryNumbers and QueryBlock return 0 unsent, so changing the timeout
  // makes them work again.
  VisaTimedOut = false;
}

void SendCommand(const std::string& cmd) {
  if (!Connected) return;
  WriteLine(cmd);
  CheckInstrumentErrors();
}

std::string QueryString(const std::string& cmd) {
  // Unlike the counted queries, a string query clears an earlier timeout and tries again.
  VisaTimedOut = false;
  if (!Connected) return "";
  WriteLine(cmd);
  if (!Connected) return "";
  std::string answer;
  VisaStatus = visa::ReadText(VisaSession, answer, kAnswerChars);
  Check(VisaSession);
  if (!Connected) return "";
  std::string result = Cleaned(answer);
  CheckInstrumentErrors();
  return result;
}

namespace {

// The shared road of QueryNumbers and QueryBlock: a count only when both the
// write and the read succeeded on a live link, else 0 (nothing stale).
template <typename Read>
int32_t CountedQuery(const std::string& cmd, int32_t maximum, Read read, bool flushAfter) {
  // A timed-out link is not asked again here, so a series of reads does not wait out the timeout
  // for each one.
  if (!Connected || VisaTimedOut) return 0;
  WriteLine(cmd);
  bool ok = VisaStatus >= 0 && Connected;
  if (ok) {
    // IoCount goes into the read as the capacity and is taken as the count afterwards. A failure
    // sets it to 0, so old contents of the buffers are not mistaken for an answer.
    IoCount = maximum;
    VisaStatus = read();
    ok = VisaStatus >= 0;
    Check(VisaSession);
    if (flushAfter && Connected) FlushBuffers();
  }
  ok = ok && Connected;
  if (!ok) IoCount = 0;
  int32_t result = IoCount;
  CheckInstrumentErrors();
  return result;
}

}  // namespace

int32_t QueryNumbers(const std::string& cmd) {
  return CountedQuery(
      cmd, kMaxNumbers, [] { return visa::ReadDoubles(VisaSession, Preamble.data(), IoCount); }, false);
}

int32_t QueryBlock(const std::string& cmd) {
  return CountedQuery(
      cmd, kMaxBlockBytes, [] { return visa::ReadBlock(VisaSession, ByteBuffer.data(), IoCount); }, true);
}

void CheckInstrumentErrors() {
  if (!Connected) return;
  try {
    std::string collected;
    std::string entry;
    if (ReadErrorEntry(entry)) {
      int entries = 0;
      std::string last;
      // Entries are read until one starts with 0, the SCPI "no error" answer. Only neighbouring
      // repeats are merged: A, A, B, A is reported as A, B, A.
      while (platform::LeadingNumber(entry) != 0) {
        // A flood of one error (a queue overflow) is told once.
        if (entry != last) collected += "INST Error: " + entry;
        last = entry;
        if (++entries >= kMaxErrorEntries) break;
        if (!ReadErrorEntry(entry)) break;
      }
    }
    if (!collected.empty()) {
      ShowStatus(collected);
      FlushBuffers();
    }
  } catch (const std::exception& e) {
    EndAfterDrainFailure(e.what());
  } catch (...) {
    EndAfterDrainFailure("unknown failure");
  }
}

void ReportVisaError(int32_t& session) {
  if (!Connected) return;
  std::string description;
  visa::StatusDesc(session, VisaStatus, description);
  if (VisaStatus >= 0) return;
  if (QuietTimeout) {
    VisaTimedOut = true;
    ShowStatus("TIME OUT!");
    return;
  }
  // Both sessions go: the instrument session and the default resource.
  if (session != 0) visa::Close(session);
  // session may refer to VisaSession or to DefaultRM; the comparisons keep the same handle from
  // being closed twice.
  if (VisaSession != 0 && VisaSession != session) visa::Close(VisaSession);
  if (DefaultRM != 0 && DefaultRM != session) visa::Close(DefaultRM);
  VisaSession = DefaultRM = 0;
  session = 0;
  // Down before the box: a timer tick during the box finds the link down.
  Connected = false;
  platform::MsgBox("*** VISA Error : " + description, platform::MsgButtons::OK, platform::MsgIcon::Critical,
                   kApp);
  ReleaseRemoteTool();
  // The count must drop before SetToolbar runs, so that the tool bar is rebuilt with two channels
  // in force.
  NumChannels = 2;
  platform::SaveSetting(kApp, "Setup", "Channels", "2");
  mainwin::SetToolbar();
}

void ShowStatus(const std::string& text) { frmKeysight::lblScreen.SetCaption(platform::TrimSpaces(text)); }

// Drops codes 0 to 31. The unsigned cast keeps bytes above 127, such as those of a UTF-8 micro
// sign, which would be negative as signed chars and be lost.
void StripControlChars(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) > 31) out.push_back(c);
  text.swap(out);
}

void ResetLink() {
  VisaAddress.clear();
  DefaultRM = VisaSession = VisaStatus = 0;
  Connected = QuietTimeout = VisaTimedOut = false;
  IoCount = 0;
  Preamble.fill(0);
}

}  // namespace instrument
