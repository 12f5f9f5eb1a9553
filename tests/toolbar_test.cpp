#include "platform/toolbar.h"

#include <gtest/gtest.h>

using platform::Tool;
using platform::ToolBar;
using platform::ToolKind;

namespace {
Tool Make(const char* id, ToolKind kind, const char* group = "") {
  Tool t;
  t.ID = id;
  t.Kind = kind;
  t.Group = group;
  return t;
}
}  // namespace

TEST(ToolBar, LookupIgnoresCaseAndUnknownKeysAreHarmless) {
  ToolBar bar;
  bar.Add(Make("ID_Run", ToolKind::Toggle));
  ASSERT_NE(bar.Find("ID_RUN"), nullptr);
  EXPECT_EQ(bar.Find("id_run")->ID, "ID_Run");
  EXPECT_EQ(bar.Find("ID_Nope"), nullptr);
  bar.SetState("ID_Nope", 1);
  EXPECT_EQ(bar.State("ID_Nope"), 0);
}

TEST(ToolBar, ToggleChangesStateBeforeTheClickEvent) {
  ToolBar bar;
  bar.Add(Make("ID_CH1", ToolKind::ToggleDropDown));
  int seen = -1;
  bar.onToolClick = [&](Tool& t) { seen = t.State; };
  bar.Click("ID_CH1");
  EXPECT_EQ(seen, 1);
  bar.Click("ID_CH1");
  EXPECT_EQ(seen, 0);
}

TEST(ToolBar, CodeStateChangesRaiseClicksAndGroupsAreExclusive) {
  ToolBar bar;
  bar.Add(Make("ID_TG1", ToolKind::Toggle, "trig"));
  bar.Add(Make("ID_TG2", ToolKind::Toggle, "trig"));
  std::vector<std::string> clicks;
  bar.onToolClick = [&](Tool& t) { clicks.push_back(t.ID); };
  bar.SetState("ID_TG1", 1);
  bar.SetState("ID_TG2", 1);
  EXPECT_EQ(bar.State("ID_TG1"), 0);
  EXPECT_EQ(bar.State("ID_TG2"), 1);
  bar.SetState("ID_TG2", 1);  // no change, no event
  EXPECT_EQ(clicks, (std::vector<std::string>{"ID_TG1", "ID_TG2"}));
  bar.Click("ID_TG2");  // a pressed group member stays pressed
  EXPECT_EQ(bar.State("ID_TG2"), 1);
}

TEST(ToolBar, ComboSelectionRaisesCtlClickAndDropDownPassesPosition) {
  ToolBar bar;
  Tool c = Make("ID_AVG", ToolKind::Combo);
  c.ComboItems = {"1", "2", "4"};
  bar.Add(c);
  bar.Add(Make("ID_CH2", ToolKind::ToggleDropDown));
  std::string text;
  bar.onCtlClick = [&](Tool& t) { text = t.Text(); };
  bar.SetListIndex("ID_AVG", 2);
  EXPECT_EQ(text, "4");
  bar.SetListIndex("ID_AVG", 7);  // out of range: ignored
  EXPECT_EQ(bar.Find("ID_AVG")->ListIndex, 2);
  int gx = 0, gy = 0;
  bar.onToolDropDown = [&](Tool&, int x, int y) { gx = x, gy = y; };
  bar.DropDown("ID_CH2", 10, 20);
  EXPECT_EQ(gx, 10);
  EXPECT_EQ(gy, 20);
}

// Each event tells whether the user raised it; code setting a tool inside a
// user's click raises a code event, and the user's origin holds again after.
TEST(ToolBar, EventsTellTheUsersActionsFromCodes) {
  ToolBar bar;
  bar.Add(Make("ID_A", ToolKind::Button));
  bar.Add(Make("ID_B", ToolKind::Toggle));
  Tool& combo = bar.Add(Make("ID_TB", ToolKind::Combo));
  combo.ComboItems = {"1", "2"};
  std::vector<std::string> seen;
  bar.onToolClick = [&](Tool& t) {
    if (t.ID == "ID_A") bar.SetState("ID_B", 1);
    seen.push_back(t.ID + (bar.UserOrigin() ? " user" : " code"));
  };
  bar.onCtlClick = [&](Tool& t) { seen.push_back(t.ID + (bar.UserOrigin() ? " user" : " code")); };
  bar.Click("ID_A");
  bar.SetState("ID_B", 0);
  bar.ChooseCombo("ID_TB", 1);
  bar.SetListIndex("ID_TB", 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"ID_B code", "ID_A user", "ID_B code", "ID_TB user", "ID_TB code"}));
  EXPECT_FALSE(bar.UserOrigin());
}

// A refused action puts the tool bar back as it was: the group member the
// click released is pressed again, the combo shows its old choice.
TEST(ToolBar, AUsersActionCanBeUndoneInsideItsEvent) {
  ToolBar bar;
  bar.Add(Make("ID_TSP", ToolKind::Toggle, "slope")).State = 1;
  bar.Add(Make("ID_TSN", ToolKind::Toggle, "slope"));
  Tool& combo = bar.Add(Make("ID_TB", ToolKind::Combo));
  combo.ComboItems = {"1", "2"};
  combo.ListIndex = 0;
  bar.onToolClick = [&](Tool&) { bar.UndoUserAction(); };
  bar.onCtlClick = [&](Tool&) { bar.UndoUserAction(); };
  bar.Click("ID_TSN");
  EXPECT_EQ(bar.State("ID_TSP"), 1);
  EXPECT_EQ(bar.State("ID_TSN"), 0);
  bar.ChooseCombo("ID_TB", 1);
  EXPECT_EQ(bar.Find("ID_TB")->ListIndex, 0);
  // Code's own changes are not undone.
  bar.SetState("ID_TSN", 1);
  EXPECT_EQ(bar.State("ID_TSN"), 1);
  EXPECT_EQ(bar.State("ID_TSP"), 0);
}
