#pragma once
// Fixture for the read-back, download and sweep against the simulated
// instrument: the link up, the tool bar's tools present (from the layout),
// and the lines the instrument received since a mark, without the error
// drain's queries.
#include <algorithm>
#include <string>
#include <vector>

#include "support/call_log.h"
#include "main_window/toolbar_layout.h"
#include "main_window/toolbar_setup.h"
#include "platform/settings_store.h"
#include "support/scopesim_fixture.h"

class InstrumentTest : public ScopeSimTest {
 protected:
  using Lines = std::vector<std::string>;

  void SetUp() override {
    ScopeSimTest::SetUp();
    mainwin::LoadToolbarLayout(frmKeysight::SSActiveToolBars1);
    platform::SaveSetting("Veltrane", "Setup", "Channels", "4");
    Connect();
    ASSERT_TRUE(instrument::Connected);
    mainwin::SetToolbar();  // the lists and the volts/div steps
    Mark();
  }

  // Sends set-up lines to the instrument and forgets them.
  void Setup(const Lines& lines) {
    for (const auto& l : lines) instrument::SendCommand(l);
    Mark();
  }
  void Mark() {
    seen_ = sim->Lines().size();
    calllog::ResetCalls();
    frmKeysight::lblScreen.SetCaption("");
  }
  Lines Sent() {
    Lines all = sim->Lines(), out;
    for (size_t i = seen_; i < all.size(); ++i)
      if (all[i] != ":SYSTem:ERRor?") out.push_back(all[i]);
    seen_ = all.size();
    return out;
  }
  // The lines expected, less those of operations that are still stand-ins: a
  // stand-in only records its call (SetTriggerSweep(1) for ":TRIGger:SWEep
  // AUTO", SetDvmEnable for ":DVM:ENABle", the status poll for its three
  // register queries).
  static Lines Expect(Lines lines) {
    const auto& calls = calllog::Calls();
    auto called = [&](const std::string& c) { return std::find(calls.begin(), calls.end(), c) != calls.end(); };
    struct Standin {
      const char* call;
      std::vector<std::string> lines;
    };
    const Standin standins[] = {{"SetTriggerSweep(1)", {":TRIGger:SWEep AUTO"}},
                                {"SetDvmEnable(0,False)", {":DVM:ENABle 0"}},
                                {"SetDvmEnable(1,False)", {":DVM:ENABle 1"}},
                                {"PollStatus(True)", {":AER?", "*ESR?", ":OPERegister:CONDition?"}}};
    for (const auto& s : standins)
      if (called(s.call))
        for (const auto& l : s.lines) lines.erase(std::remove(lines.begin(), lines.end(), l), lines.end());
    return lines;
  }
  std::string Status() const { return frmKeysight::lblScreen.Caption(); }

 private:
  size_t seen_ = 0;
};
