// The math function panel, driven through its real widgets against the
// simulated oscilloscope: the lines it received, the read-back after each
// command, the pending edits applied by OK and nothing sent by Cancel.
#include "dialogs/math_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <functional>

#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "support/panel_driver.h"
#include "support/scopesim_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace instrument;
using namespace paneltest;
using dialogs::frmMath;

namespace {

const char* const kReread = "(math read-back)";

class MathFormTest : public ScopeSimTest {
 protected:
  void SetUp() override {
    ScopeSimTest::SetUp();
    locale_ = QLocale();
    Connect();
    ASSERT_TRUE(Connected);
    ScopeModel = 0;
    MathPrefix = ":FUNC";
    MathFftCenter = 25e6;
    MathFftSpan = 50e6;
    MathOperation = "ADD";
    MathSource1 = "CHAN1";
    MathSource2 = "CHAN2";
    GoftOperation = "ADD";
    GoftSource1 = "CHAN1";
    GoftSource2 = "CHAN2";
    MathOffset = 0;
    MathRange = 8;
    MathReference = 0;
  }
  void TearDown() override {
    QLocale::setDefault(locale_);
    ScopeSimTest::TearDown();
  }
  // Starts looking at what the instrument receives.
  void Mark() { mark_ = Received().size(); }
  std::vector<std::string> Sent() const { return Since(Received(), mark_); }
  // Everything received, each full read-back of the function in use as the
  // one line kReread.
  std::vector<std::string> Traffic() const {
    const std::string& p = MathPrefix;
    return Folded(Since(Received(), mark_, true), p + ":DISPlay?",
                  p + (ScopeModel == 0 ? ":GOFT:SOURce2?" : ":SOURce2?"), kReread);
  }

  size_t mark_ = 0;
  QLocale locale_;
};

TEST_F(MathFormTest, EachComboSendsItsChoiceAndReadsBack) {
  struct Case {
    const char* what;
    platform::ComboBox* frmMath::*single;
    int arrayIndex;  // for the combo arrays, else -1
    bool sourceArray;
    int entry;
    std::string line;
    bool rereads;
    std::function<std::string()> held;  // the state the read-back filled in
    std::string answer;                 // what the instrument answered for it
  };
  const auto text = [](const std::string& v) { return [&v] { return v; }; };
  const auto number = [](const int16_t& v) { return [&v] { return std::to_string(v); }; };
  const std::vector<Case> cases = {
      {"operation", nullptr, 0, false, 1, ":FUNC:OPERation SUBTract", true, text(MathOperation), "SUBT"},
      {"operation FFT", nullptr, 0, false, 4, ":FUNC:OPERation FFT", true, text(MathOperation), "FFT"},
      {"g(t) operation", nullptr, 1, false, 2, ":FUNC:GOFT:OPERation MULTiply", true, text(GoftOperation), "MULT"},
      {"source 1", nullptr, 0, true, 4, ":FUNC:SOURce1 GOFT", true, text(MathSource1), "GOFT"},
      {"source 2", nullptr, 1, true, 4, ":FUNC:SOURce2 NONE", true, text(MathSource2), "NONE"},
      {"g(t) source 1", nullptr, 2, true, 1, ":FUNC:GOFT:SOURce1 CHAN2", true, text(GoftSource1), "CHAN2"},
      {"g(t) source 2", nullptr, 3, true, 3, ":FUNC:GOFT:SOURce2 CHAN4", true, text(GoftSource2), "CHAN4"},
      {"vertical type", &frmMath::cboVType, -1, false, 1, ":FUNC:FFT:VTYPe VRMS", true, number(MathFftUnits), "1"},
      {"window", &frmMath::cboWindow, -1, false, 3, ":FUNC:FFT:WINDow BHARris", false, nullptr, ""},
  };
  for (const Case& c : cases) {
    frmMath form;
    platform::ComboBox* combo = c.single         ? form.*c.single
                             : c.sourceArray ? form.cboSource[c.arrayIndex]
                                             : form.cboOperation[c.arrayIndex];
    Mark();
    Pick(combo, c.entry);
    EXPECT_THAT(Sent(), ElementsAre(c.line)) << c.what;
    if (c.rereads) {
      EXPECT_THAT(Traffic(), ElementsAre(c.line, kReread)) << c.what;
      // The repaint shows the instrument's answer: the entry it stored.
      EXPECT_EQ(c.held(), c.answer) << c.what;
      EXPECT_EQ(combo->currentIndex(), c.entry) << c.what;
    } else {
      EXPECT_THAT(Traffic(), ElementsAre(c.line)) << c.what;
    }
  }
}

TEST_F(MathFormTest, RepaintShowsTheStateNotTheChoice) {
  // The read-back is what the panel shows: an operation the instrument kept
  // stays selected after another one, which it refuses, was chosen.
  SendCommand(":FUNC:OPERation MULTiply");
  MathOperation = "MULT";
  frmMath form;
  ASSERT_EQ(form.cboOperation[0]->currentIndex(), 2);
  form.cboOperation[0]->setItemText(1, "SUBTRACTION");  // no keyword of the instrument
  Mark();
  Pick(form.cboOperation[0], 1);
  EXPECT_THAT(Traffic(), ElementsAre(":FUNC:OPERation SUBTRACTION", kReread));
  EXPECT_EQ(MathOperation, "MULT");
  EXPECT_EQ(form.cboOperation[0]->currentIndex(), 2);
  EXPECT_FALSE(form.Updating);
}

TEST_F(MathFormTest, FunctionSelectorChangesThePrefixOnly) {
  ScopeModel = 1;
  MathPrefix = ":FUNC1";
  frmMath form;
  EXPECT_TRUE(form.cboFunc->isEnabled());
  Mark();
  Pick(form.cboFunc, 1);
  EXPECT_EQ(MathPrefix, ":FUNC2");
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_THAT(Traffic(), ElementsAre(kReread));  // the chosen function's state
  EXPECT_EQ(MathFftSpan, 5e8);                    // as the instrument answered
  // Later commands address the chosen function.
  Mark();
  Pick(form.cboOperation[0], 3);
  EXPECT_THAT(Sent(), ElementsAre(":FUNC2:OPERation DIVide"));
}

TEST_F(MathFormTest, ModelAdaptsTheControls) {
  {
    frmMath form;  // model 0
    EXPECT_FALSE(form.cboFunc->isEnabled());
    EXPECT_TRUE(form.cboOperation[1]->isEnabled());
    EXPECT_EQ(form.cboSource[0]->count(), 5);
    EXPECT_EQ(form.cboSource[0]->itemText(4).toStdString(), "GOFT");
  }
  ScopeModel = 1;
  MathPrefix = ":FUNC2";
  MathSource1 = "BUS2";
  Mark();
  frmMath form;
  EXPECT_TRUE(form.cboFunc->isEnabled());
  EXPECT_EQ(form.cboFunc->currentIndex(), 1);
  EXPECT_FALSE(form.cboOperation[1]->isEnabled());
  EXPECT_FALSE(form.cboSource[2]->isEnabled());
  EXPECT_FALSE(form.cboSource[3]->isEnabled());
  ASSERT_EQ(form.cboSource[0]->count(), 10);
  EXPECT_EQ(form.cboSource[0]->currentIndex(), 9);
  EXPECT_EQ(form.cboSource[0]->Text(), "BUS2");
  // Refilling the list on load is no choice: nothing is sent.
  EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(MathFormTest, ShowMathStateMapsAnswersAndLeavesUnknownOnes) {
  frmMath form;
  struct Case {
    std::string source1;
    int index;  // expected selection of source 1 (model 0 list)
  };
  // Each answer starts from CHAN2 selected.
  for (const Case& c : std::vector<Case>{{"CHAN3", 2}, {"GOFT", 4}, {"FUNC1", 4}, {"XYZ", 1}, {"", 1},
                                         // names of the other family have no entry in this list
                                         {"FUNC2", 1}, {"BUS2", 1}}) {
    MathSource1 = "CHAN2";
    form.ShowMathState();
    MathSource1 = c.source1;
    form.ShowMathState();
    EXPECT_EQ(form.cboSource[0]->currentIndex(), c.index) << c.source1;
  }
  GoftOperation = "SUBT";
  form.ShowMathState();
  GoftOperation = "DIV";  // no g(t) entry: the selection stays
  form.ShowMathState();
  EXPECT_EQ(form.cboOperation[1]->currentIndex(), 1);
  MathFftWindow = 3;
  MathFftUnits = 1;
  MathSource2 = "NONE";
  form.ShowMathState();
  EXPECT_EQ(form.cboWindow->Text(), "BHARris");
  EXPECT_EQ(form.cboVType->Text(), "VRMS");
  EXPECT_EQ(form.cboSource[1]->Text(), "NONE");
  MathFftWindow = 7;  // outside the list
  MathFftUnits = -1;
  form.ShowMathState();
  EXPECT_EQ(form.cboWindow->Text(), "BHARris");
  EXPECT_EQ(form.cboVType->Text(), "VRMS");
  MathOffset = -0.25;
  MathRange = 4;
  MathReference = 1.5;
  form.ShowMathState();
  EXPECT_EQ(TextOf(form.txtScale[0]), "-0.25");
  EXPECT_EQ(TextOf(form.txtScale[1]), "4");
  EXPECT_EQ(TextOf(form.txtScale[2]), "1.5");
  EXPECT_FALSE(form.ScaleChanged);  // the repaint is no edit
  // The combos raise their click when the repaint sets them; none of it is
  // sent as a choice.
  EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(MathFormTest, OkWithoutEditsSendsNothing) {
  frmMath form;
  EXPECT_EQ(TextOf(form.txtMHz[0]), "25");
  EXPECT_EQ(TextOf(form.txtMHz[1]), "50");
  EXPECT_EQ(TextOf(form.txtMHz[2]), "50");
  EXPECT_FALSE(form.MHzChanged);
  EXPECT_FALSE(form.ScaleChanged);
  Mark();
  form.cmdOk->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(MathFormTest, StopFrequencyOnOkSetsCentreAndSpan) {
  frmMath form;
  Mark();
  Type(form.txtMHz[2], "100");
  EXPECT_TRUE(form.MHzChanged);
  EXPECT_EQ(form.LastMHzIndex, 2);
  form.cmdOk->click();
  EXPECT_THAT(Traffic(), ElementsAre(":FUNC:FFT:CENTer 50000000", ":FUNC:FFT:SPAN 100000000", kReread));
  EXPECT_EQ(TextOf(form.txtMHz[0]), "50");
  EXPECT_EQ(TextOf(form.txtMHz[1]), "100");
  EXPECT_FALSE(form.MHzChanged);
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(MathFormTest, CentreOnOkSetsCentreAndSpanAndShowsTheSpanAsStop) {
  frmMath form;
  Mark();
  Type(form.txtMHz[0], "10");
  Type(form.txtMHz[1], "4");
  form.cmdOk->click();
  EXPECT_THAT(Traffic(), ElementsAre(":FUNC:FFT:CENTer 10000000", ":FUNC:FFT:SPAN 4000000", kReread));
  EXPECT_EQ(TextOf(form.txtMHz[2]), "4");
}

TEST_F(MathFormTest, SetButtonsApplyTheirGroup) {
  frmMath form;
  Mark();
  Type(form.txtMHz[2], "");  // no number: nothing set, the box named
  form.cmdSet[0]->click();
  EXPECT_THAT(Traffic(), ElementsAre(kReread));
  EXPECT_EQ(TextOf(form.txtMHz[0]), "25");
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "MATH: not a number in BW Limit");
  Mark();
  Type(form.txtMHz[0], "1.5");
  form.cmdSet[1]->click();
  EXPECT_THAT(Traffic(), ElementsAre(":FUNC:FFT:CENTer 1500000", ":FUNC:FFT:SPAN 50000000", kReread));
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");  // the Set succeeded
}

TEST_F(MathFormTest, FrequencyBoxesWithoutANumberAreNamedAndSetNothing) {
  struct Case {
    int box;  // typed into
    const char* text;
    int set;  // Set button
    const char* status;
  } cases[] = {
      {2, "12abc", 0, "MATH: not a number in BW Limit"},
      {2, "1e400", 0, "MATH: not a number in BW Limit"},
      {0, "abc", 1, "MATH: not a number in Center (MHz)"},
      {1, "1k5x", 1, "MATH: not a number in Span (MHz)"},
  };
  for (const auto& c : cases) {
    frmMath form;
    frmKeysight::lblScreen.SetCaption("");
    Mark();
    Type(form.txtMHz[c.box], c.text);
    form.cmdSet[c.set]->click();
    EXPECT_THAT(Traffic(), ElementsAre(kReread)) << c.text;
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), c.status) << c.text;
    EXPECT_EQ(TextOf(form.txtMHz[c.box]), c.text);  // what was typed stays
  }
}

TEST_F(MathFormTest, FrequenciesThenScalesOnOk) {
  frmMath form;
  Mark();
  Type(form.txtScale[0], "-1.25");
  Type(form.txtMHz[0], "30");
  Type(form.txtScale[2], "2e-3");
  EXPECT_TRUE(form.ScaleChanged);
  form.cmdOk->click();
  EXPECT_THAT(Traffic(), ElementsAre(":FUNC:FFT:CENTer 30000000", ":FUNC:FFT:SPAN 50000000", kReread,
                                     ":FUNC:OFFSet -1.25", ":FUNC:RANGe 8", ":FUNC:REFerence .002", kReread));
  // Read back from the instrument, which stored what was sent.
  EXPECT_DOUBLE_EQ(MathOffset, -1.25);
  EXPECT_DOUBLE_EQ(MathReference, 0.002);
  EXPECT_FALSE(form.ScaleChanged);
}

TEST_F(MathFormTest, TypedScalesSurviveTheRepaintOfAnotherCommand) {
  frmMath form;
  Type(form.txtScale[1], "6");
  Pick(form.cboSource[1], 2);  // re-reads and repaints
  EXPECT_EQ(TextOf(form.txtScale[1]), "6");
  Mark();
  form.cmdOk->click();
  EXPECT_THAT(Sent(), ElementsAre(":FUNC:OFFSet 0", ":FUNC:RANGe 6", ":FUNC:REFerence 0"));
}

TEST_F(MathFormTest, ScaleBoxWithoutANumberIsSkippedAndNamed) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  MathRange = 2;
  frmMath form;
  EXPECT_EQ(TextOf(form.txtScale[1]), "2");
  Mark();
  Type(form.txtScale[0], "0,5");  // the user's decimal comma
  Type(form.txtScale[1], "abc");
  Type(form.txtScale[2], "1e400");  // too large for a number
  form.cmdSet[2]->click();
  EXPECT_THAT(Traffic(), ElementsAre(":FUNC:OFFSet .5", kReread));
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "MATH: not a number in Range, Reference");
  // The range was not sent: the re-read shows the instrument's own.
  EXPECT_DOUBLE_EQ(MathRange, 8);
  EXPECT_EQ(TextOf(form.txtScale[0]), "0,5");
  EXPECT_EQ(TextOf(form.txtScale[1]), "8");
  // "12abc" is no number either; a later Set that succeeds clears the message.
  Mark();
  Type(form.txtScale[1], "12abc");
  form.cmdSet[2]->click();
  EXPECT_THAT(Traffic(), ElementsAre(":FUNC:OFFSet .5", ":FUNC:REFerence 0", kReread));
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "MATH: not a number in Range");
  Type(form.txtScale[1], "4");
  form.cmdSet[2]->click();
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
  EXPECT_DOUBLE_EQ(MathRange, 4);
}

TEST_F(MathFormTest, CancelSendsNothingAfterEdits) {
  frmMath form;
  Mark();
  Type(form.txtMHz[2], "100");
  Type(form.txtScale[1], "3");
  form.cmdCancel->click();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_DOUBLE_EQ(MathRange, 8);
}

TEST_F(MathFormTest, LinkDownDropsCommandsAndKeepsTheLastValues) {
  frmMath form;
  CloseInstrument();
  Mark();
  Pick(form.cboOperation[0], 4);
  Type(form.txtScale[1], "5");
  form.cmdSet[2]->click();
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_EQ(form.cboOperation[0]->currentIndex(), 0);  // "ADD" as last read
  EXPECT_DOUBLE_EQ(MathRange, 5);
}

TEST_F(MathFormTest, OpensModallyThroughShowDialog) {
  std::string caption;
  ui.onDialog = [&](QDialog& d) {
    caption = d.windowTitle().toStdString();
    auto* form = dynamic_cast<frmMath*>(&d);
    if (form) Pick(form->cboVType, 1);
    return 1;
  };
  Mark();
  dialogs::ShowMathForm();
  EXPECT_EQ(ui.dialogs, 1);
  EXPECT_EQ(caption, "MATH Settings");
  EXPECT_THAT(Sent(), ElementsAre(":FUNC:FFT:VTYPe VRMS"));
}

TEST_F(MathFormTest, RenderedPanel) {
  MathOperation = "FFT";
  MathFftWindow = 1;
  frmMath form;
  form.show();
  const std::string path = SaveShot(form, "panel_math.png");
  QImage img(QString::fromStdString(path));
  ASSERT_FALSE(img.isNull());
  EXPECT_GT(img.width(), 300);
  EXPECT_GT(img.height(), 200);
}

}  // namespace
