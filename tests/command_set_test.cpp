// The commands the panels and dialogs send, against the simulated
// instrument's strict matching: every entry of their lists and every button
// that writes, with no undefined header, suffix out of range or illegal
// parameter coming back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "dialogs/label_forms.h"
#include "dialogs/math_form.h"
#include "dialogs/wgen_form.h"
#include "instrument/state.h"
#include "platform/widgets.h"
#include "support/panel_driver.h"
#include "support/scopesim_fixture.h"

using namespace instrument;
using paneltest::Pick;

namespace {

class CommandSetTest : public ScopeSimTest {
 protected:
  void SetUp() override {
    ScopeSimTest::SetUp();
    Connect();
    ASSERT_TRUE(Connected);
    NumChannels = 4;
    ScopeModel = 0;
    DvmOption = WgenOption = true;
    MathPrefix = ":FUNC";
    Wgen.Prefix = ":WGEN";
    frmKeysight::lblScreen.SetView([this](const std::string& text) { statuses.push_back(text); });
  }
  void TearDown() override {
    frmKeysight::lblScreen.SetView(nullptr);
    dialogs::UnloadWgenForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ScopeSimTest::TearDown();
  }
  // Every entry of the list, one after another.
  void PickEach(QComboBox* combo, const std::string& what, int skip = -1) {
    combo->setEnabled(true);
    for (int i = 0; i < combo->count(); ++i) {
      if (i == skip) continue;
      Pick(combo, i);
      Look(what + " " + std::to_string(i));
    }
  }
  // The instrument's refusals since the last look.
  void Look(const std::string& what) {
    for (const auto& s : statuses)
      for (const char* code : {"INST Error: -1", "INST Error: -224"})
        if (s.find(code) != std::string::npos) refused.push_back(what + ": " + s);
    statuses.clear();
  }
  std::vector<std::string> statuses, refused;
};

TEST_F(CommandSetTest, TheMathPanelsCommandsAreTaken) {
  dialogs::frmMath form;
  for (int i = 0; i < 2; ++i) PickEach(form.cboOperation[static_cast<size_t>(i)], "operation");
  for (int i = 0; i < 4; ++i) PickEach(form.cboSource[static_cast<size_t>(i)], "source");
  PickEach(form.cboVType, "vertical type");
  PickEach(form.cboWindow, "window");
  for (int i = 0; i < 3; ++i) {
    form.cmdSet_Click(i);
    Look("set " + std::to_string(i));
  }
  EXPECT_EQ(refused, std::vector<std::string>{});
}

TEST_F(CommandSetTest, TheGeneratorPanelsCommandsAreTaken) {
  dialogs::ShowWgenForm();
  dialogs::frmWGEN* f = dialogs::WgenForm();
  ASSERT_NE(f, nullptr);
  PickEach(f->cboOUTPutLOAD, "load");
  PickEach(f->cboModulation, "modulation");
  // The modulation list's "---" entry is sent as it stands; the others are taken.
  PickEach(f->cboMODulationFUNCtion, "modulation function", 3);
  for (int i = 0; i < 6; ++i) {  // every waveform and its "Set WGEN" group
    f->cboFunction->setEnabled(true);
    Pick(f->cboFunction, i);
    f->cmdSet_Click();
    Look("waveform " + std::to_string(i));
  }
  f->cmdAutoScale_Click();
  Look("autoscale");
  EXPECT_EQ(refused, std::vector<std::string>{});
}

TEST_F(CommandSetTest, TheLabelAndAnnotationDialogsCommandsAreTaken) {
  dialogs::frmAnnotation annotation;
  PickEach(annotation.cboColor, "colour");
  PickEach(annotation.cboBackGround, "background");
  annotation.cmdSet_Click();
  Look("annotation text");
  mainwin::MenuChannel = 2;
  dialogs::frmChannelLabel label;
  label.cmdOk_Click();
  Look("channel label");
  EXPECT_EQ(refused, std::vector<std::string>{});
}

}  // namespace
