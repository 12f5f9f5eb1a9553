// The settings, About, channel label and annotation dialogs, driven through
// their real widgets; the instrument commands checked by the lines the
// simulated instrument received.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include "acquisition/spectrum_settings.h"
#include "dialogs/about_form.h"
#include "dialogs/forms.h"
#include "dialogs/label_forms.h"
#include "dialogs/settings_form.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/state.h"
#include "main_window/toolbar_state.h"
#include "platform/controls.h"
#include "platform/widgets.h"
#include "support/reset.h"
#include "support/startup_fixture.h"
#include "support/sim_link.h"
#include "support/sweep_traffic.h"
#include "support/widget_driving.h"

using Lines = std::vector<std::string>;

namespace {

// Looks the value up directly in the backend's map. The "<absent>" marker separates a key that was
// never written from one stored as an empty string, which some tests expect.
std::string Stored(const platform::MemorySettings& s, const char* section, const char* key) {
  auto it = s.values.find({"Veltrane", section, key});
  return it == s.values.end() ? "<absent>" : it->second;
}

// Replaces the whole text through key events: typing over a selection overwrites it. For an empty
// text there is nothing to type and the selection would stay, so it is deleted instead.
void Retype(QLineEdit* e, const std::string& text) {
  e->selectAll();
  if (text.empty())
    e->del();
  else
    Type(e, text);
}

// Creates a form through the factory and hands it over as its concrete class. Ownership moves only
// after the cast succeeds: on a mismatch the first pointer still owns the dialog and destroys it,
// the failure is recorded and null is returned. Callers therefore assert the result before using
// it.
template <class D>
std::unique_ptr<D> Open(mainwin::Form form) {
  std::unique_ptr<QDialog> d = dialogs::CreateForm(form);
  auto* typed = dynamic_cast<D*>(d.get());
  EXPECT_NE(typed, nullptr);
  if (typed) d.release();
  return std::unique_ptr<D>(typed);
}

// ---------------------------------------------------------------- settings

class SettingsDialogTest : public StateTest {
 protected:
  // Writes through the platform layer, so the value reaches whichever backend is installed at that
  // moment.
  void Store(const char* section, const char* key, const char* value) {
    platform::SaveSetting("Veltrane", section, key, value);
  }
  // Reads from the fixture's own settings pointer, so a test that installs another backend must
  // redirect that pointer too. The leading :: is needed because this member hides the free
  // function of the same name.
  std::string Stored(const char* section, const char* key) const { return ::Stored(*settings, section, key); }
};

TEST_F(SettingsDialogTest, LoadShowsTheStoredSetupAndTheVariables) {
  Store("Setup", "VISA", "USB0::0x0957::0x1797::MY123::0::INSTR");
  // Differs from the stored address on purpose: the text box has to show the setting, not this
  // variable.
  instrument::VisaAddress = "something else in use";
  Store("Setup", "DSO", "1");
  Store("Setup", "Channels", "4");
  // Starts at 2 while the setting says 4, so the later check for 4 proves that loading the dialog
  // updates the variable.
  instrument::NumChannels = 2;
  instrument::DvmOption = true;
  instrument::WgenOption = false;
  acquisition::FourierAlgo = 3;
  acquisition::FourierAuto = 0;
  auto f = Open<dialogs::frmSettings>(mainwin::Form::frmSettings);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "Settings");
  EXPECT_EQ(f->txtVISA->text(), "USB0::0x0957::0x1797::MY123::0::INSTR");
  EXPECT_EQ(f->cboDSO->currentIndex(), 1);
  EXPECT_EQ(f->cboDSO->currentText(), "Keysight X3000");
  // The first button stands for two channels and the second for four, so a stored 4 checks the
  // second.
  EXPECT_FALSE(f->optChannels[0]->isChecked());
  EXPECT_TRUE(f->optChannels[1]->isChecked());
  EXPECT_EQ(instrument::NumChannels, 4);  // reloaded from the setting
  EXPECT_TRUE(f->chkDVM->isChecked());
  EXPECT_FALSE(f->chkWGEN->isChecked());
  // The algorithm number counts from 1 and the buttons from 0: FourierAlgo 3 checks optFFT[2].
  EXPECT_TRUE(f->optFFT[2]->isChecked());
  EXPECT_FALSE(f->chkAuto->isChecked());
  for (auto* o : f->optFFT) EXPECT_TRUE(o->isEnabled());
  EXPECT_EQ(f->optFFT[2]->text(), "DFT (VY SLOW !)");
  EXPECT_EQ(f->txtVISA->toolTip(), "VISA USB String");
  // The help text: four lines joined by CR LF.
  EXPECT_EQ(dialogs::frmSettings::HelpText(),
            "The VISA USB address of your oscilloscope uses this format:\r\n"
            "USB0::0x0957::0x1797::SERIAL_NUMBER::0::INSTR\r\n"
            " with the SERIAL NUMBER of your oscilloscope embedded in the string.\r\n"
            "Please use the KEYSIGHT BENCHVUE software to retrieve the VISA USB address of your Keysight "
            "oscilloscope");
  // Each CR LF pair must count as one paragraph break. Three pairs give four blocks; breaking at
  // both characters would give more.
  EXPECT_EQ(f->txtHelp->document()->blockCount(), 4);
  EXPECT_EQ(f->txtHelp->document()->findBlockByNumber(2).text().toStdString(),
            " with the SERIAL NUMBER of your oscilloscope embedded in the string.");
}

TEST_F(SettingsDialogTest, AutoGreysTheTwoModuleEnginesOnly) {
  acquisition::FourierAlgo = 2;
  acquisition::FourierAuto = 1;
  auto f = Open<dialogs::frmSettings>(mainwin::Form::frmSettings);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->chkAuto->isChecked());
  // The selected engine stays checked even though Auto greys its button, so the choice is not lost
  // while Auto is on.
  EXPECT_TRUE(f->optFFT[1]->isChecked());
  EXPECT_TRUE(f->optFFT[0]->isEnabled());
  EXPECT_FALSE(f->optFFT[1]->isEnabled());
  EXPECT_FALSE(f->optFFT[2]->isEnabled());
  // Auto was on, so this click turns it off and frees both buttons; the next click greys them
  // again without reopening the dialog.
  f->chkAuto->click();
  EXPECT_TRUE(f->optFFT[1]->isEnabled());
  EXPECT_TRUE(f->optFFT[2]->isEnabled());
  f->chkAuto->click();
  EXPECT_FALSE(f->optFFT[2]->isEnabled());
  f->optFFT[0]->click();  // "FFT A" stays selectable
  EXPECT_TRUE(f->optFFT[0]->isChecked());
}

TEST_F(SettingsDialogTest, OkTakesEveryControlIntoTheVariablesAndTheSettings) {
  // This backend also notes the order of the writes. It is installed for the program and put in
  // the fixture's pointer as well, otherwise Stored would look into the old one.
  auto recorded = std::make_shared<RecordingSettings>();
  platform::SetSettingsBackend(recorded);
  settings = recorded;
  Store("Setup", "DSO", "0");
  Store("Setup", "Channels", "4");
  acquisition::FourierAlgo = 2;
  acquisition::FourierAuto = 1;
  auto f = Open<dialogs::frmSettings>(mainwin::Form::frmSettings);
  ASSERT_TRUE(f);
  // The blanks around the address are there to be trimmed: neither the variable nor the setting
  // may contain them after OK.
  Type(f->txtVISA, "   USB0::0x0957::0x1797::SN42::0::INSTR  ");
  f->optChannels[0]->click();
  // Auto has to go off before the third engine is chosen, because a click on a disabled button has
  // no effect.
  f->chkAuto->click();
  f->optFFT[2]->click();
  f->chkDVM->click();
  f->chkWGEN->click();
  f->cboDSO->setCurrentIndex(1);
  f->cmdOk->click();
  EXPECT_EQ(f->result(), QDialog::Accepted);
  EXPECT_EQ(instrument::VisaAddress, "USB0::0x0957::0x1797::SN42::0::INSTR");
  EXPECT_EQ(acquisition::FourierAlgo, 3);
  EXPECT_EQ(acquisition::FourierAuto, 0);
  EXPECT_TRUE(instrument::DvmOption);
  EXPECT_TRUE(instrument::WgenOption);
  EXPECT_EQ(instrument::NumChannels, 2);
  EXPECT_EQ(Stored("Setup", "VISA"), "USB0::0x0957::0x1797::SN42::0::INSTR");
  EXPECT_EQ(Stored("FFT", "Algo"), "3");
  EXPECT_EQ(Stored("FFT", "Auto"), "0");
  EXPECT_EQ(Stored("Setup", "DSO"), "1");
  EXPECT_EQ(Stored("Setup", "Channels"), "2");
  EXPECT_EQ(Stored("Setup", "DVM"), "1");
  EXPECT_EQ(Stored("Setup", "WGEN"), "1");
  // Takes the last seven writes, which are the ones OK makes, as "section/key" names in the order
  // they happened.
  const std::vector<std::string> order(recorded->order.end() - 7, recorded->order.end());
  EXPECT_EQ(order, (std::vector<std::string>{"Setup/VISA", "FFT/Algo", "FFT/Auto", "Setup/DSO", "Setup/Channels",
                                             "Setup/DVM", "Setup/WGEN"}));
  // 2 stored above plus 7 from OK make 9, so opening the dialog and clicking its controls wrote
  // nothing.
  EXPECT_EQ(recorded->order.size(), 9u);  // the two stored before the dialog, and these
}

TEST_F(SettingsDialogTest, NoSelectionIsStoredAsSuch) {
  // "Algo" 0 selects no engine, "DSO" -1 no family; OK keeps both.
  Store("FFT", "Algo", "0");
  Store("Setup", "DSO", "-1");
  Store("Setup", "Channels", "4");
  acquisition::FourierAlgo = 0;
  instrument::DvmOption = true;
  auto f = Open<dialogs::frmSettings>(mainwin::Form::frmSettings);
  ASSERT_TRUE(f);
  // With the algorithm at 0 there is no matching button, as the buttons stand for 1 to 3.
  for (auto* o : f->optFFT) EXPECT_FALSE(o->isChecked());
  EXPECT_EQ(f->cboDSO->currentIndex(), -1);
  f->cmdOk->click();
  // OK turns "no button checked" back into 0 and, below, "no entry" back into -1, so opening and
  // confirming the dialog does not alter these settings.
  EXPECT_EQ(Stored("FFT", "Algo"), "0");
  EXPECT_EQ(Stored("Setup", "DSO"), "-1");
  EXPECT_EQ(Stored("Setup", "Channels"), "4");
  EXPECT_EQ(Stored("Setup", "DVM"), "1");
  // The address was never stored in this test, so an empty string here, rather than "<absent>",
  // shows that OK wrote the empty text box.
  EXPECT_EQ(Stored("Setup", "VISA"), "");  // nothing is validated
}

TEST_F(SettingsDialogTest, CancelWritesNothing) {
  Store("Setup", "Channels", "4");
  instrument::VisaAddress = "TCPIP0::10.0.0.1::INSTR";
  acquisition::FourierAlgo = 1;
  auto f = Open<dialogs::frmSettings>(mainwin::Form::frmSettings);
  ASSERT_TRUE(f);
  // Counted after the dialog has opened, so the comparison below covers only what the clicks and
  // Cancel do.
  const int writes = settings->writes;
  Type(f->txtVISA, "USB0::other");
  f->optFFT[2]->click();
  f->chkDVM->click();
  f->optChannels[0]->click();
  f->cmdCancel->click();
  EXPECT_EQ(f->result(), QDialog::Rejected);
  EXPECT_EQ(settings->writes, writes);
  // Still the value from before the dialog: typing changes the text box alone, and only OK copies
  // it to the variable.
  EXPECT_EQ(instrument::VisaAddress, "TCPIP0::10.0.0.1::INSTR");
  EXPECT_EQ(acquisition::FourierAlgo, 1);
  EXPECT_FALSE(instrument::DvmOption);
  // The click on the two-channel button left no trace. The 4 comes from the setting, which is read
  // when the dialog opens.
  EXPECT_EQ(instrument::NumChannels, 4);  // what the load read, no more
}

// ---------------------------------------------------------------- About

class AboutDialogTest : public StateTest {};

TEST_F(AboutDialogTest, ShowsTheVersionAndOpensTheLink) {
  // The caption is built from three numbers passed in, so it can be checked with fixed values,
  // independent of the version macros used below.
  EXPECT_EQ(dialogs::frmAbout::VersionCaption(1, 0, 1), "Veltrane V1.0.1");
  auto f = Open<dialogs::frmAbout>(mainwin::Form::frmAbout);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "About Veltrane");
  EXPECT_EQ(f->lblVersion->text().toStdString(),
            "Veltrane V" + std::to_string(VELTRANE_VERSION_MAJOR) + "." + std::to_string(VELTRANE_VERSION_MINOR) +
                "." + std::to_string(VELTRANE_VERSION_PATCH));
  EXPECT_EQ(f->lblVisa->text(), "Agilent/Keysight VISA COM 5.5 Library required.");
  EXPECT_FALSE(f->imgAbout->pixmap().isNull());
  // Gives the form its preferred size before a mouse click is aimed at one of its children.
  f->resize(f->sizeHint());
  MouseClick(f->sstZelt, Qt::LeftButton);
  ASSERT_EQ(ui.opened.size(), 1u);
  // Both sides are compared as QUrl, so a difference in spelling that QUrl normalizes does not
  // fail the test.
  EXPECT_EQ(QUrl(QString::fromStdString(ui.opened[0])), QUrl(dialogs::kAboutLink));
  EXPECT_TRUE(ui.boxes.empty());
  // A shell failure is told by the link opener.
  ui.openResult = false;
  // The same click again, now with opening set to fail: one message box must appear, where the
  // successful click showed none.
  MouseClick(f->sstZelt, Qt::LeftButton);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "No association for file extension");
  f->cmdOk->click();
  EXPECT_EQ(f->result(), QDialog::Accepted);
}

// ------------------------------------------------- label and annotation

class LabelDialogTest : public StateTest {
 protected:
  // The simulated instrument must be running before OpenInstrument connects to it. Mark comes
  // last, so the lines exchanged while connecting do not show up in what a test observes.
  void SetUp() override {
    StateTest::SetUp();
    link.Start();
    // The simulated instrument displays channel 1, so a sweep downloads it.
    instrument::NumChannels = 4;
    instrument::OpenInstrument();
    ASSERT_TRUE(instrument::Connected);
    link.Mark();
  }
  // Undoes SetUp in reverse: the link is stopped before the base fixture cleans up.
  void TearDown() override {
    link.Stop();
    StateTest::TearDown();
  }
  // The lines sent since the last look, each sweep folded into its marker.
  FoldedTraffic Observe() { return FoldTraffic(link.Sent()); }
  // Each call to Sent returns the lines since the previous look and moves on, so successive checks
  // in a test see separate stretches of traffic.
  SimLink link;
};

TEST_F(LabelDialogTest, TheChannelLabelIsSentTrimmedAndKept) {
  mainwin::MenuChannel = 2;
  instrument::Channels[2].Label = "CLK";
  auto f = Open<dialogs::frmChannelLabel>(mainwin::Form::frmChannelLabel);
  ASSERT_TRUE(f);
  // The title carries the channel number taken from MenuChannel when the form was created.
  EXPECT_EQ(f->windowTitle(), "Channel[2]");
  EXPECT_EQ(f->faLabel->title(), "Label");
  EXPECT_EQ(f->txtLabel->text(), "CLK");
  // The cursor stands behind the last character, at 3 for "CLK", so typing continues the existing
  // label.
  EXPECT_EQ(f->txtLabel->cursorPosition(), 3);
  EXPECT_EQ(link.Sent(), Lines{});

  mainwin::MenuChannel = 3;
  // A running instrument makes the sweep after OK digitize, seen below as ID_Sweep(True); when
  // stopped, the argument is False.
  instrument::ScopeStopped = false;
  f = Open<dialogs::frmChannelLabel>(mainwin::Form::frmChannelLabel);
  ASSERT_TRUE(f);
  Type(f->txtLabel, "   Probe A  ");
  f->cmdOk->click();
  EXPECT_EQ(f->result(), QDialog::Accepted);
  FoldedTraffic seen = Observe();
  // The outer blanks are removed and the inner one is kept: "   Probe A  " goes out as "Probe A".
  EXPECT_EQ(seen.sent, Lines{":CHANnel3:LABel \"Probe A\""});
  EXPECT_EQ(seen.calls, Lines{"ID_Sweep(True)"});
  EXPECT_EQ(instrument::Channels[3].Label, "Probe A");  // also as the sweep read it back

  // Cleared: two double quotes; a stopped instrument is not digitized.
  instrument::ScopeStopped = true;
  f = Open<dialogs::frmChannelLabel>(mainwin::Form::frmChannelLabel);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->txtLabel->text(), "Probe A");
  // Clear only empties the text box. The check below sees no traffic until OK sends the empty
  // label.
  f->cmdClear->click();
  EXPECT_EQ(f->txtLabel->text(), "");
  EXPECT_EQ(link.Sent(), Lines{});
  f->cmdOk->click();
  seen = Observe();
  EXPECT_EQ(seen.sent, Lines{":CHANnel3:LABel \"\""});
  EXPECT_EQ(seen.calls, Lines{"ID_Sweep(False)"});
  EXPECT_EQ(instrument::Channels[3].Label, "");
}

TEST_F(LabelDialogTest, CancelSendsNothingAndQuotesStayInsideTheText) {
  mainwin::MenuChannel = 1;
  instrument::Channels[1].Label = "A";
  auto f = Open<dialogs::frmChannelLabel>(mainwin::Form::frmChannelLabel);
  ASSERT_TRUE(f);
  // The typed text must reach neither the instrument nor the channel table, since Cancel follows.
  Type(f->txtLabel, "BC");
  f->cmdCancel->click();
  EXPECT_EQ(f->result(), QDialog::Rejected);
  EXPECT_EQ(link.Sent(), Lines{});
  EXPECT_EQ(instrument::Channels[1].Label, "A");

  // A typed quote cannot end the string early, nor a pasted line feed the command.
  f = Open<dialogs::frmChannelLabel>(mainwin::Form::frmChannelLabel);
  ASSERT_TRUE(f);
  // Set from code because a line feed cannot be entered by a plain key press in a single-line
  // field.
  f->txtLabel->setText(QString::fromUtf8("say \"hi\"\n:STOP"));
  f->cmdOk->click();
  // Each of the two quotes is doubled and the line feed is dropped, so ":STOP" stays part of the
  // label and everything travels as one command.
  EXPECT_EQ(Observe().sent, Lines{":CHANnel1:LABel \"say \"\"hi\"\":STOP\""});
}

// Sending doubles a quote and reading back must halve it again. If either step were missing or
// done twice, the label would change from trip to trip, for instance a"b growing to a""b.
TEST_F(LabelDialogTest, AQuoteInALabelSurvivesEveryRoundTrip) {
  mainwin::MenuChannel = 1;
  instrument::ScopeStopped = false;
  for (int trip = 0; trip < 3; ++trip) {
    auto f = Open<dialogs::frmChannelLabel>(mainwin::Form::frmChannelLabel);
    ASSERT_TRUE(f);
    // Only the first trip types. The later ones open with what the previous sweep read back and
    // confirm it unchanged.
    if (trip == 0) Type(f->txtLabel, "a\"b");
    EXPECT_EQ(f->txtLabel->text(), "a\"b") << trip;
    f->cmdOk->click();
    const FoldedTraffic seen = Observe();
    EXPECT_EQ(seen.sent, Lines{":CHANnel1:LABel \"a\"\"b\""}) << trip;
    EXPECT_EQ(seen.calls, Lines{"ID_Sweep(True)"});
    EXPECT_EQ(instrument::Channels[1].Label, "a\"b") << trip;  // as the sweep read it back
  }
}

TEST_F(LabelDialogTest, AMenuChannelOutsideTheTableSendsNothing) {
  // The labels in these tests belong to channels 1 to 4, so 0 names no channel. The form still
  // opens, but OK must not send a command for it.
  mainwin::MenuChannel = 0;
  auto f = Open<dialogs::frmChannelLabel>(mainwin::Form::frmChannelLabel);
  ASSERT_TRUE(f);
  Type(f->txtLabel, "X");
  f->cmdOk->click();
  EXPECT_EQ(link.Sent(), Lines{});
}

// The lines that are not queries.
Lines Commands(const Lines& sent) {
  Lines out;
  // Keeps each line that does not end in a question mark. The test for an empty line comes first
  // because back() must not be called on an empty string.
  for (const auto& l : sent)
    if (l.empty() || l.back() != '?') out.push_back(l);
  return out;
}

TEST_F(LabelDialogTest, TheAnnotationDialogFillsItsControlsWithoutSending) {
  // The instrument shows an annotation (the state the dialog re-reads); the
  // program's copies are stale.
  for (const char* c : {":DISPlay:ANNotation:TEXT \"Bench 3\"", ":DISPlay:ANNotation:COLor MARKer",
                        ":DISPlay:ANNotation:BACKground INVerted", ":DISPlay:ANNotation 1"})
    instrument::SendCommand(c);
  instrument::AnnotationOn = false;
  instrument::AnnotationText = "stale";
  instrument::AnnotationColor = "RED";
  instrument::AnnotationBackground = "OPAQ";
  // Drops the four set-up commands from the record, so the next look shows only what the dialog
  // itself sends.
  link.Mark();
  auto f = Open<dialogs::frmAnnotation>(mainwin::Form::frmAnnotation);
  ASSERT_TRUE(f);
  // Opening the dialog while connected asks for the four annotation values, in this order, and
  // sends no command that would change them.
  EXPECT_EQ(link.Sent(), (Lines{":DISPlay:ANNotation?", ":DISPlay:ANNotation:TEXT?", ":DISPlay:ANNotation:COLor?",
                                ":DISPlay:ANNotation:BACKground?"}));
  EXPECT_FALSE(f->Updating);
  EXPECT_EQ(f->windowTitle(), "Annotation");
  EXPECT_EQ(f->fraAnnotation->title(), "Annotation");
  // The instrument answers with short forms. "MARK" has to select the entry "MARKer", and the
  // background is matched the same way.
  EXPECT_EQ(f->cboColor->currentText(), "MARKer");
  EXPECT_EQ(f->cboBackGround->currentText(), "INVerted");
  EXPECT_TRUE(f->ssrON->isChecked());
  EXPECT_EQ(f->txtLabel->text(), "Bench 3");
  EXPECT_EQ(f->txtLabel->cursorPosition(), 7);
  // The short form read back is still there. Had filling the combo run the user's selection path,
  // the variable would hold the entry's full text, "MARKer".
  EXPECT_EQ(instrument::AnnotationColor, "MARK");  // the controls' writes stored nothing
}

TEST_F(LabelDialogTest, AnswersThatNameNoItemLeaveTheCombosAsTheyAre) {
  // Closed first, because a connected dialog would read the annotation back and replace the values
  // set below.
  instrument::CloseInstrument();
  link.Mark();
  instrument::AnnotationColor = "BLUE";
  instrument::AnnotationBackground = "";
  instrument::AnnotationOn = false;
  auto f = Open<dialogs::frmAnnotation>(mainwin::Form::frmAnnotation);
  ASSERT_TRUE(f);
  // Neither "BLUE" nor an empty string matches an entry, so both combos stay without a selection
  // instead of falling back to the first one.
  EXPECT_EQ(f->cboColor->currentIndex(), -1);
  EXPECT_EQ(f->cboBackGround->currentIndex(), -1);
  EXPECT_FALSE(f->ssrON->isChecked());
  EXPECT_EQ(link.Sent(), Lines{});
}

// Without a connection the variables are the only source. Their short forms select the full
// entries, and showing them must not write the full text back: "WHIT" stays "WHIT".
TEST_F(LabelDialogTest, OfflineTheAnnotationDialogShowsWhatIsSetAndReadsNothing) {
  instrument::CloseInstrument();
  link.Mark();
  instrument::AnnotationOn = true;
  instrument::AnnotationText = "Bench 3";
  instrument::AnnotationColor = "WHIT";
  instrument::AnnotationBackground = "TRAN";
  auto f = Open<dialogs::frmAnnotation>(mainwin::Form::frmAnnotation);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->txtLabel->text(), "Bench 3");
  EXPECT_EQ(f->cboColor->currentText(), "WHITe");
  EXPECT_EQ(f->cboBackGround->currentText(), "TRANsparent");
  EXPECT_TRUE(f->ssrON->isChecked());
  EXPECT_TRUE(instrument::AnnotationOn);
  EXPECT_EQ(instrument::AnnotationText, "Bench 3");
  EXPECT_EQ(instrument::AnnotationColor, "WHIT");
  EXPECT_EQ(instrument::AnnotationBackground, "TRAN");
  EXPECT_EQ(link.Sent(), Lines{});
}

TEST_F(LabelDialogTest, ColourBackgroundAndOnActAtOnce) {
  auto f = Open<dialogs::frmAnnotation>(mainwin::Form::frmAnnotation);
  ASSERT_TRUE(f);
  EXPECT_EQ(Commands(link.Sent()), Lines{});  // opening only reads the annotation back
  // A letter typed into a combo picks the entry that starts with it, which counts as a choice by
  // the user and is sent without waiting for OK.
  Type(f->cboColor, "W");  // the user picks "WHITe"
  EXPECT_EQ(link.Sent(), Lines{":DISPlay:ANNotation:COLor WHITe"});
  // A choice by the user stores the entry's full text, unlike the short form kept after reading
  // back from the instrument.
  EXPECT_EQ(instrument::AnnotationColor, "WHITe");
  Type(f->cboBackGround, "T");
  EXPECT_EQ(link.Sent(), Lines{":DISPlay:ANNotation:BACKground TRANsparent"});
  EXPECT_EQ(instrument::AnnotationBackground, "TRANsparent");

  // On: the text first, then the switch; off: only the switch.
  Type(f->txtLabel, "  Lab note ");
  // The text typed above has not been sent yet. Switching on sends it trimmed, so the annotation
  // does not appear with an outdated text.
  f->ssrON->click();
  EXPECT_EQ(link.Sent(), (Lines{":DISPlay:ANNotation:TEXT \"Lab note\"", ":DISPlay:ANNotation 1"}));
  EXPECT_TRUE(instrument::AnnotationOn);
  EXPECT_EQ(instrument::AnnotationText, "Lab note");
  f->ssrON->click();
  EXPECT_EQ(link.Sent(), Lines{":DISPlay:ANNotation 0"});
  EXPECT_FALSE(instrument::AnnotationOn);
}

TEST_F(LabelDialogTest, SetKeepsTheDialogOpenOkSweepsCancelSendsNothingMore) {
  instrument::SendCommand(":DISPlay:ANNotation:TEXT \"old\"");
  link.Mark();
  auto f = Open<dialogs::frmAnnotation>(mainwin::Form::frmAnnotation);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->txtLabel->text(), "old");
  EXPECT_EQ(Commands(link.Sent()), Lines{});
  // Retype replaces "old" completely, blanks included, so that the trimming done by Set can be
  // seen in the command.
  Retype(f->txtLabel, " first ");
  f->cmdSet->click();
  EXPECT_EQ(link.Sent(), Lines{":DISPlay:ANNotation:TEXT \"first\""});
  EXPECT_EQ(instrument::AnnotationText, "first");
  EXPECT_EQ(f->result(), 0);  // still open

  // As in the label dialog, Clear touches only the text box. The empty text goes out with OK,
  // followed by the sweep.
  f->cmdClear->click();
  EXPECT_EQ(f->txtLabel->text(), "");
  EXPECT_EQ(link.Sent(), Lines{});
  instrument::ScopeStopped = true;
  f->cmdOk->click();
  const FoldedTraffic seen = Observe();
  EXPECT_EQ(seen.sent, Lines{":DISPlay:ANNotation:TEXT \"\""});
  EXPECT_EQ(seen.calls, Lines{"ID_Sweep(False)"});
  EXPECT_EQ(f->result(), QDialog::Accepted);

  // Cancel closes; the colour sent before it stays in effect.
  f = Open<dialogs::frmAnnotation>(mainwin::Form::frmAnnotation);
  ASSERT_TRUE(f);
  // The sweep's lines were already consumed by Observe, so this look covers only the opening of
  // the new dialog, which may send queries but no commands.
  EXPECT_EQ(Commands(link.Sent()), Lines{});
  Type(f->cboColor, "D");
  Type(f->txtLabel, "not sent");
  f->cmdCancel->click();
  EXPECT_EQ(link.Sent(), Lines{":DISPlay:ANNotation:COLor DIG"});
  EXPECT_EQ(instrument::AnnotationColor, "DIG");
  // Empty since the earlier OK: the text typed before Cancel was discarded, while the colour had
  // already been sent and stored.
  EXPECT_EQ(instrument::AnnotationText, "");
}

TEST_F(LabelDialogTest, OfflineOnlyTheLocalCopiesChange) {
  instrument::CloseInstrument();
  // Placed after closing, so that any line sent while disconnecting is not counted against the
  // dialogs.
  link.Mark();
  mainwin::MenuChannel = 4;
  auto l = Open<dialogs::frmChannelLabel>(mainwin::Form::frmChannelLabel);
  ASSERT_TRUE(l);
  Type(l->txtLabel, "REF");
  l->cmdOk->click();
  EXPECT_EQ(instrument::Channels[4].Label, "REF");
  auto a = Open<dialogs::frmAnnotation>(mainwin::Form::frmAnnotation);
  ASSERT_TRUE(a);
  Type(a->txtLabel, "x");
  // Switching on takes over the typed text even when offline, so both variables change although
  // nothing is sent.
  a->ssrON->click();
  EXPECT_TRUE(instrument::AnnotationOn);
  EXPECT_EQ(instrument::AnnotationText, "x");
  EXPECT_EQ(link.Sent(), Lines{});
}

// ------------------------------------------------------- platform controls

class PlatformControlTest : public StateTest {};

TEST_F(PlatformControlTest, ComboAndRibbonRaiseTheirClickFromUserAndCode) {
  platform::ComboBox combo;
  combo.AddItems({"A", "B"});
  // Done before the handler is attached, so this change is not counted.
  combo.setCurrentIndex(-1);
  int clicks = 0;
  combo.onClick = [&] { ++clicks; };
  EXPECT_EQ(combo.Text(), "");
  combo.SetListIndex(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(combo.Text(), "B");
  EXPECT_FALSE(combo.SetListIndex(7));  // outside the list: kept, no click
  EXPECT_EQ(combo.ListIndex(), 1);
  combo.SetListIndex(-1);  // no entry
  EXPECT_EQ(combo.ListIndex(), -1);
  Type(&combo, "A");
  EXPECT_EQ(combo.Text(), "A");
  // Three clicks: one for index 1, one for -1 and one for the typed "A". The refused index 7 added
  // none.
  EXPECT_EQ(clicks, 3);

  platform::Ribbon free("ON");
  int rc = 0;
  free.onClick = [&] { ++rc; };
  free.click();
  EXPECT_TRUE(free.Value());
  EXPECT_TRUE(free.isChecked());
  free.SetValue(false);
  EXPECT_FALSE(free.isChecked());
  // One from the user's click and one from SetValue: a change made by code raises the handler too.
  EXPECT_EQ(rc, 2);

  platform::Toggle control;
  int tc = 0;
  control.onClick = [&] { ++tc; };
  {
    // The inner block ends the ribbon's life before the control's, to show that a bound control
    // outlives its widget.
    platform::Ribbon bound("BW");
    bound.Bind(control);
    bound.click();
    EXPECT_TRUE(control.Value());
    control.SetValue(false);
    EXPECT_FALSE(bound.isChecked());
    // Both directions pass through the control: the click on the ribbon sets it, and SetValue on
    // the control updates the ribbon. Each raises the control's handler once.
    EXPECT_EQ(tc, 2);
  }
  control.SetValue(true);  // the ribbon is gone: the control no longer shows on it
  // The control still raises its own click after the ribbon is destroyed, the third one in total.
  EXPECT_EQ(tc, 3);

  platform::SpinEdit spin;
  int changes = 0;
  spin.onChange = [&] { ++changes; };
  spin.SetRange(0, 10);
  spin.SetText("4");
  spin.upButton()->click();
  EXPECT_EQ(spin.Number(), 5);
  // One change from SetText and one from the up button, which steps 4 to 5. Setting the range
  // raised none.
  EXPECT_EQ(changes, 2);
}

}  // namespace

namespace {

TEST_F(SettingsDialogTest, StoredValuesOutsideTheListsSelectNothing) {
  // No entry has index 5, and there are buttons for two and four channels but not for three, so
  // neither value can be shown.
  Store("Setup", "DSO", "5");
  Store("Setup", "Channels", "3");
  auto f = Open<dialogs::frmSettings>(mainwin::Form::frmSettings);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->cboDSO->currentIndex(), -1);
  EXPECT_FALSE(f->optChannels[0]->isChecked());
  EXPECT_FALSE(f->optChannels[1]->isChecked());
  EXPECT_EQ(instrument::NumChannels, 2);  // never more than the channel table holds
  // OK stores what the controls show, not what was read: the unusable 5 becomes -1, and with
  // neither channel button checked the stored 3 becomes 4, in the variable as well.
  f->cmdOk->click();
  EXPECT_EQ(Stored("Setup", "DSO"), "-1");
  EXPECT_EQ(Stored("Setup", "Channels"), "4");
  EXPECT_EQ(instrument::NumChannels, 4);
}

}  // namespace
