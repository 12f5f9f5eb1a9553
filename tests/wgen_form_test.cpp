// The waveform generator panel, driven through its real widgets against the
// simulated oscilloscope: the lines each control sends, the "Set WGEN" group,
// the repaint from the generator record, the range checks and the panel's
// life as a modeless window.
#include "dialogs/wgen_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QRadioButton>
#include <algorithm>

#include "acquisition/sample_store.h"
#include "instrument/poll.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "platform/numbers.h"
#include "support/panel_driver.h"
#include "support/picture_folder.h"
#include "support/scopesim_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace instrument;
using namespace paneltest;
using dialogs::frmWGEN;

namespace {

const char* const kReread = "(generator read-back)";

// The screen with the main window and the panel drawn where they are.
void SaveDesktop(QWidget& main, QWidget& panel, const QString& path) {
  const QRect screen = main.screen()->geometry();
  QImage desk(screen.size(), QImage::Format_RGB32);
  desk.fill(QColor(40, 60, 90));
  QPainter p(&desk);
  for (QWidget* w : {&main, &panel}) {
    p.drawImage(w->geometry().topLeft() - screen.topLeft(), w->grab().toImage());
    p.setPen(QPen(Qt::red, 2));
    p.drawRect(w->frameGeometry().translated(-screen.topLeft()));
  }
  p.end();
  desk.save(path);
}

class WgenFormTest : public ScopeSimTest {
 protected:
  void SetUp() override {
    ScopeSimTest::SetUp();
    locale_ = QLocale();
    Connect();
    ASSERT_TRUE(Connected);
    ScopeModel = 0;
    WgenOption = true;
    Wgen.Prefix = ":WGEN";
    Defaults();
  }
  // The generator record the panels start from.
  static void Defaults() {
    Wgen.Function = "SIN";
    Wgen.Frequency = 1000;
    Wgen.Period = 1e-3;
    Wgen.Amplitude = 1;
    Wgen.Offset = 0;
    Wgen.High = 0.5;
    Wgen.Low = -0.5;
    Wgen.OutputLoad = "ONEM";
  }
  void TearDown() override {
    dialogs::UnloadWgenForm();
    Flush();
    QLocale::setDefault(locale_);
    ScopeSimTest::TearDown();
  }
  // The panel as the tool opens it.
  frmWGEN* Open() {
    dialogs::ShowWgenForm();
    frmWGEN* f = dialogs::WgenForm();
    EXPECT_NE(f, nullptr);
    Mark();
    return f;
  }
  // Deletes unloaded panels, as the event loop would.
  static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  void Mark() { mark_ = Received().size(); }
  std::vector<std::string> Sent(bool queries = false) const { return Since(Received(), mark_, queries); }
  // Everything received, each full read-back of the generator in use as the
  // one line kReread.
  std::vector<std::string> Traffic() const {
    return Folded(Sent(true), Wgen.Prefix + ":OUTPut?", Wgen.Prefix + ":OUTPut:LOAD?", kReread);
  }
  // Queries the simulator does not know end after a short quiet time-out
  // instead of taking the link down.
  static void QuietQueries() { SetVisaTimeout(true, 50); }

  size_t mark_ = 0;
  QLocale locale_;
};

TEST_F(WgenFormTest, FrequencyUnitFollowsTheValue) {
  struct Case {
    double hz;
    int unit;
    std::string text;
  };
  frmWGEN* f = Open();
  for (const Case& c : std::vector<Case>{{1000, 0, "1000"},
                                         {0, 0, "0"},
                                         {1000.5, 1, "1.0005"},
                                         {1e6, 1, "1000"},
                                         {2e6, 2, "2"},
                                         {-5, 2, "-5e-06"}}) {
    Wgen.Frequency = c.hz;
    f->ShowWgenState();
    EXPECT_TRUE(f->optFreq[c.unit]->isChecked()) << c.hz;
    EXPECT_EQ(TextOf(f->txtMHz), c.text) << c.hz;
    EXPECT_DOUBLE_EQ(f->Frequency, c.hz);
  }
  EXPECT_FALSE(f->Updating);
}

TEST_F(WgenFormTest, GeneratorSelectorByModel) {
  {
    frmWGEN* f = Open();  // X2000: ":WGEN", selector off and left as it was
    EXPECT_FALSE(f->cboWGEN->isEnabled());
    EXPECT_EQ(f->cboWGEN->currentIndex(), 0);
    dialogs::UnloadWgenForm();
    Flush();
  }
  ScopeModel = 1;
  Wgen.Prefix = ":WGEN2";
  frmWGEN* f = Open();
  EXPECT_TRUE(f->cboWGEN->isEnabled());
  EXPECT_EQ(f->cboWGEN->currentIndex(), 1);
  Pick(f->cboWGEN, 0);
  EXPECT_EQ(Wgen.Prefix, ":WGEN1");
  EXPECT_THAT(Traffic(), ElementsAre(kReread));  // the chosen generator's record
  Mark();
  Pick(f->cboOUTPutLOAD, 1);
  EXPECT_THAT(Traffic(), ElementsAre(":WGEN1:OUTPut:LOAD FIFTy", kReread));
  EXPECT_EQ(Wgen.OutputLoad, "FIFT");
  EXPECT_EQ(f->cboOUTPutLOAD->currentIndex(), 1);
}

TEST_F(WgenFormTest, WaveformDecidesTheControls) {
  frmWGEN* f = Open();
  Wgen.SquareDutyCycle = 30;
  Wgen.RampSymmetry = 70;
  Wgen.PulseWidth = 2.5e-7;
  Wgen.Period = 1e-6;

  Wgen.Function = "SIN";
  f->ShowWgenState();
  EXPECT_EQ(f->cboFunction->currentIndex(), 0);
  EXPECT_FALSE(f->sspValue->isEnabled());
  EXPECT_EQ(f->sspValue->Text(), "0");
  EXPECT_EQ(f->lblValue->text().toStdString(), "");
  EXPECT_TRUE(f->cboModulation->isEnabled());

  Wgen.Function = "SQU";
  f->ShowWgenState();
  EXPECT_EQ(f->cboFunction->currentIndex(), 1);
  EXPECT_EQ(f->sspValue->Text(), "30");
  EXPECT_TRUE(f->sspValue->isEnabled());
  EXPECT_EQ(f->lblValue->text().toStdString(), "Duty CYCle (%)");
  EXPECT_EQ(f->sspValue->toolTip().toStdString(), "Specifies the square wave duty cycle (20% to 80%)");
  EXPECT_FALSE(f->cboModulation->isEnabled());

  Wgen.Function = "RAMP";
  f->ShowWgenState();
  EXPECT_EQ(f->sspValue->Text(), "70");
  EXPECT_EQ(f->lblValue->text().toStdString(), "RAMP SYMMetry (%)");
  EXPECT_TRUE(f->cboModulation->isEnabled());

  Wgen.Function = "PULS";
  f->ShowWgenState();
  EXPECT_EQ(f->cboFunction->currentIndex(), 3);
  EXPECT_EQ(f->sspValue->Text(), "25");
  EXPECT_EQ(f->lblValue->text().toStdString(), "PULSe WIDTh (%)");
  Wgen.Period = 0;  // no period: the value stays at 0 rather than a division by zero
  f->ShowWgenState();
  EXPECT_EQ(f->sspValue->Text(), "0");
  Wgen.Period = 1e-6;

  Wgen.Function = "NOIS";
  f->ShowWgenState();
  EXPECT_EQ(f->cboFunction->currentIndex(), 4);
  EXPECT_FALSE(f->sspValue->isEnabled());
  EXPECT_EQ(TextOf(f->txtPERiod), "");
  EXPECT_FALSE(f->txtPERiod->isEnabled());
  EXPECT_FALSE(f->cboModulation->isEnabled());

  Wgen.Function = "DC";
  f->ShowWgenState();
  EXPECT_EQ(f->cboFunction->currentIndex(), 5);
  EXPECT_EQ(TextOf(f->txtMHz), "");
  EXPECT_FALSE(f->txtMHz->isEnabled());
  for (auto* o : f->optFreq) EXPECT_FALSE(o->isEnabled());
  EXPECT_EQ(TextOf(f->txtVOLTage), "");
  EXPECT_EQ(TextOf(f->txtVOLTageHIGH), "");
  EXPECT_EQ(TextOf(f->txtVOLTageLOW), "");
  EXPECT_EQ(TextOf(f->txtVOLTageOFFSet), "0");
  EXPECT_TRUE(f->cmdSet->isEnabled());

  Wgen.Function = "ARB";
  f->ShowWgenState();
  EXPECT_EQ(f->cboFunction->currentIndex(), 6);
  EXPECT_EQ(f->sspValue->Text(), "");
  EXPECT_FALSE(f->txtVOLTageHIGH->isEnabled());
  EXPECT_FALSE(f->txtVOLTageLOW->isEnabled());

  // Back to a waveform with levels: the high and low boxes are usable again.
  Wgen.Function = "SIN";
  f->ShowWgenState();
  EXPECT_TRUE(f->txtVOLTageHIGH->isEnabled());
  EXPECT_TRUE(f->txtVOLTageLOW->isEnabled());
  EXPECT_TRUE(f->txtMHz->isEnabled());
  EXPECT_EQ(TextOf(f->txtVOLTageHIGH), "0.5");
}

TEST_F(WgenFormTest, ModulationRepaint) {
  frmWGEN* f = Open();
  Wgen.ModState = 1;
  Wgen.ModType = "AM";
  Wgen.AmDepth = 40;
  Wgen.AmFrequency = 250;
  Wgen.ModFunction = "RAMP";
  Wgen.ModRampSymmetry = 60;
  f->ShowWgenState();
  EXPECT_EQ(f->cboModulation->currentIndex(), 1);
  EXPECT_EQ(f->sspAMDEPTh->Text(), "40");
  EXPECT_TRUE(f->sspAMDEPTh->isEnabled());
  EXPECT_EQ(TextOf(f->txtMODFREQuency), "250");
  EXPECT_EQ(f->cboMODulationFUNCtion->currentIndex(), 2);
  EXPECT_EQ(f->sspRAMPSYMMetry->Text(), "60");
  EXPECT_FALSE(f->txtFMDEViation->isEnabled());

  Wgen.ModType = "FSK";
  Wgen.FskFrequency = 5000;
  Wgen.FskRate = 10;
  f->ShowWgenState();
  EXPECT_EQ(f->cboModulation->currentIndex(), 3);
  EXPECT_EQ(TextOf(f->txtMODFREQuency), "5000");
  EXPECT_EQ(TextOf(f->txtFSKeyRATE), "10");
  EXPECT_FALSE(f->cboMODulationFUNCtion->isEnabled());
  EXPECT_EQ(f->cboMODulationFUNCtion->currentIndex(), 1);
  EXPECT_EQ(f->sspAMDEPTh->Text(), "0");
  EXPECT_FALSE(f->sspAMDEPTh->isEnabled());

  Wgen.ModState = 0;
  f->ShowWgenState();
  EXPECT_EQ(f->cboModulation->currentIndex(), 0);
  EXPECT_EQ(TextOf(f->txtMODFREQuency), "");
  EXPECT_FALSE(f->txtMODFREQuency->isEnabled());
  EXPECT_EQ(f->cboMODulationFUNCtion->currentIndex(), 3);
}

TEST_F(WgenFormTest, CombosSendTheirChoiceAndReadBack) {
  struct Case {
    platform::ComboBox* frmWGEN::*combo;
    int entry;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {&frmWGEN::cboFunction, 0, {":WGEN:FUNCTION SINusoid"}},
      {&frmWGEN::cboFunction, 1, {":WGEN:FUNCTION SQU"}},
      {&frmWGEN::cboFunction, 3, {":WGEN:FUNCTION PULSe"}},
      {&frmWGEN::cboFunction, 5, {":WGEN:FUNCTION DC"}},
      {&frmWGEN::cboModulation, 0, {":WGEN:MODulation:STATe 0"}},
      {&frmWGEN::cboModulation, 2, {":WGEN:MODulation:STATe 1", ":WGEN:MODulation:TYPE FM"}},
      {&frmWGEN::cboMODulationFUNCtion, 1, {":WGEN:MODulation:FUNCtion SQUare"}},
      {&frmWGEN::cboMODulationFUNCtion, 3, {":WGEN:MODulation:FUNCtion ---"}},
      {&frmWGEN::cboOUTPutLOAD, 1, {":WGEN:OUTPut:LOAD FIFTy"}},
  };
  frmWGEN* f = Open();
  for (const Case& c : cases) {
    Mark();
    (f->*c.combo)->setEnabled(true);
    Pick(f->*c.combo, c.entry);
    std::vector<std::string> expected = c.lines;
    expected.push_back(kReread);
    EXPECT_THAT(Traffic(), ElementsAreArray(expected)) << c.lines[0];
  }
  // The repaint shows the record as the instrument answered it.
  EXPECT_EQ(Wgen.Function, "DC");
  EXPECT_EQ(f->cboFunction->currentIndex(), 5);
  EXPECT_EQ(Wgen.ModType, "FM");
  EXPECT_EQ(Wgen.OutputLoad, "FIFT");
  // "----" is no waveform: nothing is sent, nothing read.
  Mark();
  Pick(f->cboFunction, 6);
  EXPECT_THAT(Sent(true), IsEmpty());
}

// The ribbons and combos raise their click when the repaint sets them, as
// when the user acts; the repaint still sends nothing.
TEST_F(WgenFormTest, RepaintSetsEveryControlAndSendsNothing) {
  frmWGEN* f = Open();
  const bool output = f->ssrWGEN->Value();
  const bool running = f->ssrRun->Value();
  Wgen.Output = !output;
  instrument::RunState = running ? 0 : 1;
  Wgen.Function = "RAMP";
  Wgen.ModState = 1;
  Wgen.ModType = "FM";
  Wgen.ModFunction = "SQU";
  Wgen.OutputLoad = "FIFT";
  f->ShowWgenState();
  EXPECT_EQ(f->ssrWGEN->Value(), !output);
  EXPECT_EQ(f->ssrRun->Value(), !running);
  EXPECT_EQ(f->cboOUTPutLOAD->ListIndex(), 1);
  EXPECT_FALSE(f->Updating);
  EXPECT_THAT(Sent(true), IsEmpty());
}

TEST_F(WgenFormTest, OutputRibbonReadsBackOnlyWhenSwitchedOn) {
  Wgen.Output = true;
  frmWGEN* f = Open();
  ASSERT_TRUE(f->ssrWGEN->Value());
  f->ssrWGEN->click();
  EXPECT_THAT(Sent(true), ElementsAre(":WGEN:OUTPut 0"));
  Mark();
  f->ssrWGEN->click();
  EXPECT_THAT(Traffic(), ElementsAre(":WGEN:OUTPut 1", kReread));
  EXPECT_TRUE(Wgen.Output);  // as the instrument answered
}

TEST_F(WgenFormTest, RunStopRibbonMovesTheMainToolWithoutTheDispatcher) {
  platform::Tool run;
  run.ID = "ID_Run";
  run.Kind = platform::ToolKind::Toggle;
  frmKeysight::SSActiveToolBars1.Add(run);
  std::vector<bool> busyOnClick;
  frmKeysight::SSActiveToolBars1.onToolClick = [&](platform::Tool&) { busyOnClick.push_back(mainwin::ToolbarBusy); };
  RunState = 0;
  ScopeStopped = true;
  frmWGEN* f = Open();
  ASSERT_FALSE(f->ssrRun->Value());
  f->ssrRun->click();
  EXPECT_THAT(Sent(), ElementsAre(":RUN"));
  EXPECT_EQ(RunState, 1);
  EXPECT_FALSE(ScopeStopped);
  EXPECT_EQ(frmKeysight::SSActiveToolBars1.State("ID_Run"), 1);
  EXPECT_THAT(Traffic(), ElementsAre(":RUN", kReread));
  Mark();
  f->ssrRun->click();
  EXPECT_THAT(Sent(), ElementsAre(":STOP"));
  EXPECT_EQ(RunState, 0);
  EXPECT_TRUE(ScopeStopped);
  EXPECT_EQ(frmKeysight::SSActiveToolBars1.State("ID_Run"), 0);
  ASSERT_EQ(busyOnClick.size(), 2u);
  EXPECT_TRUE(busyOnClick[0] && busyOnClick[1]);
  EXPECT_FALSE(mainwin::ToolbarBusy);
}

TEST_F(WgenFormTest, SetWgenSendsTheEditedGroup) {
  struct Case {
    const char* what;
    std::string function;
    int16_t modState;
    std::string modType;
    std::function<void(frmWGEN*)> edit;
    std::vector<std::string> lines;
    // What the read-back then shows, as the instrument stored it.
    std::function<void(frmWGEN*)> shows = [](frmWGEN*) {};
  };
  const std::vector<Case> cases = {
      {"untouched sine", "SIN", 0, "", [](frmWGEN*) {},
       {":WGEN:FREQuency 1000", ":WGEN:VOLTage 1", ":WGEN:VOLTage:OFFSet 0"}},
      {"frequency in kHz",
       "SIN",
       0,
       "",
       [](frmWGEN* f) {
         f->optFreq[1]->click();
         Type(f->txtMHz, "2.5");
       },
       {":WGEN:FREQuency 2500", ":WGEN:VOLTage 1", ":WGEN:VOLTage:OFFSet 0"},
       [](frmWGEN* f) {
         EXPECT_DOUBLE_EQ(Wgen.Frequency, 2500);
         EXPECT_TRUE(f->optFreq[1]->isChecked());
         EXPECT_EQ(TextOf(f->txtMHz), "2.5");
       }},
      {"period, then high and low", "SQU", 0, "",
       [](frmWGEN* f) {
         Type(f->txtPERiod, "4e-5");
         Type(f->txtVOLTageLOW, "-0.25");
       },
       {":WGEN:PERiod 4E-05", ":WGEN:VOLTage:HIGH .5", ":WGEN:VOLTage:LOW  -.25"},
       [](frmWGEN* f) {
         EXPECT_DOUBLE_EQ(Wgen.Period, 4e-5);
         EXPECT_DOUBLE_EQ(Wgen.Frequency, 25000);  // the instrument keeps both together
         EXPECT_DOUBLE_EQ(Wgen.Amplitude, 0.75);
         EXPECT_EQ(TextOf(f->txtVOLTageLOW), "-0.25");
       }},
      {"high, then amplitude", "RAMP", 0, "",
       [](frmWGEN* f) {
         Type(f->txtVOLTageHIGH, "2");
         Type(f->txtVOLTage, "3");
       },
       {":WGEN:FREQuency 1000", ":WGEN:VOLTage 3", ":WGEN:VOLTage:OFFSet 0"}},
      {"other waveform: amplitude even after high", "ARB", 0, "",
       [](frmWGEN* f) {
         f->txtVOLTageHIGH->setEnabled(true);
         Type(f->txtVOLTageHIGH, "2");
       },
       {":WGEN:FREQuency 1000", ":WGEN:VOLTage 1", ":WGEN:VOLTage:OFFSet 0"}},
      {"AM", "SIN", 1, "AM", [](frmWGEN* f) { Type(f->txtMODFREQuency, "100"); },
       {":WGEN:FREQuency 1000", ":WGEN:VOLTage 1", ":WGEN:VOLTage:OFFSet 0", ":WGEN:MODulation:AM:FREQuency 100"}},
      {"FM", "SIN", 1, "FM",
       [](frmWGEN* f) {
         Type(f->txtMODFREQuency, "200");
         Type(f->txtFMDEViation, "50");
       },
       {":WGEN:FREQuency 1000", ":WGEN:VOLTage 1", ":WGEN:VOLTage:OFFSet 0", ":WGEN:MODulation:FM:FREQuency 200",
        ":WGEN:MODulation:FM:DEViation 50"}},
      {"FSK", "SIN", 1, "FSK",
       [](frmWGEN* f) {
         Type(f->txtMODFREQuency, "3000");
         Type(f->txtFSKeyRATE, "10");
       },
       {":WGEN:FREQuency 1000", ":WGEN:VOLTage 1", ":WGEN:VOLTage:OFFSet 0",
        ":WGEN:MODulation:FSKey:FREQuency 3000", ":WGEN:MODulation:FSKey:RATE 10"}},
      {"DC: the offset only", "DC", 0, "", [](frmWGEN* f) { Type(f->txtVOLTageOFFSet, "1.5"); },
       {":WGEN:VOLTage:OFFSet 1.5"},
       [](frmWGEN* f) {
         EXPECT_DOUBLE_EQ(Wgen.Offset, 1.5);
         EXPECT_EQ(TextOf(f->txtVOLTageOFFSet), "1.5");
       }},
  };
  for (const Case& c : cases) {
    // The panel and the instrument start each case from the same generator.
    Defaults();
    Wgen.Function = c.function;
    Wgen.ModState = c.modState;
    Wgen.ModType = c.modType;
    Wgen.FskFrequency = 3000;
    SendCommand(":WGEN:RST");
    SendCommand(":WGEN:FUNCtion " + c.function);
    SendCommand(":WGEN:MODulation:STATe " + platform::FormatInt(c.modState));
    if (!c.modType.empty()) SendCommand(":WGEN:MODulation:TYPE " + c.modType);
    frmWGEN* f = Open();
    c.edit(f);
    Mark();
    f->cmdSet->click();
    EXPECT_THAT(Sent(), ElementsAreArray(c.lines)) << c.what;
    std::vector<std::string> expected = c.lines;
    expected.push_back(kReread);
    EXPECT_THAT(Traffic(), ElementsAreArray(expected)) << c.what;
    EXPECT_EQ(Wgen.Function, c.function) << c.what;
    c.shows(f);
    dialogs::UnloadWgenForm();
    Flush();
  }
}

TEST_F(WgenFormTest, SetWgenSkipsABoxWithoutANumberAndSaysSo) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  frmWGEN* f = Open();
  EXPECT_EQ(TextOf(f->txtMHz), "1000");
  Type(f->txtMHz, "1,5");  // the user's decimal comma, in Hz
  Type(f->txtVOLTage, "viel");
  Mark();
  f->cmdSet->click();
  EXPECT_THAT(Traffic(), ElementsAre(":WGEN:FREQuency 1.5", ":WGEN:VOLTage:OFFSet 0", kReread));
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "WGEN: not a number in VOLTage");
  EXPECT_DOUBLE_EQ(Wgen.Frequency, 1.5);  // as the instrument answered
}

TEST_F(WgenFormTest, AFrequencyBoxWithoutANumberSendsNoFrequency) {
  // Neither the frequency that was there before nor the leading digits go out.
  for (const char* text : {"abc", "1k5x", "12abc", "", "1e305"}) {
    Wgen.Frequency = 2e6;  // shown in MHz
    frmWGEN* f = Open();
    ASSERT_TRUE(f->optFreq[2]->isChecked());
    frmKeysight::lblScreen.SetCaption("");
    f->txtMHz->selectAll();
    f->txtMHz->del();
    if (*text) Type(f->txtMHz, text);
    Mark();
    f->cmdSet->click();
    EXPECT_THAT(Traffic(), ElementsAre(":WGEN:VOLTage 1", ":WGEN:VOLTage:OFFSet 0", kReread)) << text;
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), "WGEN: not a number in FREQuency") << text;
    dialogs::UnloadWgenForm();
    Flush();
  }
  // A later Set whose boxes all hold numbers takes the message back.
  Wgen.Frequency = 2e6;
  frmWGEN* f = Open();
  Type(f->txtMHz, "x");
  f->cmdSet->click();
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "WGEN: not a number in FREQuency");
  ASSERT_TRUE(f->optFreq[0]->isChecked());  // the repaint after Set shows the instrument's 1 kHz in Hz
  f->txtMHz->setText("3");
  Mark();
  f->cmdSet->click();
  EXPECT_THAT(Traffic(), ElementsAre(":WGEN:FREQuency 3", ":WGEN:VOLTage 1", ":WGEN:VOLTage:OFFSet 0", kReread));
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
}

TEST_F(WgenFormTest, UnitChangeShowsTheSameFrequencyAndSendsNothing) {
  Wgen.Frequency = 2500;
  frmWGEN* f = Open();
  ASSERT_TRUE(f->optFreq[1]->isChecked());
  EXPECT_EQ(TextOf(f->txtMHz), "2.5");
  f->optFreq[0]->click();
  EXPECT_EQ(TextOf(f->txtMHz), "2500");
  f->optFreq[2]->click();
  EXPECT_EQ(TextOf(f->txtMHz), "0.0025");
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_DOUBLE_EQ(f->Frequency, 2500);
  // A number pasted that is too large for hertz leaves the frequency as it was.
  f->txtMHz->setText("3");
  EXPECT_DOUBLE_EQ(f->Frequency, 3e6);
  f->txtMHz->setText("1e305");
  EXPECT_DOUBLE_EQ(f->Frequency, 3e6);
  EXPECT_EQ(f->FreqMode, 0);
}

TEST_F(WgenFormTest, ModulationSpinsSendTheirTextOnMouseUp) {
  frmWGEN* f = Open();
  for (platform::SpinEdit* s : {f->sspAMDEPTh, f->sspNoise, f->sspRAMPSYMMetry}) s->setEnabled(true);
  SpinTo(f->sspAMDEPTh, "50");
  SpinTo(f->sspNoise, "10");
  SpinTo(f->sspRAMPSYMMetry, "75");
  SpinStep(f->sspNoise, true);  // 10 -> 11 on the arrow's release
  EXPECT_THAT(Sent(), ElementsAre(":WGEN:MODulation:AM:DEPTh  50", ":WGEN:MODulation:NOISe 10",
                                  ":WGEN:MODulation:FUNCtion:RAMP:SYMMetry 75", ":WGEN:MODulation:NOISe 11"));
  EXPECT_EQ(Sent(true), Sent());  // nor any read-back
  // Out of 0..100 or no number: nothing reaches the instrument.
  Mark();
  SpinTo(f->sspAMDEPTh, "150");
  SpinTo(f->sspNoise, "-1");
  SpinTo(f->sspRAMPSYMMetry, "5;:RST");
  EXPECT_THAT(Sent(), IsEmpty());
  // The arrows stay inside the range.
  SpinTo(f->sspNoise, "100");
  Mark();
  SpinStep(f->sspNoise, true);
  EXPECT_EQ(f->sspNoise->Text(), "100");
  EXPECT_THAT(Sent(), ElementsAre(":WGEN:MODulation:NOISe 100"));
}

TEST_F(WgenFormTest, DutyCycleIsLimitedTo20To80) {
  Wgen.Function = "SQU";
  Wgen.SquareDutyCycle = 50;
  frmWGEN* f = Open();
  QuietQueries();
  SpinTo(f->sspValue, "95");
  EXPECT_THAT(Sent(true), ElementsAre(":WGEN:FUNCtion:SQUare:DCYCle 80", ":WGEN:FUNCtion:SQUare:DCYCle?"));
  Mark();
  SpinTo(f->sspValue, "5");
  EXPECT_THAT(Sent(true), ElementsAre(":WGEN:FUNCtion:SQUare:DCYCle 20", ":WGEN:FUNCtion:SQUare:DCYCle?"));
  // The spin shows the duty cycle as the instrument answered it.
  EXPECT_EQ(f->sspValue->Text(), platform::FormatInt(Wgen.SquareDutyCycle));
  EXPECT_TRUE(Connected);
  Mark();
  SpinTo(f->sspValue, "");
  EXPECT_THAT(Sent(true), IsEmpty());
}

TEST_F(WgenFormTest, RampSymmetrySendsOnlyAPercentage) {
  Wgen.Function = "RAMP";
  frmWGEN* f = Open();
  QuietQueries();
  SpinTo(f->sspValue, " 30 ");
  EXPECT_THAT(Sent(true), ElementsAre(":WGEN:FUNCtion:RAMP:SYMMetry 30", ":WGEN:FUNCtion:RAMP:SYMMetry?"));
  Mark();
  SpinTo(f->sspValue, "130");
  EXPECT_THAT(Sent(true), IsEmpty());
}

TEST_F(WgenFormTest, PulseWidthKeeps20nsFromBothEnds) {
  struct Case {
    double percent, period;
    std::optional<std::string> sent;
  };
  for (const Case& c : std::vector<Case>{{0, 1e-6, "2E-08"},
                                         {100, 1e-6, "9.8E-07"},
                                         {50, 1e-6, "5E-07"},
                                         {1, 1e-6, "2E-08"},
                                         {50, 0, std::nullopt},      // period unknown
                                         {50, 4e-8, std::nullopt},   // no room between the limits
                                         {50, -1e-6, std::nullopt}}) {
    auto w = dialogs::PulseWidthFor(c.percent, c.period);
    ASSERT_EQ(w.has_value(), c.sent.has_value()) << c.percent << " " << c.period;
    if (w) {
      EXPECT_EQ(platform::FormatNumber(*w), *c.sent) << c.percent << " " << c.period;
    }
  }
}

TEST_F(WgenFormTest, PulseSpinAsksThePeriodFirst) {
  Wgen.Function = "PULS";
  frmWGEN* f = Open();
  QuietQueries();
  SpinTo(f->sspValue, "0");
  const std::vector<std::string> sent = Sent(true);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0], ":WGEN:PERiod?");
  if (auto w = dialogs::PulseWidthFor(0, Wgen.Period)) {
    EXPECT_THAT(sent, ElementsAre(":WGEN:PERiod?", ":WGEN:FUNCtion:PULSe:WIDTh  " + platform::FormatNumber(*w),
                                  ":WGEN:FUNCtion:PULSe:WIDTh?"));
  } else {
    // An instrument that gave no period gets no width: none would fit.
    EXPECT_THAT(sent, ElementsAre(":WGEN:PERiod?"));
  }
  EXPECT_TRUE(Connected);
}

TEST_F(WgenFormTest, ResetAsksAndCancelSendsNothing) {
  frmWGEN* f = Open();
  ui.answers = {platform::MsgResult::Cancel, platform::MsgResult::OK};
  f->cmdReset->click();
  EXPECT_THAT(Sent(), IsEmpty());
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "RESET WGEN\r\nAre you sure?");
  EXPECT_EQ(ui.boxes[0].buttons, platform::MsgButtons::OKCancel);
  EXPECT_EQ(ui.boxes[0].icon, platform::MsgIcon::Question);
  EXPECT_EQ(ui.boxes[0].title, "Veltrane");
  f->cmdReset->click();
  EXPECT_THAT(Sent(true), ElementsAre(":WGEN:RST"));  // no read-back after the reset
}

TEST_F(WgenFormTest, ButtonsAutoscaleSweepRefreshAndExit) {
  NumChannels = 4;  // the simulated instrument displays channel 1
  // A sweep reads the instrument back from its "*IDN?" probe on, then
  // downloads the displayed channel, digitizing first.
  auto sweeps = [](const std::vector<std::string>& lines) {
    auto has = [&](const char* l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    return !lines.empty() && lines.front() == "*IDN?" && has(":ACQuire:TYPE NORM") && has(":DIGitize") &&
           has(":WAVeform:DATA?");
  };
  frmWGEN* f = Open();
  f->cmdAutoScale->click();
  EXPECT_THAT(Traffic(), ElementsAre(":AUToscale", kReread));
  Mark();
  f->cmdSweep->click();
  std::vector<std::string> traffic = Traffic();
  EXPECT_TRUE(sweeps(traffic));
  ASSERT_FALSE(traffic.empty());
  EXPECT_EQ(traffic.back(), kReread);  // after the sweep
  EXPECT_GT(acquisition::NumPoints[1], 0);  // channel 1 downloaded
  Mark();
  f->cmdRefresh->click();
  EXPECT_THAT(Traffic(), ElementsAre(kReread));
  Mark();
  EXPECT_TRUE(WgenFormOpen);
  f->cmdOk->click();
  traffic = Traffic();
  EXPECT_TRUE(sweeps(traffic));
  ASSERT_FALSE(traffic.empty());
  // The sweep is the last thing the panel does: it ends by running the
  // instrument again, which the status poll found running.
  EXPECT_EQ(traffic.back(), ":RUN");
  EXPECT_FALSE(WgenFormOpen);
  EXPECT_EQ(dialogs::WgenForm(), nullptr);
  Mark();
  Flush();
  EXPECT_THAT(Sent(true), IsEmpty());
}

TEST_F(WgenFormTest, OneModelessPanelUntilTheLinkCloses) {
  frmWGEN* f = Open();
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f->isModal());
  EXPECT_EQ(f->windowTitle().toStdString(), "WGEN");
  f->showMinimized();
  dialogs::ShowWgenForm();  // brings the open panel back
  EXPECT_EQ(dialogs::WgenForm(), f);
  EXPECT_FALSE(f->isMinimized());
  CloseInstrument();
  EXPECT_FALSE(WgenFormOpen);
  EXPECT_EQ(dialogs::WgenForm(), nullptr);
  Flush();
  // The window's own close button unloads it too.
  OpenInstrument();
  f = Open();
  EXPECT_TRUE(WgenFormOpen);
  f->close();
  EXPECT_FALSE(WgenFormOpen);
  EXPECT_EQ(ui.dialogs, 0);  // never shown as a modal dialog
}

TEST(WgenFormPlacement, BesideOrOverTheMainWindowAndOnTheScreen) {
  const QRect screen(0, 40, 1920, 1000);  // a task bar above
  const QSize panel(600, 450);
  struct Case {
    QRect main;
    QPoint at;
  } cases[] = {
      {QRect(100, 100, 800, 600), QPoint(900, 100)},    // right of it, top edges level
      {QRect(1300, 200, 600, 500), QPoint(700, 200)},   // no room on the right: left of it
      {QRect(0, 40, 1920, 1000), QPoint(1320, 315)},    // full screen: over its right part
      {QRect(200, 900, 800, 600), QPoint(1000, 590)},   // hanging off the bottom: kept on screen
      {QRect(-500, -300, 800, 600), QPoint(300, 40)},   // above the screen's top: kept on it
      {QRect(), QPoint(660, 315)},                      // no main window: centred
  };
  for (const auto& c : cases)
    EXPECT_EQ(dialogs::WgenFormPosition(c.main, panel, screen), c.at) << c.main.x() << "," << c.main.y();
  // A panel larger than the screen keeps its top-left corner on it.
  EXPECT_EQ(dialogs::WgenFormPosition(QRect(100, 100, 800, 600), QSize(2500, 1200), screen), QPoint(0, 40));
}

// The panel opens beside the main window's right edge, else beside its left
// edge, else over its right part (right edges level, centred top to bottom),
// always inside the screen; with no main window shown, in the screen's
// middle. Positions are of the panel's top-left corner, for its size before
// it showed (the desktop's frame adds its few pixels afterwards).
TEST_F(WgenFormTest, ThePanelOpensByTheMainWindowNotInTheCorner) {
  frmKeysight::Window main;
  main.resize(400, 300);  // held at its least size
  const QRect screen = main.screen()->availableGeometry();

  // This screen is too narrow to have the panel beside the main window.
  main.move(300, 200);
  main.show();
  frmWGEN* f = Open();
  QRect m = main.frameGeometry();
  QSize p = f->size();
  ASSERT_GT(m.left() + m.width() + p.width(), screen.left() + screen.width());
  ASSERT_LT(m.left() - p.width(), screen.left());
  EXPECT_EQ(f->frameGeometry().topLeft(),
            QPoint(m.left() + m.width() - p.width(), m.top() + (m.height() - p.height()) / 2));
  EXPECT_NE(f->frameGeometry().topLeft(), screen.topLeft());
  EXPECT_TRUE(f->frameGeometry().intersects(m));
  SaveDesktop(main, *f, PicturePath("panels-wgen-placement.png"));
  // Brought back later, it stays where the user left it.
  f->move(120, 130);
  dialogs::ShowWgenForm();
  EXPECT_EQ(f->pos(), QPoint(120, 130));
  dialogs::UnloadWgenForm();
  Flush();

  // A main window low on the left: the panel is held inside the screen.
  main.move(screen.left(), screen.top() + screen.height() - 100);
  f = Open();
  m = main.frameGeometry();
  p = f->size();
  ASSERT_GT(m.top() + (m.height() - p.height()) / 2 + p.height(), screen.top() + screen.height());
  EXPECT_EQ(f->frameGeometry().topLeft(), QPoint(screen.left(), screen.top() + screen.height() - p.height()));
  dialogs::UnloadWgenForm();
  Flush();

  // No main window shown: the middle of the screen.
  main.hide();
  f = Open();
  p = f->size();
  EXPECT_EQ(f->frameGeometry().topLeft(), QPoint(screen.left() + (screen.width() - p.width()) / 2,
                                                 screen.top() + (screen.height() - p.height()) / 2));
}

TEST_F(WgenFormTest, LevelModeFollowsTheLastChangedBoxAlsoInTheRepaint) {
  frmWGEN* f = Open();
  Type(f->txtVOLTageHIGH, "0.75");
  EXPECT_EQ(f->LevelMode, 1);
  // The repaint writes amplitude, high, low and offset; the offset changes last.
  Wgen.Offset = 0.1;
  f->ShowWgenState();
  EXPECT_EQ(f->LevelMode, 0);
  EXPECT_EQ(f->FreqMode, 0);
  Type(f->txtPERiod, "0.002");
  EXPECT_EQ(f->FreqMode, 1);
}

TEST_F(WgenFormTest, RenderedPanel) {
  Wgen.Function = "SQU";
  Wgen.SquareDutyCycle = 40;
  Wgen.Frequency = 25000;
  Wgen.Output = true;
  Wgen.ModState = 1;
  Wgen.ModType = "FM";
  Wgen.ModFunction = "SIN";
  Wgen.FmFrequency = 100;
  Wgen.FmDeviation = 500;
  frmWGEN* f = Open();
  const std::string path = SaveShot(*f, "panel_wgen.png");
  QImage img(QString::fromStdString(path));
  ASSERT_FALSE(img.isNull());
  EXPECT_GT(img.width(), 300);
  // A DC generator of the other family: frequency, period and levels off.
  ScopeModel = 1;
  Wgen.Prefix = ":WGEN2";
  Wgen.Function = "DC";
  Wgen.Offset = -1.5;
  Wgen.ModState = 0;
  dialogs::UnloadWgenForm();
  Flush();
  f = Open();
  EXPECT_FALSE(QImage(QString::fromStdString(SaveShot(*f, "panel_wgen_dc.png"))).isNull());
}

}  // namespace
