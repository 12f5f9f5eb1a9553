#pragma once
// A link to the simulated oscilloscope for driving the setters, the feature
// commands and the status poll directly: what the instrument received since
// the last look (without the error drain's queries) and which read-backs and
// sweeps it ran.
#include <string>
#include <vector>

#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "support/scopesim_fixture.h"

using Lines = std::vector<std::string>;

class CommandTest : public ScopeSimTest {
 protected:
  void SetUp() override {
    ScopeSimTest::SetUp();
    Connect();
    ASSERT_TRUE(instrument::Connected);
    instrument::NumChannels = 4;
    Sent();
    Taken();
  }
  void TearDown() override {
    if (instrument::Connected) instrument::CloseInstrument();
    sim.reset();
    ScopeSimTest::TearDown();
  }
  // The setters' own lines received since the last look, without
  // ":SYSTem:ERRor?". The read-back and the sweep are real: their traffic
  // (from the read-back's "*IDN?" probe on) is taken out here and shows in
  // Taken() as "ReadScopeState()", or "ID_Sweep(True)" / "ID_Sweep(False)"
  // for a block that also commands (a sweep), by whether it digitized; the
  // feature read-backs' queries show as "ReadDvmState()", "ReadMathState()"
  // and "ReadWgenState()". Look after each setter that sweeps: what follows
  // a sweep's first line counts as the sweep's.
  Lines Sent() {
    Pull();
    Lines out;
    out.swap(own_);
    return out;
  }
  // The read-backs and sweeps seen, in order.
  Lines Taken() {
    Pull();
    Lines out;
    out.swap(calls_);
    return out;
  }
  // Tells the simulator something (its test-only commands), unseen afterwards.
  void Sim(const std::string& line) {
    instrument::SendCommand(line);
    Sent();
  }
  // Adds toggle tools (released) so the code's tool changes can be read;
  // the click events they raise are recorded in `clicks`.
  void AddTools(std::initializer_list<const char*> keys) {
    auto& bar = frmKeysight::SSActiveToolBars1;
    for (const char* k : keys) {
      platform::Tool t;
      t.ID = k;
      t.Kind = platform::ToolKind::Toggle;
      bar.Add(t);
    }
    bar.onToolClick = [this](platform::Tool& t) { clicks.push_back({t.ID, mainwin::ToolbarBusy}); };
  }

 private:
  void Pull() {
    const Lines all = Received();
    std::vector<Lines> blocks;
    for (size_t i = seen_; i < all.size(); ++i) {
      const std::string& l = all[i];
      if (l == ":SYSTem:ERRor?") continue;
      if (l == "*IDN?") blocks.emplace_back();
      if (!blocks.empty()) {
        blocks.back().push_back(l);
        continue;
      }
      // A run of the voltmeter's, math function's or generator's queries is
      // that feature's read-back.
      const char* feature = nullptr;
      bool first = false;  // the query each read-back starts with
      auto ends = [&l](const char* tail) {
        const std::string t(tail);
        return l.size() >= t.size() && l.compare(l.size() - t.size(), t.size(), t) == 0;
      };
      if (l.back() == '?') {
        if (l.rfind(":DVM:", 0) == 0) feature = "ReadDvmState()", first = l == ":DVM:ENABle?";
        if (l.rfind(":FUNC", 0) == 0) feature = "ReadMathState()", first = ends(":DISPlay?");
        if (l.rfind(":WGEN", 0) == 0) feature = "ReadWgenState()", first = ends(":OUTPut?");
      }
      if (!feature) {
        own_.push_back(l);
        lastFeature_ = nullptr;
      } else if (feature != lastFeature_ || first) {
        calls_.push_back(feature);
        lastFeature_ = feature;
      }
    }
    lastFeature_ = nullptr;
    seen_ = all.size();
    auto has = [](const Lines& b, const std::string& prefix) {
      for (const auto& l : b)
        if (l.rfind(prefix, 0) == 0) return true;
      return false;
    };
    for (const auto& b : blocks) {
      bool commands = false;  // a read-back only asks
      for (const auto& l : b) commands = commands || l.find('?') == std::string::npos;
      if (commands)
        calls_.push_back(has(b, ":DIGitize") ? "ID_Sweep(True)" : "ID_Sweep(False)");
      else
        calls_.push_back("ReadScopeState()");
    }
  }
  size_t seen_ = 0;
  Lines own_, calls_;
  const char* lastFeature_ = nullptr;
};
