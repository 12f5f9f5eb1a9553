// Adapting the tool bar to family, channel count and options; the time-base
// labels and their selection from a read-back value.
#include "main_window/toolbar_setup.h"

#include <gtest/gtest.h>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_settings.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/toolbar_state.h"
#include "support/main_window_fixture.h"

using frmKeysight::SSActiveToolBars1;

namespace {

class SetToolbarTest : public MainWindowTest {
 protected:
  // Reads the flag in the tool-bar model, not the widget; the tests use Action or Menu where the
  // widget must agree too. The key has to exist, as the result of Find is dereferenced directly.
  bool Visible(const char* key) const { return SSActiveToolBars1.Find(key)->Visible; }
  // Writes to the stored settings that SetToolbar reads, so a value takes effect only at the next
  // SetToolbar call.
  void Setting(const char* key, const char* value) { platform::SaveSetting("Veltrane", "Setup", key, value); }
};

// The tools that depend on the channel count alone. ID_DVMCH3 and ID_DVMCH4 are left out because
// they need the voltmeter option as well, and the tests check them separately.
const char* const kChannel34Tools[] = {"ID_CH3",  "ID_CH4",  "ID_CSR3",      "ID_CSR4",      "ID_FFT3",
                                       "ID_FFT4", "ID_TG3",  "ID_TG4",       "ID_MEASCHAN3", "ID_MEASCHAN4"};

TEST_F(SetToolbarTest, DisconnectedShowsFourChannelsWhateverTheSettingsSay) {
  Setting("Channels", "2");
  // With the option on, the voltmeter's channel 3 tool depends only on the channel count, so it
  // can show that four channels are in force.
  instrument::DvmOption = true;
  mainwin::SetToolbar();
  EXPECT_EQ(instrument::NumChannels, 4);
  for (const char* k : kChannel34Tools) EXPECT_TRUE(Visible(k)) << k;
  EXPECT_TRUE(Visible("ID_DVMCH3"));
  EXPECT_TRUE(Action("ID_CH3")->isVisible());
}

TEST_F(SetToolbarTest, ATwoChannelInstrumentHidesTheChannelThreeAndFourTools) {
  instrument::Connected = true;  // "Channels" missing: two channels
  instrument::DvmOption = true;
  mainwin::SetToolbar();
  EXPECT_EQ(instrument::NumChannels, 2);
  for (const char* k : kChannel34Tools) EXPECT_FALSE(Visible(k)) << k;
  EXPECT_FALSE(Visible("ID_DVMCH3"));
  EXPECT_FALSE(Visible("ID_DVMCH4"));
  EXPECT_TRUE(Visible("ID_DVMCH2"));
  EXPECT_FALSE(Action("ID_TG4")->isVisible());  // on the widgets too
  EXPECT_FALSE(Action("ID_CSR3")->isVisible());

  // The same bar goes from two channels to four, which proves that SetToolbar shows tools again
  // and does not merely hide them.
  Setting("Channels", "4");
  mainwin::SetToolbar();
  for (const char* k : kChannel34Tools) EXPECT_TRUE(Visible(k)) << k;
  EXPECT_TRUE(Action("ID_TG4")->isVisible());
}

TEST_F(SetToolbarTest, TheOptionsShowTheVoltmeterAndGeneratorTools) {
  const char* dvmTools[] = {"ID_DVM",   "ID_DVMCH1", "ID_DVMCH2", "ID_DVMCH3", "ID_DVMCH4", "mnu_DVM",
                            "ID_ADVM",  "mnu_DVMM",  "ID_DVMM1",  "ID_DVMM2",  "ID_DVMM3",  "ID_DVMM4"};
  // Disconnected means four channels, so ID_DVMCH3 and ID_DVMCH4 can only be hidden by the missing
  // option here.
  mainwin::SetToolbar();  // both options off, four channels
  for (const char* k : dvmTools) EXPECT_FALSE(Visible(k)) << k;
  EXPECT_FALSE(Visible("ID_WG"));
  EXPECT_FALSE(Menu("mnu_DVM")->menuAction()->isVisible());
  EXPECT_TRUE(Visible("mnu_WGEN"));
  EXPECT_TRUE(Visible("mnu_Math"));

  instrument::DvmOption = instrument::WgenOption = true;
  mainwin::SetToolbar();
  for (const char* k : dvmTools) EXPECT_TRUE(Visible(k)) << k;
  EXPECT_TRUE(Visible("ID_WG"));
  EXPECT_FALSE(Visible("mnu_Channel"));  // only ever the pop-up
}

TEST_F(SetToolbarTest, TheFamilySetsThePrefixesAndItsSixTools) {
  // Counts the visible ones among the six family tools. The tests expect 0 or 6, so a tool that
  // fails to follow the others shows up as a number in between.
  auto shown = [this] {
    int n = 0;
    for (const char* k : {"mnu_MATHFUNC", "mnu_WGENN", "ID_WGEN1", "ID_WGEN2", "ID_MATHFUNC1", "ID_MATHFUNC2"})
      n += Visible(k) ? 1 : 0;
    return n;
  };
  // Leaves values that no SetToolbar call below would write itself, so the checks can tell a
  // prefix that was set again from one that was left alone.
  auto secondChosen = [] {  // what the tools "ID_MATHFUNC2" and "ID_WGEN2" leave
    instrument::MathPrefix = ":FUNC2";
    instrument::Wgen.Prefix = ":WGEN2";
  };
  mainwin::SetToolbar();  // no "DSO" setting: family 0
  EXPECT_EQ(instrument::ScopeModel, 0);
  EXPECT_EQ(instrument::MathPrefix, ":FUNC");
  EXPECT_EQ(shown(), 0);

  Setting("DSO", "1");
  secondChosen();
  mainwin::SetToolbar();
  EXPECT_EQ(instrument::MathPrefix, ":FUNC1");
  EXPECT_EQ(instrument::Wgen.Prefix, ":WGEN1");
  EXPECT_EQ(shown(), 6);
  EXPECT_TRUE(Action("ID_WGEN2")->isVisible());

  // The order of the steps matters: the six tools are still visible from family 1, so a count of 6
  // shows that family -1 left them untouched.
  Setting("DSO", "-1");  // no family chosen: everything stays as it is
  secondChosen();
  mainwin::SetToolbar();
  EXPECT_EQ(instrument::ScopeModel, -1);
  EXPECT_EQ(instrument::MathPrefix, ":FUNC2");
  EXPECT_EQ(instrument::Wgen.Prefix, ":WGEN2");
  EXPECT_EQ(shown(), 6);

  // Starts from the second prefixes and the visible tools that family -1 kept, so this step has to
  // reset the prefixes and hide all six tools.
  Setting("DSO", "0");
  mainwin::SetToolbar();
  EXPECT_EQ(instrument::MathPrefix, ":FUNC");
  EXPECT_EQ(instrument::Wgen.Prefix, ":WGEN");
  EXPECT_EQ(shown(), 0);
  EXPECT_FALSE(Action("ID_MATHFUNC1")->isVisible());
}

TEST_F(SetToolbarTest, StoredFamilyAndChannelsOutsideTheirRangeReadAsTheDefault) {
  // Only 2 or 4 channels and the families -1, 0 and 1 mean something; any
  // other stored text reads as the default ("2" channels, family "0").
  struct Case {
    // Numbers are rounded before the range check: "4.4" gives 4 channels and ".6" gives family 1,
    // where cutting off the fraction would give 0. "1e9" does not fit in 16 bits and reads as the
    // default, as does text that is no number.
    const char* channels;
    const char* dso;
    int16_t numChannels;
    int16_t model;
  } cases[] = {
      {"4", "1", 4, 1},   {"2", "-1", 2, -1}, {"3", "2", 2, 0},    {"9", "7", 2, 0},
      {"-4", "-2", 2, 0}, {"4.4", ".6", 4, 1}, {"abc", "x1", 2, 0}, {"1e9", "1e9", 2, 0},
  };
  for (const auto& c : cases) {
    Setting("Channels", c.channels);
    Setting("DSO", c.dso);
    // Without a connection the count would be 4 whatever is stored, and the "Channels" column
    // would go untested.
    instrument::Connected = true;
    mainwin::SetToolbar();
    EXPECT_EQ(instrument::NumChannels, c.numChannels) << c.channels;
    EXPECT_EQ(instrument::ScopeModel, c.model) << c.dso;
    EXPECT_EQ(Visible("ID_CH4"), c.numChannels == 4) << c.channels;
    EXPECT_EQ(Visible("ID_CH3"), c.numChannels == 4) << c.channels;
  }
}

TEST_F(SetToolbarTest, RefillsTheTimeBaseComboAndSelectsTheSpectrumCombos) {
  acquisition::FftExponent = 3;
  acquisition::FftScale = 2;
  acquisition::FftWindow = 6;
  // A stray item and two calls in a row prove that the combo is emptied before it is filled: the
  // count stays 35, not 36 or 70.
  SSActiveToolBars1.AddItem("ID_TB", "junk");
  mainwin::SetToolbar();
  mainwin::SetToolbar();
  const auto* tb = SSActiveToolBars1.Find("ID_TB");
  ASSERT_EQ(tb->ComboItems.size(), 35u);
  // Refilling leaves no time base selected until SetComboTimeBase picks one.
  EXPECT_EQ(tb->ListIndex, -1);
  EXPECT_EQ(Combo("ID_TB")->count(), 35);
  EXPECT_EQ(Combo("ID_TB")->itemText(11), QString::fromUtf8("1.00µS/"));
  // Exponent 3 is used as the list index: 256, 512, 1024, 2048.
  EXPECT_EQ(Combo("ID_Bins")->currentText(), "2048");
  EXPECT_EQ(Combo("ID_Scale")->currentText(), "V RMS");
  EXPECT_EQ(Combo("ID_Window")->currentText(), "Hanning");
  EXPECT_EQ(mainwin::VScaleTable[0], 5000);
  EXPECT_EQ(mainwin::VScaleTable[11], 1);
  EXPECT_TRUE(mainwin::TimeBaseLabel[35].empty());
}

TEST_F(SetToolbarTest, EveryToolShowsItsDescriptionAsToolTip) {
  // The old tip must be replaced, so SetToolbar writes the tips anew rather than filling in
  // missing ones.
  SSActiveToolBars1.SetToolTip("ID_Run", "stale");
  mainwin::SetToolbar();
  EXPECT_EQ(Action("ID_Run")->toolTip(), "Run/Stop control");
  EXPECT_EQ(Combo("ID_AVG")->toolTip(), "FFT Averaging");
}

// The labels and the time per division each stands for.
struct Label {
  const char* text;
  double seconds;
};
// The place in this array is also the index expected in the combo, so the order must match the
// table SetToolbar fills. The steps run 1-2-5 from 200 ps to 50 s.
const Label kLabels[35] = {
    {"200.0pS/", 2e-10}, {"500.0pS/", 5e-10}, {"1.00nS/", 1e-9},   {"2.00nS/", 2e-9},   {"5.00nS/", 5e-9},
    {"10.00nS/", 1e-8},  {"20.0nS/", 2e-8},   {"50.0nS/", 5e-8},   {"100.0nS/", 1e-7},  {"200.0nS/", 2e-7},
    {"500.0nS/", 5e-7},  {"1.00µS/", 1e-6},   {"2.00µS/", 2e-6},   {"5.00µS/", 5e-6},   {"10.0µS/", 1e-5},
    {"20.0µS/", 2e-5},   {"50.0µS/", 5e-5},   {"100.0µS/", 1e-4},  {"200.0µS/", 2e-4},  {"500.0µS/", 5e-4},
    {"1.00mS/", 1e-3},   {"2.00mS/", 2e-3},   {"5.00mS/", 5e-3},   {"10.0mS/", 1e-2},   {"20.0mS/", 2e-2},
    {"50.0mS/", 5e-2},   {"100.0mS/", 0.1},   {"200.0mS/", 0.2},   {"500.0mS/", 0.5},   {"1.00S/", 1},
    {"2.00S/", 2},       {"5.00S/", 5},       {"10.0S/", 10},      {"20.0S/", 20},      {"50.0S/", 50}};

TEST_F(SetToolbarTest, EveryReadBackStepSelectsItsOwnLabelExactly) {
  mainwin::SetToolbar();
  // Offline, SetComboTimeBase changes nothing, so the link must count as open before the loop.
  instrument::Connected = true;
  mainwin::ToolbarBusyScope busy;  // as the read-back selects: no time-base command goes out
  for (int i = 0; i < 35; ++i) {
    EXPECT_EQ(mainwin::TimeBaseLabel[static_cast<size_t>(i)], kLabels[i].text);
    // Compared exactly, without a tolerance, because the selection matches exactly too: a result
    // one rounding step away from the literal would find no label.
    EXPECT_EQ(mainwin::TimeBaseSeconds(kLabels[i].text), kLabels[i].seconds) << kLabels[i].text;
    mainwin::SetComboTimeBase(kLabels[i].seconds);
    // Checks the index in the model and then the text in the widget, so the two cannot drift apart
    // unnoticed.
    EXPECT_EQ(SSActiveToolBars1.Find("ID_TB")->ListIndex, i) << kLabels[i].text;
    EXPECT_EQ(Combo("ID_TB")->currentText(), QString::fromUtf8(kLabels[i].text));
  }
}

TEST_F(SetToolbarTest, ValuesWithoutALabelZeroOrOfflineLeaveTheSelection) {
  mainwin::SetToolbar();
  instrument::Connected = true;
  mainwin::ToolbarBusyScope busy;  // as the read-back selects: no time-base command goes out
  mainwin::SetComboTimeBase(2e-7);
  // 200 ns is the tenth label. This known selection is what the calls below must leave in place,
  // rather than clearing it to -1.
  ASSERT_EQ(SSActiveToolBars1.Find("ID_TB")->ListIndex, 9);
  // 3e-7 lies between two steps, 2e-7 * (1 + 1e-15) misses the label by a few rounding steps, and
  // -2e-7 has the right size but the wrong sign. None of them may count as a match.
  for (double v : {0.0, 3e-7, 2e-7 * (1 + 1e-15), -2e-7}) {
    mainwin::SetComboTimeBase(v);
    EXPECT_EQ(SSActiveToolBars1.Find("ID_TB")->ListIndex, 9) << v;
  }
  instrument::Connected = false;
  // 5e-7 has a label of its own at index 10, so only the closed link can explain why the selection
  // stays at 9.
  mainwin::SetComboTimeBase(5e-7);
  EXPECT_EQ(SSActiveToolBars1.Find("ID_TB")->ListIndex, 9);
}

}  // namespace
