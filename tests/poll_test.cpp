// The status poll and the single-acquisition watch against the simulated
// instrument's registers, and the splitting of register values into bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "acquisition/sample_store.h"
#include "display/surfaces.h"
#include "instrument/poll.h"
#include "main_window/toolbar_state.h"
#include "support/command_fixture.h"

using namespace instrument;

namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00;
const Lines kPollLines = {":AER?", "*ESR?", ":OPERegister:CONDition?"};

class PollTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ScopeView = true;
    AddTools({"ID_Run", "ID_Single", "ID_Refresh"});
    frmKeysight::ConnectTimerHandlers();
  }
};

TEST(SplitBits, GivesEachBitItsElement) {
  struct Case {
    int16_t n;
    double value;
    std::array<int16_t, 16> bits;  // elements 0..15
  } cases[] = {
      {8, 64, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {8, 255, {0, 1, 1, 1, 1, 1, 1, 1, 1}},
      {8, 320, {0, 0, 0, 0, 0, 0, 0, 1, 2}},  // 256 + 64: the top element keeps the quotient
      {15, 8, {0, 0, 0, 0, 1}},
      {15, 9, {0, 1, 0, 0, 1}},
      {15, 40968, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},  // 2*16384 + 8192 + 8
      {8, 0, {}},
      {8, -1, {0, -1}},  // negative: no element is 1
      {8, -64, {0, 0, 0, 0, 0, 0, 0, -1}},
      {8, 63.6, {0, 0, 0, 0, 0, 0, 0, 1}},  // converted to the nearest whole number
  };
  for (const auto& c : cases) {
    std::array<int16_t, 16> bits{};
    bits[0] = 0;
    SplitBits(c.n, c.value, bits);
    EXPECT_EQ(bits, c.bits) << c.n << " " << c.value;
  }
  std::array<int16_t, 9> esr{};
  SplitByteBits(68, esr);
  EXPECT_EQ(esr, (std::array<int16_t, 9>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
}

TEST(SplitBits, ValuesBeyondThirtyTwoBitsConvertWithoutFailing) {
  // Past the integer range the lower elements still hold the value's bits
  // and the top element its quotient, held to 16 bits.
  std::array<int16_t, 9> esr{};
  SplitByteBits(4294967296.0 + 64, esr);
  EXPECT_EQ(esr[7], 1);
  EXPECT_EQ(esr[8], std::numeric_limits<int16_t>::max());
  std::array<int16_t, 16> oper{};
  SplitBits(15, 1099511627776.0 + 8, oper);  // 2^40 + 8
  EXPECT_EQ(oper[4], 1);
  for (double v : {1e30, -1e30, 3.4e38, std::numeric_limits<double>::infinity(), std::nan("")}) {
    std::array<int16_t, 16> b{};
    SplitBits(15, v, b);  // no failure, no undefined conversion
    EXPECT_EQ(b[0], 0) << v;
    if (!std::isfinite(v)) {
      EXPECT_EQ(b, (std::array<int16_t, 16>{})) << v;
    }
  }
  std::array<int16_t, 4> small{};
  SplitBits(15, 7, small);  // more bits than elements: cut to fit
  EXPECT_EQ(small, (std::array<int16_t, 4>{0, 1, 1, 1}));
}

TEST(SplitBits, HoldsForEveryWidth) {
  // Each element is 0 or 1 and the elements add up to the value again; the
  // top one keeps what is above it (truncated toward zero, held to 16 bits).
  const double big = 1099511627776.0 + 8;  // 2^40 + 8
  std::vector<int> widths;
  for (int n = 1; n <= 70; ++n) widths.push_back(n);
  for (int n : {1023, 1024, 1025, 1100, 32767}) widths.push_back(n);
  for (int n : widths) {
    std::vector<int16_t> bits(static_cast<size_t>(n) + 1, 7);
    SplitBits(static_cast<int16_t>(n), big, bits.data(), bits.size());
    EXPECT_EQ(bits[0], 7) << n;
    for (int k = 1; k < n; ++k) EXPECT_EQ(bits[k], k == 4 || k == 41 ? 1 : 0) << n << " " << k;
    const uint64_t top = n - 1 < 64 ? (1099511627784ull >> (n - 1)) : 0;
    EXPECT_EQ(bits[n], static_cast<int16_t>(std::min<uint64_t>(top, 32767))) << n;

    // -2^31, the lowest 32-bit register value.
    std::fill(bits.begin(), bits.end(), 0);
    SplitBits(static_cast<int16_t>(n), -2147483648.0, bits.data(), bits.size());
    const int at = std::min(n, 32);
    const int16_t expected = n >= 32 ? -1 : static_cast<int16_t>(std::max<int64_t>(-(int64_t{1} << (32 - n)), -32768));
    for (int k = 1; k <= n; ++k) EXPECT_EQ(bits[k], k == at ? expected : 0) << n << " " << k;
  }
  // A value as large as the register can be written, at the widest width.
  std::vector<int16_t> bits(32768);
  SplitBits(32767, 1e300, bits.data(), bits.size());
  double sum = 0;
  for (size_t k = 1; k < bits.size(); ++k) {
    ASSERT_TRUE(bits[k] == 0 || bits[k] == 1) << k;
    if (bits[k]) sum += std::ldexp(1.0, static_cast<int>(k) - 1);
  }
  EXPECT_EQ(sum, 1e300);
}

TEST_F(PollTest, TheRunBitSetsTheRunToolAndTheStateFlags) {
  PollStatus(true);
  EXPECT_EQ(Sent(), kPollLines);
  EXPECT_EQ(ToolState("ID_Run"), 1);
  EXPECT_EQ(RunState, 1);
  EXPECT_FALSE(ScopeStopped);
  Sim(":STOP");
  PollStatus(true);
  EXPECT_EQ(Sent(), kPollLines);
  EXPECT_EQ(ToolState("ID_Run"), 0);
  EXPECT_EQ(RunState, 0);
  EXPECT_TRUE(ScopeStopped);
  EXPECT_EQ(Taken(), Lines{});  // no front-panel key: no sweep
  EXPECT_FALSE(PollBusy);
  for (const auto& c : clicks) EXPECT_TRUE(c.busy) << c.key;
}

TEST_F(PollTest, AFrontPanelKeyTurnsTheLampRedAndWithAutoRefreshSweeps) {
  AutoRefresh = true;
  Sim(":SIMulator:ESR +64");
  std::vector<uint32_t> lampAtSweep;
  ui.onYield = [&] { lampAtSweep.push_back(frmKeysight::shaActivity.FillColor()); };
  PollStatus(true);
  ui.onYield = nullptr;
  ASSERT_FALSE(lampAtSweep.empty());
  EXPECT_EQ(lampAtSweep.front(), kRed);  // red until the sweep turns it green again
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), kGreen);
  EXPECT_EQ(Taken(), Lines{"ID_Sweep(True)"});  // running: digitize
  // The read cleared the register: the next poll sees nothing new.
  frmKeysight::shaActivity.SetFillColor(kGreen);
  PollStatus(true);
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), kGreen);
  EXPECT_EQ(Taken(), Lines{});
  // Stopped: re-read and redraw only.
  Sim(":STOP");
  PollStatus(true);
  Sim(":SIMulator:KEY");
  PollStatus(true);
  EXPECT_EQ(Taken(), Lines{"ID_Sweep(False)"});
  // Without "Auto" the lamp only.
  AutoRefresh = false;
  frmKeysight::shaActivity.SetFillColor(kGreen);
  Sim(":SIMulator:KEY");
  PollStatus(true);
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), kRed);
  EXPECT_EQ(Taken(), Lines{});
}

TEST_F(PollTest, RegisterAnswersBeyondTheirWidthStillShowTheUserRequest) {
  struct Case {
    const char* esr;
    bool seen;
  } cases[] = {
      {"+320", true},         {"+256", false},       {"4294967360", true},  // 2^32 + 64
      {"1E+30", false},       {"-64", false},        {"", false},
      {"garbage", false},     {"+64.4", true},       {"9.9E+37", false},
  };
  for (const auto& c : cases) {
    frmKeysight::shaActivity.SetFillColor(kGreen);
    Sim(std::string(":SIMulator:ESR ") + c.esr);
    PollStatus(true);
    EXPECT_EQ(frmKeysight::shaActivity.FillColor() == kRed, c.seen) << c.esr;
    EXPECT_TRUE(Connected) << c.esr;
  }
}

TEST_F(PollTest, APollInsideTheReadBacksBracketLeavesTheToolBarHeld) {
  mainwin::ToolbarBusy = true;
  PollStatus(true);
  EXPECT_TRUE(mainwin::ToolbarBusy);
  mainwin::ToolbarBusy = false;
  PollStatus(true);
  EXPECT_FALSE(mainwin::ToolbarBusy);
}

TEST_F(PollTest, NothingIsAskedWhenThePollMustNotRun) {
  PollStatus(false);
  VisaTimedOut = true;
  PollStatus(true);
  VisaTimedOut = false;
  acquisition::AcquireBusy = true;
  PollStatus(true);
  frmKeysight::tmrSingle_Timer();
  acquisition::AcquireBusy = false;
  PollBusy = true;
  PollStatus(true);
  frmKeysight::tmrSingle_Timer();
  PollBusy = false;
  // The spectrum view: neither timer asks the instrument anything.
  ScopeView = false;
  frmKeysight::tmrRefresh.Tick();
  frmKeysight::tmrSingle.Tick();
  EXPECT_EQ(Sent(), Lines{});
  ScopeView = true;
  frmKeysight::tmrRefresh.Tick();
  EXPECT_EQ(Sent(), kPollLines);
  CloseInstrument();
  PollStatus(true);
  frmKeysight::tmrSingle_Timer();
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(PollTest, ASingleAcquisitionRunsToItsEndAndHandsBackToThePoll) {
  Sim(":SIMulator:SINGle 600000");  // the trigger comes when the test says so
  PollStatus(true);  // the poll saw the instrument running
  ASSERT_EQ(RunState, 1);
  Sent();
  frmKeysight::SSActiveToolBars1.SetState("ID_Refresh", 1);
  AutoRefresh = true;
  frmKeysight::picScreen.SetRecording(true);
  frmKeysight::picScreen.ClearCalls();
  ASSERT_TRUE(frmKeysight::tmrRefresh.Enabled());

  RunSingle();
  EXPECT_EQ(Sent(), (Lines{":RUN", ":SINGLE"}));
  EXPECT_FALSE(frmKeysight::tmrRefresh.Enabled());
  EXPECT_TRUE(frmKeysight::tmrSingle.Enabled());
  EXPECT_EQ(ToolState("ID_Run"), 1);
  EXPECT_EQ(ToolState("ID_Refresh"), 0);
  EXPECT_FALSE(AutoRefresh);
  EXPECT_FALSE(mainwin::ToolbarBusy);
  const auto& drawn = frmKeysight::picScreen.Calls();
  EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                          [](const auto& c) { return c.kind == platform::PictureCall::Kind::Clear; }));
  frmKeysight::SSActiveToolBars1.SetState("ID_Single", 1);  // as the user's press left it
  Taken();

  frmKeysight::tmrSingle.Tick();  // still acquiring
  EXPECT_EQ(Sent(), Lines{":OPERegister:CONDition?"});
  EXPECT_EQ(Taken(), Lines{});
  EXPECT_TRUE(frmKeysight::tmrSingle.Enabled());
  EXPECT_EQ(ToolState("ID_Single"), 1);

  Sim(":SIMulator:TRIGger");
  // The tick may come while a routine holds the tool bar: it keeps holding it.
  mainwin::ToolbarBusy = true;
  frmKeysight::tmrSingle.Tick();
  EXPECT_TRUE(mainwin::ToolbarBusy);
  mainwin::ToolbarBusy = false;
  EXPECT_EQ(Sent(), Lines{":OPERegister:CONDition?"});
  // Fetch and draw, no new digitize, and the instrument is not run again.
  const Lines all = Received();
  const auto single = std::find(all.rbegin(), all.rend(), ":SINGLE");
  EXPECT_TRUE(std::find(all.rbegin(), single, ":RUN") == single) << "the single acquisition was restarted";
  EXPECT_EQ(Taken(), Lines{"ID_Sweep(False)"});
  EXPECT_EQ(ToolState("ID_Run"), 0);
  EXPECT_EQ(ToolState("ID_Single"), 0);
  EXPECT_FALSE(frmKeysight::tmrSingle.Enabled());
  EXPECT_TRUE(frmKeysight::tmrRefresh.Enabled());
  EXPECT_FALSE(PollBusy);
  // The watch set only the tool; the next poll sets the flags.
  frmKeysight::tmrRefresh.Tick();
  EXPECT_EQ(Sent(), kPollLines);
  EXPECT_TRUE(ScopeStopped);
}

TEST_F(PollTest, AnArmedSingleStaysArmedAcrossAReconnection) {
  Sim(":SIMulator:SINGle 600000");
  RunSingle();
  CloseInstrument();
  EXPECT_TRUE(frmKeysight::tmrSingle.Enabled());
  frmKeysight::tmrSingle.Tick();  // offline: nothing
  OpenInstrument();
  Sent();
  Sim(":SIMulator:TRIGger");
  frmKeysight::tmrSingle.Tick();
  EXPECT_FALSE(frmKeysight::tmrSingle.Enabled());
  EXPECT_EQ(Taken(), Lines{"ID_Sweep(False)"});
}

}  // namespace
