// The control stand-ins of the panels and dialogs: what raises their events
// and what they accept, and the locale number texts of the panel boxes.
#include "platform/widgets.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <cmath>
#include <limits>

#include "support/panel_driver.h"

using namespace platform;
using namespace paneltest;

namespace {

TEST(Widgets, SpinReportsTheReleaseAfterItsStep) {
  SpinEdit spin;
  spin.SetRange(0, 10);
  spin.SetText("9");
  std::vector<std::string> seen;
  spin.onMouseUp = [&] { seen.push_back(spin.Text()); };
  SpinStep(&spin, true);
  SpinStep(&spin, true);  // stays at the top
  SpinStep(&spin, false);
  MouseClick(spin.edit());
  EXPECT_EQ(seen, (std::vector<std::string>{"10", "10", "9", "9"}));
  // Typing alone is no release.
  Type(spin.edit(), "3");
  EXPECT_EQ(seen.size(), 4u);
  // A text that is no number steps from the end of the range.
  spin.SetText("");
  SpinStep(&spin, true);
  EXPECT_EQ(spin.Text(), "0");
  spin.SetText("x");
  SpinStep(&spin, false);
  EXPECT_EQ(spin.Text(), "10");
}

TEST(Widgets, SpinNumbers) {
  SpinEdit spin;
  spin.SetRange(20, 80);
  struct Case {
    const char* text;
    std::optional<int> number, inRange;
  };
  for (const Case& c : std::vector<Case>{{"50", 50, 50},
                                         {" 20 ", 20, 20},
                                         {"+80", 80, 80},
                                         {"95", 95, std::nullopt},
                                         {"-5", -5, std::nullopt},
                                         {"", std::nullopt, std::nullopt},
                                         {"5.5", std::nullopt, std::nullopt},
                                         {"50;:RST", std::nullopt, std::nullopt},
                                         {"99999999999", std::nullopt, std::nullopt}}) {
    spin.SetText(c.text);
    EXPECT_EQ(spin.Number(), c.number) << c.text;
    EXPECT_EQ(spin.InRange(), c.inRange) << c.text;
  }
  spin.SetRange(5, 1);  // a maximum below the minimum is raised to it
  EXPECT_EQ(spin.Max(), 5);
}

TEST(Widgets, ComboClicksForTheUsersChoiceAndForCode) {
  ComboBox combo;
  combo.addItems({"A", "B", "C"});
  std::vector<int> clicks;
  combo.onClick = [&] { clicks.push_back(combo.ListIndex()); };
  EXPECT_TRUE(combo.SetListIndex(2));
  EXPECT_EQ(clicks, (std::vector<int>{2}));
  // An index outside the list keeps the selection instead of blanking it,
  // and raises nothing.
  EXPECT_FALSE(combo.SetListIndex(3));
  EXPECT_FALSE(combo.SetListIndex(-2));
  EXPECT_EQ(combo.Text(), "C");
  EXPECT_EQ(clicks.size(), 1u);
  Pick(&combo, 0);
  Pick(&combo, 0);  // choosing the shown entry again is a choice too
  EXPECT_EQ(clicks, (std::vector<int>{2, 0, 0}));
  // -1 selects nothing, as code may ask.
  EXPECT_TRUE(combo.SetListIndex(-1));
  EXPECT_EQ(combo.Text(), "");
  EXPECT_EQ(clicks, (std::vector<int>{2, 0, 0, -1}));
}

TEST(Widgets, RibbonClicksForTheUserAndForCode) {
  Ribbon ribbon("WGEN");
  std::vector<bool> clicks;
  ribbon.onClick = [&] { clicks.push_back(ribbon.Value()); };
  ribbon.SetValue(true);
  EXPECT_EQ(clicks, (std::vector<bool>{true}));
  ribbon.click();
  ribbon.click();
  EXPECT_EQ(clicks, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(ribbon.Value());
  EXPECT_TRUE(ribbon.isChecked());
}

TEST(Widgets, LocaleNumbers) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(LocaleNumberText(1234.5), "1234,5");  // no grouping
  EXPECT_EQ(LocaleNumberText(-0.0), "0");
  EXPECT_EQ(LocaleNumberText(std::numeric_limits<double>::infinity()), "");
  EXPECT_EQ(LocaleNumberText(std::nan("")), "");
  EXPECT_EQ(LocaleNumber(" 2,5 "), 2.5);
  EXPECT_EQ(LocaleNumber("1e400"), std::nullopt);
  EXPECT_EQ(LocaleNumber("inf"), std::nullopt);
  EXPECT_EQ(LocaleNumber("nan"), std::nullopt);
  EXPECT_EQ(LocaleNumber(""), std::nullopt);
  EXPECT_EQ(LocaleNumber("12 MHz"), std::nullopt);
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(LocaleNumberText(1e-8), "1e-08");
  EXPECT_EQ(LocaleNumber("-0.25"), -0.25);
  QLocale::setDefault(saved);
}

}  // namespace
