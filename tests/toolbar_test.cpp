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
