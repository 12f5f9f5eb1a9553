// The designed tool-bar arrangement: keys, kinds, groups, places and texts.
#include "main_window/toolbar_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using mainwin::LayoutEntries;
using mainwin::LayoutRow;
using mainwin::ToolbarLayout;
using platform::ToolKind;

namespace {

// Joins the keys of one bar or menu in the order LayoutEntries gives them. An entry that starts a
// new section gets "| " in front, and a space follows each key, so ID_Run with a separator becomes
// "| ID_Run " and the expected strings below end in a space.
std::string Keys(const std::string& container) {
  std::string s;
  for (const auto& e : LayoutEntries(container)) s += (e.separatorBefore ? "| " : "") + e.key + " ";
  return s;
}

TEST(ToolbarLayout, HasTwoHundredThreeUniqueKeysOfWhichTwentyEightAreMenus) {
  std::set<std::string> keys, lower;
  std::map<ToolKind, int> kinds;
  for (const auto& r : ToolbarLayout()) {
    keys.insert(r.key);
    lower.insert(platform::LowerAscii(r.key));  // the model's lookup ignores case
    ++kinds[r.kind];
    // rfind with start 0 matches only at the beginning of the key. The two checks tie prefix and
    // kind in both directions: a "mnu_" key must be a menu, and an "ID_" key must not be one.
    bool menu = r.key.rfind("mnu_", 0) == 0;
    EXPECT_TRUE(menu || r.key.rfind("ID_", 0) == 0) << r.key;
    EXPECT_EQ(menu, r.kind == ToolKind::Menu) << r.key;
  }
  EXPECT_EQ(ToolbarLayout().size(), 203u);
  EXPECT_EQ(keys.size(), 203u);
  // Still 203 after lower-casing, so no two keys differ in case alone. Such a pair would pass the
  // check on the exact keys and yet be one key to the lookup.
  EXPECT_EQ(lower.size(), 203u);
  EXPECT_EQ(kinds[ToolKind::Menu], 28);
  EXPECT_EQ(kinds[ToolKind::ToggleDropDown], 4);
  EXPECT_EQ(kinds[ToolKind::Combo], 5);
  EXPECT_EQ(kinds[ToolKind::Label], 2);
}

TEST(ToolbarLayout, EveryPlacementNamesABarOrMenuAndPositionsRunWithoutGaps) {
  // A placement may name a bar or a menu, so both go into one set. The two calls must refer to the
  // same list, because iterators from two separate copies would not form a range.
  std::set<std::string> containers(mainwin::ToolbarBarNames().begin(), mainwin::ToolbarBarNames().end());
  for (const auto& r : ToolbarLayout())
    if (r.kind == ToolKind::Menu) containers.insert(r.key);
  std::map<std::string, std::set<int>> positions;
  std::set<std::string> placedMenus;
  for (const auto& r : ToolbarLayout()) {
    for (const auto& p : r.places) {
      EXPECT_TRUE(containers.count(p.container)) << r.key << " in " << p.container;
      // insert reports false when the position is already taken, which catches two tools claiming
      // one place in the same container.
      EXPECT_TRUE(positions[p.container].insert(p.position).second) << p.container << " " << p.position;
      if (r.kind == ToolKind::Menu) placedMenus.insert(r.key);
    }
  }
  // The positions are distinct, so a lowest of 1 and a highest equal to the count leave no room
  // for a gap. Positions 1, 2 and 4 would fail: three entries, but a highest of 4.
  for (const auto& [c, pos] : positions) {
    EXPECT_EQ(*pos.begin(), 1) << c;
    EXPECT_EQ(*pos.rbegin(), static_cast<int>(pos.size())) << c;
  }
  // Every menu opens from somewhere but the two shown or hidden only by code.
  for (const auto& r : ToolbarLayout()) {
    if (r.kind == ToolKind::Menu && r.key != "mnu_MATHFUNC" && r.key != "mnu_WGENN") {
      EXPECT_TRUE(placedMenus.count(r.key)) << r.key;
    }
  }
  // These tools have a row in the layout, with keys and texts like the others, but an empty list
  // of places.
  for (const char* unplaced : {"ID_TGDIG", "ID_PERSCLR", "mnu_MATHFUNC", "mnu_WGENN"})
    EXPECT_TRUE(LayoutRow(unplaced)->places.empty()) << unplaced;
}

TEST(ToolbarLayout, BarsAndMenusHoldTheirToolsInOrderWithSeparators) {
  // The whole string is compared, so a missing, extra or moved tool fails, and so does a shifted
  // separator. A change to one of these bars or menus in the layout has to be repeated here.
  const std::map<std::string, std::string> expected = {
      {"Menus",
       "mnu_File mnu_Oscilloscope mnu_Channels mnu_Trigger mnu_Channel mnu_HZ mnu_MEAS mnu_WGEN mnu_Math mnu_FFT "
       "mnu_Markers mnu_About "},
      {"Oscilloscope",
       "ID_Remote ID_Refresh | ID_Run ID_Single ID_DIG | ID_Default ID_AutoScale ID_ScreenShoot ID_PRTSCR "},
      {"TimeBase", "ID_TB ID_TBDN ID_TBUP ID_SR "},
      {"mnu_File", "ID_Open ID_Save | ID_SAVIMG | ID_Settings ID_TOP | ID_Exit "},
      {"mnu_Channel", "ID_OFS ID_OFZ | ID_AC ID_DC | ID_CHANLBL ID_CHANINV ID_BW mnu_Scale | ID_PR01 "},
      {"mnu_Trigger",
       "ID_TGZ ID_TGF mnu_TGSM ID_TGNR ID_TGHOZ ID_TGHOL | ID_EDGE ID_TGL mnu_Source mnu_Slope mnu_TC mnu_TJ "},
      {"mnu_Markers", "mnu_CSR | ID_Cursor1 ID_Cursor2 ID_Cursor3 ID_Cursor4 | ID_AutoPeak ID_ClearPeaks "},
  };
  for (const auto& [c, keys] : expected) EXPECT_EQ(Keys(c), keys) << c;
  // The two longest menus are checked by size only. Separators do not add to the count, since they
  // are a flag on the entry that follows them.
  EXPECT_EQ(LayoutEntries("mnu_MEAS").size(), 25u);
  EXPECT_EQ(LayoutEntries("mnu_Oscilloscope").size(), 19u);
}

TEST(ToolbarLayout, OptionGroupsAreExclusiveInTheModel) {
  platform::ToolBar bar;
  // The layout is loaded into a bare model with no window, so the exclusiveness tested below comes
  // from the model itself and not from widgets.
  mainwin::LoadToolbarLayout(bar);
  std::map<std::string, std::vector<std::string>> groups;
  for (const auto& r : ToolbarLayout())
    if (!r.group.empty()) {
      // A group releases its other members when one is pressed, which needs a check state, so only
      // toggles may carry a group name.
      EXPECT_EQ(r.kind, ToolKind::Toggle) << r.key;
      groups[r.group].push_back(r.key);
    }
  EXPECT_EQ(groups.size(), 18u);
  EXPECT_EQ(groups["TriggerSource"].size(), 8u);
  EXPECT_EQ(groups["VScale"].size(), 12u);
  EXPECT_EQ(groups["Measure"].size(), 8u);
  for (const auto& [g, members] : groups) {
    for (const auto& pressed : members) {
      // Each member is pressed in turn while the one before it is still down, then the whole group
      // is read back. For the 8 trigger sources that makes 64 reads, and it shows that a press
      // releases the others whatever the order.
      bar.SetState(pressed, 1);
      for (const auto& m : members) EXPECT_EQ(bar.State(m), m == pressed ? 1 : 0) << g << ": " << pressed;
    }
  }
  // Independent toggles release nothing; push buttons change no check mark.
  bar.SetState("ID_DC", 1);
  bar.SetState("ID_BW", 1);
  EXPECT_EQ(bar.State("ID_DC"), 1);
  bar.SetState("ID_MEASCHAN2", 1);
  bar.Click("ID_MSVTOP");
  EXPECT_EQ(bar.State("ID_MEASCHAN2"), 1);
}

TEST(ToolbarLayout, OnlyTriggerChannelOneAndFiveVoltsStartChecked) {
  std::set<std::string> checked;
  for (const auto& r : ToolbarLayout())
    if (r.state != 0) checked.insert(r.key);
  // At most two of the 18 option groups therefore start with a member pressed. The others show no
  // choice until code or the user sets one.
  EXPECT_EQ(checked, (std::set<std::string>{"ID_TG1", "ID_5000"}));
}

TEST(ToolbarLayout, CombosCarryTheirDesignedLists) {
  using V = std::vector<std::string>;
  // The order of the items matters as much as their text, because the spectrum combos are selected
  // by index: window 6 is "Hanning" and scale 2 is "V RMS".
  EXPECT_EQ(LayoutRow("ID_AVG")->items, (V{"1", "2", "4", "8", "16"}));
  EXPECT_EQ(LayoutRow("ID_Window")->items, (V{"None", "Hamming", "Blackman", "Blanckman-Harris", "Blanckman-Nuttal",
                                              "Flat-Top", "Hanning"}));
  EXPECT_EQ(LayoutRow("ID_Scale")->items, (V{"dbV", "dBm", "V RMS"}));
  // The sizes double from 256, so index i stands for 256 * 2^i: index 3 is 2048 and the last,
  // index 11, is 524288.
  EXPECT_EQ(LayoutRow("ID_Bins")->items, (V{"256", "512", "1024", "2048", "4096", "8192", "16384", "32768", "65536",
                                            "131072", "262144", "524288"}));
  // The time-base list is empty in the layout because SetToolbar fills it at run time.
  EXPECT_TRUE(LayoutRow("ID_TB")->items.empty());
}

TEST(ToolbarLayout, TextsStandExactlyAsDesigned) {
  struct Case {
    const char* key;
    const char* caption;
    const char* tip;
  };
  // Captions and tips are compared character for character, spaces and punctuation included, so a
  // change of wording in the layout must be made here as well.
  const Case cases[] = {
      {"ID_AutoPeak", "AutoPeak", "Serach for Peaks (to the right of the cursor)"},
      {"ID_Save", "Save Data", "Save CVS File"},
      {"ID_CSR3", "CH3", "Curseur Source = CH3"},
      {"ID_TJH", "HF", "trigger Reject HF"},
      {"ID_TGMOD", "MWaveGen Mod", "Trigger Source = WaveGen Mod (FSK/FM)"},
      {"ID_MSVBAS", "Base", "Measure Waveforme Base Value"},
      {"ID_MSVRMSDCF", "DC RMS FS", "Measure DC RMS DC Full Screen"},
      {"ID_WGEN2", "WGEN 2", "WGen # 2"},
      {"ID_DVMM3", "DC RMS", "DVM mode DC RMS"},
      {"ID_PERS01", "100ms", "Persistence Time"},
      {"ID_TMW", "Zoom", "Horizontal Zoom"},
      {"ID_Single", "Single", "Display last shoot"},
      {"ID_PR01", "Probe 1.00:1", "Probe attenuation = 1"},
      {"ID_500", "500mV/", "500mV/"},
      {"ID_TGDIG", "DIG", "Trigger Edge Source = Digital"},
      {"ID_EDGE", "Edge:", "Edge:"},
      {"ID_MEASWMEM1", "Ref 1", "Ref 1"},
      {"ID_Exit", "Exit", "Exit Veltrane"},
      {"mnu_Math", "Math (Osc)", "Math (Osc)"},
      {"mnu_WGEN", "W. Gen", "W. Gen"},
      {"mnu_CSR", "Cursor source", "Cursor source"},
  };
  for (const auto& c : cases) {
    const auto* r = LayoutRow(c.key);
    // ASSERT leaves the test at an unknown key, before the row is dereferenced.
    ASSERT_NE(r, nullptr) << c.key;
    EXPECT_EQ(r->caption, c.caption) << c.key;
    EXPECT_EQ(r->tip, c.tip) << c.key;
  }
  for (const auto& r : ToolbarLayout()) EXPECT_FALSE(r.tip.empty()) << r.key;
}

TEST(ToolbarLayout, OnlyTheThreeRefreshedMenusReportOpening) {
  std::set<std::string> reporting;
  for (const auto& r : ToolbarLayout())
    if (r.clickOnOpen) reporting.insert(r.key);
  // Comparing whole sets catches a menu that lost the flag as well as one that gained it, and the
  // order of the rows does not matter.
  EXPECT_EQ(reporting, (std::set<std::string>{"mnu_Math", "mnu_Oscilloscope", "mnu_WGEN"}));
}

}  // namespace
