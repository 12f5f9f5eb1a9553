// The Qt face of the tool-bar model, driven through its real widgets.
#include "platform/toolbar_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using platform::Tool;
using platform::ToolBar;
using platform::ToolBarView;
using platform::ToolKind;

namespace {

// Builds a model of ten tools and one view on top of it for each test. Tests act on either side,
// the Qt widgets or the model, then check the other side and the two event recorders.
class ToolBarViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Add("ID_Run", ToolKind::Toggle);
    Add("ID_Exit", ToolKind::Button);
    Add("ID_TSP", ToolKind::Toggle, "slope");
    Add("ID_TSN", ToolKind::Toggle, "slope");
    Add("ID_CH1", ToolKind::ToggleDropDown);
    // Add returns the stored tool, so the list goes straight into the model. The view does not
    // exist yet and picks up the three items when it builds its combos.
    Add("ID_AVG", ToolKind::Combo).ComboItems = {"1", "2", "4"};
    Add("ID_SR", ToolKind::Label);
    Add("mnu_File", ToolKind::Menu);
    Add("mnu_Slope", ToolKind::Menu);
    Add("mnu_Math", ToolKind::Menu).ClickOnOpen = true;
    // The state is recorded at the moment of the event, so "ID_Run=1" also shows that the toggle
    // had changed before its click was raised.
    model.onToolClick = [this](Tool& t) { clicks.push_back(t.ID + "=" + std::to_string(t.State)); };
    model.onCtlClick = [this](Tool& t) { choices.push_back(t.ID + "=" + t.Text()); };

    view = new ToolBarView(model, window);
    view->FillMenu("mnu_Slope", {{"ID_TSP"}, {"ID_TSN"}});
    // A true flag puts a separator before its entry, here before the combo and again before the
    // submenu.
    view->FillMenu("mnu_File", {{"ID_Run"}, {"ID_AVG", true}, {"ID_SR"}, {"mnu_Slope", true}, {"ID_Exit"}});
    view->FillMenu("mnu_Math", {{"ID_Exit"}});
    view->SetMenuBar({{"mnu_File"}, {"mnu_Math"}});
    bar = view->AddBar("Main", {{"ID_CH1"}, {"ID_Run"}, {"ID_TSP", true}, {"ID_AVG"}, {"ID_SR"}});
  }
  Tool& Add(const char* id, ToolKind kind, const char* group = "") {
    Tool t;
    t.ID = id;
    t.Kind = kind;
    // Dropping three characters turns "ID_Run" into "Run", while "mnu_File" becomes "_File". An id
    // shorter than three characters would make substr throw.
    t.Caption = std::string(id).substr(3);
    t.ToolTip = "tip " + t.ID;
    t.Group = group;
    return model.Add(t);
  }
  // What the menu shows, separators as "|".
  static std::vector<std::string> Shown(QMenu* m) {
    std::vector<std::string> out;
    // A submenu is listed by its object name, the tool's ID, and not by its title. Entries that
    // hold a combo or a label have no text and give an empty string.
    for (QAction* a : m->actions())
      out.push_back(a->isSeparator() ? "|" : a->menu() ? a->menu()->objectName().toStdString() : a->text().toStdString());
    return out;
  }

  // Members are destroyed in reverse order of declaration, so model has to stay above window.
  ToolBar model;  // outlives the window, whose view unhooks from it
  QMainWindow window;
  ToolBarView* view = nullptr;
  QToolBar* bar = nullptr;
  std::vector<std::string> clicks, choices;
};

TEST_F(ToolBarViewTest, ActionsAreSharedByBarsAndMenusAndClicksGoThroughTheModel) {
  QAction* run = view->Action("ID_Run");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->isCheckable());
  EXPECT_FALSE(view->Action("ID_Exit")->isCheckable());
  EXPECT_TRUE(bar->actions().contains(run));
  EXPECT_TRUE(view->Menu("mnu_File")->actions().contains(run));
  EXPECT_EQ(run->toolTip(), "tip ID_Run");

  run->trigger();  // what a click on the bar's button or the menu entry does
  EXPECT_EQ(model.State("ID_Run"), 1);
  EXPECT_TRUE(run->isChecked());
  run->trigger();
  view->Action("ID_Exit")->trigger();
  // The toggle reports 1 and then 0, while the plain button stays at 0. Exactly three entries also
  // show that updating the checked mark raises no further click.
  EXPECT_EQ(clicks, (std::vector<std::string>{"ID_Run=1", "ID_Run=0", "ID_Exit=0"}));
}

TEST_F(ToolBarViewTest, OptionGroupsAreExclusiveAndAPressedMemberStaysPressed) {
  QAction* p = view->Action("ID_TSP");
  QAction* n = view->Action("ID_TSN");
  ASSERT_NE(p->actionGroup(), nullptr);
  EXPECT_EQ(p->actionGroup(), n->actionGroup());
  p->trigger();
  n->trigger();
  EXPECT_FALSE(p->isChecked());
  EXPECT_TRUE(n->isChecked());
  // The model is checked as well as the actions, since the Qt group could release the first action
  // by itself while the model still held its state at 1.
  EXPECT_EQ(model.State("ID_TSP"), 0);
  n->trigger();  // clicking the pressed member again keeps it pressed
  EXPECT_TRUE(n->isChecked());
  EXPECT_EQ(model.State("ID_TSN"), 1);
}

TEST_F(ToolBarViewTest, ModelChangesShowOnEveryWidget) {
  model.SetState("ID_TSN", 1);
  EXPECT_TRUE(view->Action("ID_TSN")->isChecked());
  model.SetCaption("ID_SR", "1.00GSa/s");
  for (QLabel* l : view->Labels("ID_SR")) EXPECT_EQ(l->text(), "1.00GSa/s");
  // The loop above would pass on an empty list, so this count is what proves that labels were
  // there to check.
  EXPECT_EQ(view->Labels("ID_SR").size(), 2u);  // on the bar and in the menu
  model.SetToolTip("ID_Exit", "Exit Veltrane");
  EXPECT_EQ(view->Action("ID_Exit")->toolTip(), "Exit Veltrane");
  model.SetCaption("mnu_Math", "Math (Osc)");
  EXPECT_EQ(view->Menu("mnu_Math")->title(), "Math (Osc)");

  model.SetVisible("ID_Run", false);
  EXPECT_FALSE(view->Action("ID_Run")->isVisible());
  model.SetVisible("ID_CH1", false);  // the bar's button-with-arrow goes too
  // The arrow sits inside a larger widget that the bar shows for ID_CH1. The bar's action for it
  // is therefore found by asking which widget is an ancestor of the arrow.
  QAction* withArrow = nullptr;
  for (QAction* a : bar->actions())
    if (QWidget* w = bar->widgetForAction(a); w && w->isAncestorOf(view->DropDownArrow("ID_CH1"))) withArrow = a;
  ASSERT_NE(withArrow, nullptr);
  EXPECT_FALSE(withArrow->isVisible());
  model.SetVisible("mnu_Slope", false);
  // The entry's visibility belongs to menuAction; isVisible on the menu itself would only tell
  // whether it is open.
  EXPECT_FALSE(view->Menu("mnu_Slope")->menuAction()->isVisible());
  model.SetVisible("ID_Run", true);
  EXPECT_TRUE(view->Action("ID_Run")->isVisible());
}

TEST_F(ToolBarViewTest, MenusKeepTheirOrderSeparatorsAndSubmenus) {
  EXPECT_EQ(Shown(view->Menu("mnu_File")),
            (std::vector<std::string>{"Run", "|", "", "", "|", "mnu_Slope", "Exit"}));
  QList<QAction*> top = window.menuBar()->actions();
  // The size is asserted first because top[0] is read next. mnu_Slope was filled too but is not
  // among the two, being only a submenu.
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0]->menu(), view->Menu("mnu_File"));
}

TEST_F(ToolBarViewTest, CombosInBarsAndMenusChooseThroughTheModelAndFollowIt) {
  auto combos = view->Combos("ID_AVG");
  ASSERT_EQ(combos.size(), 2u);
  EXPECT_EQ(combos[0]->count(), 3);
  // A QComboBox emits currentIndexChanged even when code sets the index, which lets this call
  // stand in for the user's pick.
  combos[0]->setCurrentIndex(2);  // the user picks "4" on the bar
  EXPECT_EQ(choices, (std::vector<std::string>{"ID_AVG=4"}));
  EXPECT_EQ(model.Find("ID_AVG")->ListIndex, 2);
  EXPECT_EQ(combos[1]->currentIndex(), 2);  // the menu's combo follows, raising nothing

  model.SetListIndex("ID_AVG", 1);  // from code: still one event, widgets follow
  EXPECT_EQ(choices.back(), "ID_AVG=2");
  EXPECT_EQ(choices.size(), 2u);
  EXPECT_EQ(combos[0]->currentText(), "2");

  model.ClearList("ID_AVG");
  model.AddItem("ID_AVG", "16");
  EXPECT_EQ(combos[1]->count(), 1);
  // Qt makes the first item added to an empty combo current. An index of -1 therefore shows that
  // the view follows the model, where nothing is chosen after the clear.
  EXPECT_EQ(combos[1]->currentIndex(), -1);
  EXPECT_EQ(choices.size(), 2u);  // refilling is no choice
}

TEST_F(ToolBarViewTest, TheDropDownArrowRaisesDropDownWithItsScreenPosition) {
  std::string key;
  QPoint at;
  model.onToolDropDown = [&](Tool& t, int x, int y) { key = t.ID, at = QPoint(x, y); };
  QToolButton* arrow = view->DropDownArrow("ID_CH1");
  ASSERT_NE(arrow, nullptr);
  arrow->click();
  EXPECT_EQ(key, "ID_CH1");
  // The reported point is the arrow's lower left corner in screen coordinates, so that a menu
  // opened there hangs below the button.
  EXPECT_EQ(at, arrow->mapToGlobal(QPoint(0, arrow->height())));
  EXPECT_EQ(model.State("ID_CH1"), 0);  // the arrow does not toggle
  view->Action("ID_CH1")->trigger();     // the button does
  EXPECT_EQ(model.State("ID_CH1"), 1);
}

// popup returns at once, unlike exec, so the menus can be opened and hidden in sequence. Only
// mnu_Math has ClickOnOpen set, and its opening arrives through the ordinary click event.
TEST_F(ToolBarViewTest, OnlyMenusThatAskForItReportTheirOpening) {
  view->Menu("mnu_File")->popup(QPoint(0, 0));
  view->Menu("mnu_File")->hide();
  EXPECT_TRUE(clicks.empty());
  view->Menu("mnu_Math")->popup(QPoint(0, 0));
  view->Menu("mnu_Math")->hide();
  EXPECT_EQ(clicks, (std::vector<std::string>{"mnu_Math=0"}));
}

TEST_F(ToolBarViewTest, APopupMenuRunsItsEntriesWhileOpen) {
  bool wasOpen = false;
  // The timer is queued before PopupMenu blocks and fires in the event loop that runs while the
  // menu is open. It has to close the menu itself, or PopupMenu would not return and the test
  // would hang.
  QTimer::singleShot(0, [&] {
    QMenu* m = view->Menu("mnu_Slope");
    wasOpen = m->isVisible();
    view->Action("ID_TSN")->trigger();
    m->close();
  });
  model.PopupMenu("mnu_Slope", 10, 20);  // returns once the menu has closed
  EXPECT_TRUE(wasOpen);
  EXPECT_EQ(clicks, (std::vector<std::string>{"ID_TSN=1"}));
}

}  // namespace
