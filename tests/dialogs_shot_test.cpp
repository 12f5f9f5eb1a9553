// The dialogs and the two panels of the main window, rendered to images. Set
// VELTRANE_SHOT_DIR to keep the PNGs (for looking at them).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <cstdlib>

#include "acquisition/spectrum_settings.h"
#include "dialogs/command_panel.h"
#include "dialogs/forms.h"
#include "dialogs/label_forms.h"
#include "dialogs/macro_form.h"
#include "instrument/state.h"
#include "main_window/toolbar_state.h"
#include "platform/settings_store.h"
#include "support/main_window_fixture.h"

namespace {

// Shot turns a widget into an image, and Keep checks that image and may write it to disk. Both
// tests set up their state first, then pass each picture through Keep.
class DialogShots : public MainWindowTest {
 protected:
  // The widget is shown and pending events are processed before the grab, so that layout and
  // painting have run. The returned image does not depend on the widget, which may be destroyed
  // afterwards.
  QImage Shot(QWidget& w) {
    w.adjustSize();
    w.show();
    QApplication::processEvents();
    QImage img = w.grab().toImage();
    w.hide();
    return img;
  }
  // The size limits catch a widget that collapsed or laid out nothing. They are expectations, not
  // assertions, so an undersized picture is still saved for inspection. The folder must already
  // exist, because QImage::save creates none.
  void Keep(const QImage& img, const char* name) {
    EXPECT_GT(img.width(), 100) << name;
    EXPECT_GT(img.height(), 50) << name;
    if (const char* dir = std::getenv("VELTRANE_SHOT_DIR")) img.save(QDir(dir).filePath(name));
  }
};

TEST_F(DialogShots, EveryDialogRenders) {
  // Settings and variables are filled before any form is created, because the forms read them
  // while loading.
  platform::SaveSetting("Veltrane", "Setup", "VISA", "USB0::0x0957::0x1797::MY52160123::0::INSTR");
  platform::SaveSetting("Veltrane", "Setup", "DSO", "1");
  platform::SaveSetting("Veltrane", "Setup", "Channels", "4");
  acquisition::FourierAlgo = 2;
  acquisition::FourierAuto = 1;
  instrument::DvmOption = true;
  mainwin::MenuChannel = 2;
  instrument::Channels[2].Label = "CLK";
  instrument::AnnotationOn = true;
  instrument::AnnotationText = "Bench 3: power rail ripple";
  instrument::AnnotationColor = "CH2";
  instrument::AnnotationBackground = "OPAQ";
  const std::pair<mainwin::Form, const char*> forms[] = {
      {mainwin::Form::frmSettings, "dialog_settings.png"},
      {mainwin::Form::frmAbout, "dialog_about.png"},
      {mainwin::Form::frmChannelLabel, "dialog_channel_label.png"},
      {mainwin::Form::frmAnnotation, "dialog_annotation.png"},
  };
  for (const auto& [form, name] : forms) {
    auto d = dialogs::CreateForm(form);
    // A missing form ends the test here, since the next line dereferences it.
    ASSERT_TRUE(d) << name;
    Keep(Shot(*d), name);
  }
  dialogs::MacroButtons[3] = {":MEASure:VPP CHANnel1", ":MEASure:FREQuency CHANnel1", "Vpp+F", true};
  // The entry and the index that points to it are both set before the editor is constructed.
  dialogs::MacroIndex = 3;
  dialogs::frmMacro editor(window.get());
  Keep(Shot(editor), "dialog_macro.png");
}

TEST_F(DialogShots, BothPanelsRender) {
  const char* captions[] = {"Vpp+F", "Run", "Stop", "Single", "MAC5", "MAC6", "MAC7", "MAC8", "MAC9", "MAC10"};
  for (size_t i = 0; i < 10; ++i) frmKeysight::cmdMac[i].SetCaption(captions[i]);
  frmKeysight::txtCommand.SetText(":TRIGger:EDGE:LEVel 0.25");
  window->resize(1100, 700);
  window->show();
  QApplication::processEvents();
  auto* visa = window->findChild<QGroupBox*>("fraVISA");
  auto* fft = window->findChild<QGroupBox*>("fraFFT");
  // findChild gives null when no group box has that object name, so both are checked before they
  // are grabbed.
  ASSERT_TRUE(visa && fft);
  Keep(window->grab().toImage(), "main_window_command_panel.png");
  Keep(visa->grab().toImage(), "panel_command.png");

  // Only the visibility changes, so the pointers found above still refer to the same group boxes.
  frmKeysight::fraVISA.SetVisible(false);
  frmKeysight::fraFFT.SetVisible(true);
  frmKeysight::txtMHz[0].SetText("10");
  frmKeysight::txtMHz[1].SetText("2");
  frmKeysight::txtMHz[2].SetText("200");
  frmKeysight::txtMHz[2].SetEnabled(false);
  frmKeysight::ssrBW.SetValue(true);
  frmKeysight::pgbFFT.SetRange(0, 100);
  frmKeysight::pgbFFT.SetValue(60);
  frmKeysight::lblAVGCount.SetCaption("3");
  // The panel just shown needs another round of events to be laid out before it is grabbed.
  QApplication::processEvents();
  Keep(window->grab().toImage(), "main_window_fft_panel.png");
  Keep(fft->grab().toImage(), "panel_fft.png");
}

}  // namespace
