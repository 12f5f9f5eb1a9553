// The command panel (command line, macro buttons and their editor) and the
// FFT panel, driven through the main window's real widgets, with the lines
// the simulated instrument received.
#include "dialogs/command_panel.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "dialogs/label_forms.h"
#include "dialogs/macro_form.h"
#include "dialogs/settings_form.h"
#include "display/cursors.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/settings_keys.h"
#include "main_window/toolbar_setup.h"
#include "main_window/toolbar_state.h"
#include "platform/widgets.h"
#include "support/main_window_fixture.h"
#include "support/sim_link.h"
#include "support/startup_fixture.h"
#include "support/sweep_traffic.h"
#include "support/widget_driving.h"

using Lines = std::vector<std::string>;

namespace {

class CommandPanelTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    link.Start();
    // The simulated instrument displays channel 1, so a sweep downloads it.
    instrument::NumChannels = 4;
    instrument::OpenInstrument();
    ASSERT_TRUE(instrument::Connected);
    link.Mark();
  }
  void TearDown() override {
    link.Stop();
    acquisition::FreqStop = 0;
    QLocale::setDefault(QLocale::c());
    MainWindowTest::TearDown();
  }
  template <class W = QWidget>
  W* Widget(const std::string& name) const {
    W* w = window->findChild<W*>(QString::fromStdString(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QPushButton* Macro(int index) const { return Widget<QPushButton>("cmdMac(" + std::to_string(index) + ")"); }
  // Replaces an edit box's text by typing over it.
  static void Retype(QLineEdit* e, const std::string& text) {
    e->selectAll();
    if (text.empty())
      e->del();
    else
      Type(e, text);
  }
  std::string Stored(const std::string& key) const {
    auto it = settings->values.find({"Veltrane", "Macros", key});
    return it == settings->values.end() ? "<absent>" : it->second;
  }
  // The lines sent since the last look, each sweep folded into its marker.
  FoldedTraffic Observe() { return FoldTraffic(link.Sent()); }
  SimLink link;
};

dialogs::MacroButton Record(const char* c1, const char* c2, const char* caption, bool sweep) {
  dialogs::MacroButton m;
  m.Command1 = c1;
  m.Command2 = c2;
  m.Caption = caption;
  m.Sweep = sweep;
  return m;
}

TEST_F(CommandPanelTest, ALeftClickSendsTheStoredCommandsAndSweepsWhenAsked) {
  struct Case {
    dialogs::MacroButton record;
    Lines sent;
    Lines calls;
  };
  const Case cases[] = {
      {Record(":TRIGger:FORCe", "", "One", false), {":TRIGger:FORCe"}, {}},
      {Record("", ":DISPlay:CLEar", "Second only", false), {":DISPlay:CLEar"}, {}},
      {Record(":RUN", ":STOP", "Both", true), {":RUN", ":STOP"}, {"ID_Sweep(True)"}},
      {Record("", "", "Sweep only", true), {}, {"ID_Sweep(True)"}},
      // Sent as stored: nothing is taken for a format or changed.
      {Record(":DISPlay:LABel %s %d", "", "Percent", false), {":DISPlay:LABel %s %d"}, {}},
  };
  for (const auto& c : cases) {
    dialogs::MacroButtons[3] = c.record;
    MouseClick(Macro(2), Qt::LeftButton);
    const FoldedTraffic seen = Observe();
    EXPECT_EQ(seen.sent, c.sent) << c.record.Caption;
    EXPECT_EQ(seen.calls, c.calls) << c.record.Caption;
  }
  // Button index n uses record n + 1 only.
  dialogs::MacroButtons[3] = {};
  dialogs::MacroButtons[4] = Record(":STOP", "", "Four", false);
  MouseClick(Macro(2), Qt::LeftButton);
  EXPECT_EQ(link.Sent(), Lines{});
  MouseClick(Macro(3), Qt::LeftButton);
  EXPECT_EQ(link.Sent(), Lines{":STOP"});
}

TEST_F(CommandPanelTest, OtherButtonsDoNothingAndOfflineOnlyTheSweepRuns) {
  dialogs::MacroButtons[1] = Record(":RUN", ":STOP", "Both", true);
  MouseClick(Macro(0), Qt::MiddleButton);
  EXPECT_EQ(link.Sent(), Lines{});
  EXPECT_EQ(ui.dialogs, 0);
  instrument::CloseInstrument();
  link.Mark();
  // Offline the sweep replays the loaded data: the opened file's trigger
  // channel becomes the trigger and the lamp turns green.
  instrument::OfflineTriggerChannel = 2;
  frmKeysight::shaActivity.SetFillColor(0xC0C0C0);
  MouseClick(Macro(0), Qt::LeftButton);
  EXPECT_EQ(link.Sent(), Lines{});
  EXPECT_EQ(instrument::TriggerChannel, 2);
  EXPECT_EQ(instrument::TriggerSource, "CHAN2");
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0x00FF00u);
}

TEST_F(CommandPanelTest, TheEditorStoresTrimmedTextsInTheRecordTheSettingsAndTheCaption) {
  auto recorded = std::make_shared<RecordingSettings>();
  platform::SetSettingsBackend(recorded);
  settings = recorded;
  dialogs::MacroButtons[3] = Record(":RUN", "", "MAC3", false);
  frmKeysight::cmdMac[2].SetCaption("MAC3");
  std::string title;
  std::array<std::string, 3> shown;
  bool sweepShown = true;
  ui.onDialog = [&](QDialog& d) {
    auto* f = dynamic_cast<dialogs::frmMacro*>(&d);
    EXPECT_NE(f, nullptr);
    if (!f) return 0;
    EXPECT_EQ(d.windowTitle(), "Macro command");
    title = f->fraMacro->title().toStdString();
    for (size_t i = 0; i < 3; ++i) shown[i] = f->txtCommand[i]->text().toStdString();
    sweepShown = f->chkSweep->isChecked();
    Retype(f->txtCommand[0], "  Scope stop  ");
    Retype(f->txtCommand[1], " :STOP ");
    Retype(f->txtCommand[2], ":MEASure:VPP CHANnel1 ");
    f->chkSweep->click();
    f->cmdOk->click();
    return d.result();
  };
  MouseClick(Macro(2), Qt::RightButton);
  EXPECT_EQ(ui.dialogs, 1);
  EXPECT_EQ(dialogs::MacroIndex, 3);
  EXPECT_EQ(title, "Macro button : 3");
  EXPECT_EQ(shown, (std::array<std::string, 3>{"MAC3", ":RUN", ""}));
  EXPECT_FALSE(sweepShown);
  EXPECT_EQ(link.Sent(), Lines{});  // the right button sends nothing

  const auto& m = dialogs::MacroButtons[3];
  EXPECT_EQ(m.Caption, "Scope stop");
  EXPECT_EQ(m.Command1, ":STOP");
  EXPECT_EQ(m.Command2, ":MEASure:VPP CHANnel1");
  EXPECT_TRUE(m.Sweep);
  EXPECT_EQ(Stored("Caption3"), "Scope stop");
  EXPECT_EQ(Stored("Command1_3"), ":STOP");
  EXPECT_EQ(Stored("Command2_3"), ":MEASure:VPP CHANnel1");
  EXPECT_EQ(Stored("Sweep3"), "1");
  EXPECT_EQ(recorded->order,
            (std::vector<std::string>{"Macros/Caption3", "Macros/Command1_3", "Macros/Command2_3", "Macros/Sweep3"}));
  EXPECT_EQ(frmKeysight::cmdMac[2].Caption(), "Scope stop");
  EXPECT_EQ(Macro(2)->text(), "Scope stop");
  // The store gives back what the editor wrote, as start-up reads it.
  using K = mainwin::SettingKey;
  EXPECT_EQ(mainwin::ReadText(K::MacroCaption, 3), "Scope stop");
  EXPECT_EQ(mainwin::ReadText(K::MacroCommand2, 3), ":MEASure:VPP CHANnel1");
  EXPECT_TRUE(mainwin::ReadBool(K::MacroSweep, 3));

  // The edited button now does what was stored.
  MouseClick(Macro(2), Qt::LeftButton);
  const FoldedTraffic seen = Observe();
  EXPECT_EQ(seen.sent, (Lines{":STOP", ":MEASure:VPP CHANnel1"}));
  EXPECT_EQ(seen.calls, Lines{"ID_Sweep(True)"});
}

TEST_F(CommandPanelTest, TheTenthButtonUsesTheKeysOfTen) {
  // A sweep stored as "-1" by another tool reads as true and goes back as "1".
  platform::SaveSetting("Veltrane", "Macros", "Sweep10", "-1");
  dialogs::MacroButtons[10] = Record("", "", "MAC10", mainwin::ReadBool(mainwin::SettingKey::MacroSweep, 10));
  bool ticked = false;
  ui.onDialog = [&](QDialog& d) {
    auto& f = dynamic_cast<dialogs::frmMacro&>(d);
    EXPECT_EQ(f.fraMacro->title(), "Macro button : 10");
    ticked = f.chkSweep->isChecked();
    Retype(f.txtCommand[0], "");  // an empty caption is taken as it is
    Retype(f.txtCommand[2], "*CLS");
    f.cmdOk->click();
    return d.result();
  };
  MouseClick(Macro(9), Qt::RightButton);
  EXPECT_TRUE(ticked);
  EXPECT_EQ(Stored("Caption10"), "");
  EXPECT_EQ(Stored("Command1_10"), "");
  EXPECT_EQ(Stored("Command2_10"), "*CLS");
  EXPECT_EQ(Stored("Sweep10"), "1");
  EXPECT_EQ(Macro(9)->text(), "");
}

TEST_F(CommandPanelTest, CancelInTheEditorChangesNothing) {
  dialogs::MacroButtons[5] = Record(":RUN", ":STOP", "Run stop", true);
  frmKeysight::cmdMac[4].SetCaption("Run stop");
  const int writes = settings->writes;
  ui.onDialog = [&](QDialog& d) {
    auto& f = dynamic_cast<dialogs::frmMacro&>(d);
    Retype(f.txtCommand[0], "Changed");
    Retype(f.txtCommand[1], "*RST");
    f.chkSweep->click();
    f.cmdCancel->click();
    return d.result();
  };
  MouseClick(Macro(4), Qt::RightButton);
  EXPECT_EQ(ui.dialogs, 1);
  const auto& m = dialogs::MacroButtons[5];
  EXPECT_EQ(m.Caption, "Run stop");
  EXPECT_EQ(m.Command1, ":RUN");
  EXPECT_EQ(m.Command2, ":STOP");
  EXPECT_TRUE(m.Sweep);
  EXPECT_EQ(settings->writes, writes);
  EXPECT_EQ(Macro(4)->text(), "Run stop");
  EXPECT_EQ(dialogs::MacroIndex, 5);  // kept after the editor closed
}

TEST_F(CommandPanelTest, SetFollowsTheView) {
  QLineEdit* line = Widget<QLineEdit>("txtCommand");
  QPushButton* set = Widget<QPushButton>("cmdSet(0)");
  instrument::ScopeView = true;
  // Time view: the typed line, without the blanks around it, exactly as typed.
  Type(line, "  :TRIGger:EDGE:LEVel 0.5;:DISPlay:LABel 1  ");
  EXPECT_EQ(frmKeysight::txtCommand.Text(), "  :TRIGger:EDGE:LEVel 0.5;:DISPlay:LABel 1  ");
  set->click();
  EXPECT_EQ(link.Sent(), Lines{":TRIGger:EDGE:LEVel 0.5;:DISPlay:LABel 1"});
  Retype(line, "%n%s");
  set->click();
  EXPECT_EQ(link.Sent(), Lines{"%n%s"});
  Retype(line, "   ");
  set->click();
  EXPECT_EQ(link.Sent(), Lines{""});  // an empty command line goes out as an empty line

  // Split display: only a sweep, whichever Set was clicked; neither the
  // command line nor the spectrum span goes out, whatever the view.
  instrument::MdiSpectrumOn = true;
  instrument::ScopeView = false;
  acquisition::FreqStop = 50e6;
  display::Cursors[1].SpanCentre = 123;
  Widget<QPushButton>("cmdSet(1)")->click();
  set->click();
  const FoldedTraffic seen = Observe();
  EXPECT_EQ(seen.sent, Lines{});
  EXPECT_EQ(seen.calls, (Lines{"ID_Sweep(True)", "ID_Sweep(True)"}));
  EXPECT_EQ(display::Cursors[1].SpanCentre, 123);
}

TEST_F(CommandPanelTest, SpectrumViewSetsTheSpanFromTheMegahertzBoxes) {
  instrument::MathPrefix = ":FUNC1";  // as the tool-bar set-up leaves it for the X3000
  instrument::ScopeView = false;
  instrument::MdiSpectrumOn = false;
  frmKeysight::fraFFT.SetVisible(true);
  QPushButton* set = Widget<QPushButton>("cmdSet(1)");
  Type(Widget<QLineEdit>("txtMHz(0)"), "10");
  Type(Widget<QLineEdit>("txtMHz(1)"), "2");
  // No spectrum yet: the status line is cleared and nothing else happens.
  frmKeysight::lblScreen.SetCaption("Span too small!");
  display::Cursors[1].SpanCentre = 123;
  set->click();
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
  EXPECT_EQ(link.Sent(), Lines{});
  EXPECT_EQ(display::Cursors[1].SpanCentre, 123);

  // A stored spectrum of 1024 points at 100 MSa/s: centre and span reach the
  // instrument's math FFT in hertz.
  acquisition::SampleRateK = 100000;
  acquisition::FftLength = 1024;
  acquisition::FreqStop = 50e6;
  set->click();
  EXPECT_EQ(display::Cursors[1].SpanCentre, 10e6);
  // Only the span goes out: the command line is not sent in this view.
  EXPECT_EQ(link.Sent(), (Lines{":FUNC1:FFT:CENTer 10000000", ":FUNC1:FFT:SPAN 2000000"}));

  // A box that holds no number sets nothing and is named in the status line.
  for (const char* text : {"wide", "2x", "", "1e400"}) {
    Retype(Widget<QLineEdit>("txtMHz(1)"), text);
    display::Cursors[1].SpanCentre = 123;
    set->click();
    EXPECT_EQ(link.Sent(), Lines{}) << text;
    EXPECT_EQ(display::Cursors[1].SpanCentre, 123) << text;
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), "FFT: not a number in Span") << text;
  }
  Retype(Widget<QLineEdit>("txtMHz(0)"), "12abc");
  set->click();
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "FFT: not a number in Center, Span");
  EXPECT_EQ(link.Sent(), Lines{});
  // The boxes are read in the user's locale; a Set that succeeds clears the message.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Retype(Widget<QLineEdit>("txtMHz(0)"), "12,5");
  Retype(Widget<QLineEdit>("txtMHz(1)"), "0,25");
  set->click();
  EXPECT_EQ(link.Sent(), (Lines{":FUNC1:FFT:CENTer 12500000", ":FUNC1:FFT:SPAN 250000"}));
  EXPECT_EQ(display::Cursors[1].SpanCentre, 12.5e6);
  EXPECT_NE(frmKeysight::lblScreen.Caption().rfind("FFT: not a number", 0), 0u);
}

TEST_F(CommandPanelTest, PanelsShowTheirControls) {
  auto* visa = Widget<QGroupBox>("fraVISA");
  auto* fft = Widget<QGroupBox>("fraFFT");
  window->show();
  EXPECT_EQ(visa->title(), "VISA Command - Macro commands");
  EXPECT_EQ(fft->title(), "FTT");
  EXPECT_TRUE(visa->isVisible());
  EXPECT_FALSE(fft->isVisible());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Macro(i)->text().toStdString(), "MAC" + std::to_string(i + 1));
  EXPECT_EQ(Widget<QLineEdit>("txtMHz(0)")->toolTip(), "Center frequency (MHz)");
  EXPECT_EQ(Widget<QLineEdit>("txtMHz(1)")->toolTip(), "Span width (MHz)");

  // What the spectrum acquisition and the sweep switch reaches the widgets.
  frmKeysight::fraFFT.SetVisible(true);
  frmKeysight::fraVISA.SetVisible(false);
  EXPECT_TRUE(fft->isVisible());
  EXPECT_FALSE(visa->isVisible());
  frmKeysight::txtMHz[0].SetEnabled(false);
  frmKeysight::cmdSet[1].SetEnabled(false);
  frmKeysight::txtMHz[2].SetText("200");
  frmKeysight::lblAVGCount.SetCaption("3");
  frmKeysight::pgbFFT.SetRange(0, 40);
  frmKeysight::pgbFFT.SetValue(10);
  EXPECT_FALSE(Widget<QLineEdit>("txtMHz(0)")->isEnabled());
  EXPECT_FALSE(Widget<QPushButton>("cmdSet(1)")->isEnabled());
  EXPECT_EQ(Widget<QLineEdit>("txtMHz(2)")->text(), "200");
  EXPECT_EQ(Widget<QLabel>("lblAVGCount")->text(), "3");
  EXPECT_EQ(Widget<QProgressBar>("pgbFFT")->maximum(), 40);
  EXPECT_EQ(Widget<QProgressBar>("pgbFFT")->value(), 10);

  // The ribbon and the stop button reach their handlers.
  auto* bw = Widget<QPushButton>("ssrBW");
  bw->click();
  EXPECT_TRUE(frmKeysight::ssrBW.Value());
  EXPECT_TRUE(bw->isChecked());
  bw->click();
  EXPECT_FALSE(frmKeysight::ssrBW.Value());
  EXPECT_FALSE(bw->isChecked());
  frmKeysight::ssrBW.SetValue(true);  // as start-up sets it from the settings
  EXPECT_TRUE(bw->isChecked());
  acquisition::DftAbort = false;
  Widget<QPushButton>("cmdStop")->click();
  EXPECT_TRUE(acquisition::DftAbort);  // the stop request of a running measurement
  EXPECT_EQ(acquisition::BwLimitMHz, 200);  // the ribbon's handler read the stop box
  EXPECT_EQ(link.Sent(), Lines{});
}

// The tool bar opens the dialogs; what they change reaches the program.
TEST_F(CommandPanelTest, TheToolsOpenTheDialogsThroughTheDispatcher) {
  mainwin::SetToolbar();
  platform::SaveSetting("Veltrane", "Setup", "Channels", "4");
  ui.onDialog = [](QDialog& d) {
    auto& f = dynamic_cast<dialogs::frmSettings&>(d);
    f.optChannels[0]->click();
    f.cmdOk->click();
    return d.result();
  };
  Click("ID_Settings");
  EXPECT_EQ(ui.dialogs, 1);
  EXPECT_FALSE(instrument::Connected);  // closed for the dialog, not reopened
  EXPECT_EQ(platform::GetSetting("Veltrane", "Setup", "Channels"), "2");
  EXPECT_EQ(instrument::NumChannels, 4);  // offline the program works with 4
  EXPECT_EQ(instrument::VisaAddress, "");  // the stored address, empty here

  instrument::VisaAddress = link.sim->Address();
  instrument::OpenInstrument();
  ASSERT_TRUE(instrument::Connected);
  link.Mark();
  mainwin::MenuChannel = 1;
  ui.onDialog = [](QDialog& d) {
    auto& f = dynamic_cast<dialogs::frmChannelLabel&>(d);
    EXPECT_EQ(f.windowTitle(), "Channel[1]");
    Type(f.txtLabel, "Trig in");
    f.cmdOk->click();
    return d.result();
  };
  Click("ID_CHANLBL");
  EXPECT_EQ(ui.dialogs, 2);
  const FoldedTraffic seen = Observe();
  EXPECT_EQ(seen.sent, Lines{":CHANnel1:LABel \"Trig in\""});
  EXPECT_EQ(seen.calls, Lines{"ID_Sweep(True)"});
  EXPECT_EQ(instrument::Channels[1].Label, "Trig in");
}

}  // namespace
