// The status poll and the single-acquisition watch: once a second the run
// bit and the front-panel user-request bit are read; a single acquisition is
// watched until the run bit drops, then drawn, and the poll takes over.
#include "instrument/poll.h"

#include <cmath>
#include <limits>
#include <string>

#include "acquisition/sample_store.h"
#include "acquisition/sweep.h"
#include "display/screen.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_state.h"
#include "platform/numbers.h"

namespace instrument {

bool ScopeStopped = false;
int16_t RunState = 0;
bool AutoRefresh = false;
bool PollBusy = false;

namespace {

constexpr size_t kRunBit = 4;      // operation condition bit 3
constexpr size_t kUserRequest = 7;  // standard event status bit 6
constexpr uint32_t kLampRed = 0x0000FF;

// Holds PollBusy for a scope; cleared on every exit.
class PollBusyScope {
 public:
  PollBusyScope() { PollBusy = true; }
  ~PollBusyScope() { PollBusy = false; }
  PollBusyScope(const PollBusyScope&) = delete;
  PollBusyScope& operator=(const PollBusyScope&) = delete;
};

int16_t ToBitElement(double q) {
  constexpr double lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
  if (std::isnan(q)) return 0;
  return static_cast<int16_t>(q < lo ? lo : (q > hi ? hi : q));
}

// Run bit of the operation condition register, from its query's answer.
int16_t QueryRunBit() {
  std::array<int16_t, 16> OperBits{};
  SplitBits(15, platform::LeadingNumber(QueryString(":OPERegister:CONDition?")), OperBits);
  return OperBits[kRunBit] == 1 ? 1 : 0;
}

}  // namespace

void SplitBits(int16_t n, double value, int16_t* bits, size_t size) {
  if (!bits || size == 0 || n <= 0) return;
  if (static_cast<size_t>(n) > size - 1) n = static_cast<int16_t>(size - 1);
  if (!std::isfinite(value)) value = 0;  // no register reads as that
  for (int i = 1; i <= n; ++i) {
    const int e = n - i;
    // Within 32 bits (a divisor below 2^31) this is the register's own
    // integer arithmetic; beyond it the whole-number quotient is taken in
    // floating point, so the lower elements still get the value's bits and
    // nothing overflows. Past 2^1023 the power is infinite and the quotient 0.
    const double rounded = platform::RoundHalfEven(value);
    const auto v32 = platform::ToInt32(rounded);
    double q;
    if (e < 31 && v32)
      q = static_cast<double>(*v32 / (int32_t{1} << e));
    else
      q = std::trunc(rounded / std::ldexp(1.0, e));
    bits[n + 1 - i] = ToBitElement(q);
    if (q != 0) value -= std::ldexp(1.0, e) * q;
  }
}

void PollStatus(bool enabled) {
  if (!Connected || VisaTimedOut || !enabled || acquisition::AcquireBusy || PollBusy) return;
  PollBusyScope pollBusy;
  SetVisaTimeout(false, 5000);
  QueryString(":AER?");  // read and not used
  const double esr = platform::LeadingNumber(QueryString("*ESR?"));  // the read clears it
  const double oper = platform::LeadingNumber(QueryString(":OPERegister:CONDition?"));
  std::array<int16_t, 9> EsrBits{};
  std::array<int16_t, 16> OperBits{};
  SplitByteBits(esr, EsrBits);
  SplitBits(15, oper, OperBits);
  const int16_t run = OperBits[kRunBit] == 1 ? 1 : 0;
  {
    mainwin::ToolbarBusyScope busy;  // the read-back polls while holding it
    frmKeysight::SSActiveToolBars1.SetState("ID_Run", run);
  }
  RunState = run;
  if (EsrBits[kUserRequest] == 1) {
    frmKeysight::shaActivity.SetFillColor(kLampRed);
    // Inside another acquisition (the sweep's own read-back polls) the one
    // under way shows the instrument afresh; no refusal is told, as nobody
    // asked for this one.
    if (AutoRefresh && !acquisition::AcquisitionRunning()) acquisition::ID_Sweep(RunState == 1);
  }
  ScopeStopped = RunState == 0;
}

void RunSingle() {
  frmKeysight::tmrRefresh.SetEnabled(false);
  SendCommand(":RUN");
  mainwin::ToolbarBusyScope busy;
  auto& bar = frmKeysight::SSActiveToolBars1;
  bar.SetState("ID_Run", 1);
  bar.SetState("ID_Refresh", 0);
  AutoRefresh = false;
  SendCommand(":SINGLE");
  display::DrawScreen(true, true);  // no old trace while the acquisition is armed
  frmKeysight::tmrSingle.SetEnabled(true);
}

void ResetPollState() {
  ScopeStopped = false;
  RunState = 0;
  AutoRefresh = false;
  PollBusy = false;
}

}  // namespace instrument

namespace frmKeysight {

void tmrRefresh_Timer() {
  if (instrument::ScopeView) instrument::PollStatus(instrument::ScopeView);
}

void tmrSingle_Timer() {
  using namespace instrument;
  if (!Connected || !ScopeView || acquisition::AcquireBusy || PollBusy) return;
  PollBusyScope pollBusy;
  // The tick can come inside a routine that holds the tool bar (a yield of
  // the sweep, an open message box): it gets the tool bar back as it was,
  // whatever the fetch below leaves.
  mainwin::ToolbarBusyScope heldAsFound;
  const int16_t run = QueryRunBit();
  SSActiveToolBars1.SetState("ID_Run", run);
  mainwin::ToolbarBusy = false;
  if (run == 0) {
    // The instrument has stopped. The sweep's read-back cannot refresh the
    // run state while this watch holds PollBusy, and with the old state it
    // would send ":RUN" and turn the single acquisition into a running one.
    RunState = 0;
    ScopeStopped = true;
    // Fetch and draw what was acquired; no new digitize. Inside another
    // acquisition (a sweep's split-display spectrum lets ticks in) that one
    // draws the instrument's record, and nobody is told of a refusal.
    if (!acquisition::AcquisitionRunning()) acquisition::ID_Sweep(false);
    mainwin::ToolbarBusy = true;
    SSActiveToolBars1.SetState("ID_Single", 0);
    mainwin::ToolbarBusy = false;
    tmrSingle.SetEnabled(false);
    tmrRefresh.SetEnabled(true);
  }
}

void ConnectTimerHandlers() {
  tmrRefresh.SetOnTick(tmrRefresh_Timer);
  tmrSingle.SetOnTick(tmrSingle_Timer);
}

}  // namespace frmKeysight
