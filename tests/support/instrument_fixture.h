#pragma once
// Fixture for the read-back, download and sweep against the simulated
// instrument: the link up, the tool bar's tools present (from the layout),
// and the lines the instrument received since a mark, without the error
// drain's queries.
#include <string>
#include <vector>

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
    Connect(SimFlags());
    ASSERT_TRUE(instrument::Connected);
    mainwin::SetToolbar();  // the lists and the volts/div steps
    Mark();
  }

  // The simulator's flags (field troubles) for this fixture.
  virtual std::vector<std::string> SimFlags() const { return {}; }

  // Sends set-up lines to the instrument and forgets them.
  void Setup(const Lines& lines) {
    for (const auto& l : lines) instrument::SendCommand(l);
    Mark();
  }
  void Mark() {
    seen_ = sim->Lines().size();
    frmKeysight::lblScreen.SetCaption("");
  }
  Lines Sent() {
    Lines all = sim->Lines(), out;
    for (size_t i = seen_; i < all.size(); ++i)
      if (all[i] != ":SYSTem:ERRor?") out.push_back(all[i]);
    seen_ = all.size();
    return out;
  }
  std::string Status() const { return frmKeysight::lblScreen.Caption(); }

 private:
  size_t seen_ = 0;
};
