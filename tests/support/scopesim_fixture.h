#pragma once
// Test fixture for everything that talks to the simulated oscilloscope over
// the real socket path: starts scopesim with chosen fault flags and opens the
// link to it. Built-in transports only (no vendor library is searched).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "instrument/link.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_state.h"
#include "platform/visa/visa.h"
#include "support/reset.h"
#include "support/scopesim_process.h"

class ScopeSimTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    platform::visa::SetLibraryCandidates({});
  }

  // Starts scopesim (flags as on its command line) on the transport and
  // opens the link.
  void Connect(const std::vector<std::string>& flags = {}) {
    sim = std::make_unique<ScopeSimProcess>(WithTransport(transport, flags));
    platform::visa::SetPortMapperPort(static_cast<uint16_t>(sim->Port()));
    instrument::VisaAddress = sim->Address();
    instrument::OpenInstrument();
  }

  std::vector<std::string> Received() const { return sim->Lines(); }

  // The link and channel tools, pressed; every click event they raise is
  // recorded with whether ToolbarBusy was held.
  void AddLinkTools() {
    auto& bar = frmKeysight::SSActiveToolBars1;
    for (const char* key : {"ID_Remote", "ID_CH1", "ID_CH2", "ID_CH3", "ID_CH4"}) {
      platform::Tool t;
      t.ID = key;
      t.Kind = platform::ToolKind::Toggle;
      t.State = 1;
      bar.Add(t);
    }
    bar.onToolClick = [this](platform::Tool& t) { clicks.push_back({t.ID, mainwin::ToolbarBusy}); };
  }
  // The transform-length list (256 .. 524288 points) a spectrum sets.
  static void AddBinsTool() {
    platform::Tool bins;
    bins.ID = "ID_Bins";
    bins.Kind = platform::ToolKind::Combo;
    for (int i = 0; i < 12; ++i) bins.ComboItems.push_back(std::to_string(256 << i));
    frmKeysight::SSActiveToolBars1.Add(bins);
  }
  int32_t ToolState(const std::string& key) const { return frmKeysight::SSActiveToolBars1.State(key); }

  struct Click {
    std::string key;
    bool busy;
  };
  std::vector<Click> clicks;

  std::unique_ptr<ScopeSimProcess> sim;
  SimTransport transport = SimTransport::Socket;
};

// The same tests over every transport scopesim answers on.
class LinkTest : public ScopeSimTest, public ::testing::WithParamInterface<SimTransport> {
 protected:
  void SetUp() override {
    ScopeSimTest::SetUp();
    transport = GetParam();
  }
};

inline std::string TransportTestName(const ::testing::TestParamInfo<SimTransport>& info) {
  return TransportName(info.param);
}
