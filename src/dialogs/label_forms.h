#pragma once
// The channel label dialog and the display annotation dialog.
#include <QDialog>

class QGroupBox;
class QPushButton;

namespace platform {
class ComboBox;
class DropDownEdit;
class PictureButton;
class Ribbon;
}  // namespace platform

namespace dialogs {

// The label of channel MenuChannel.
class frmChannelLabel : public QDialog {
 public:
  explicit frmChannelLabel(QWidget* parent = nullptr);

  void Form_Load();  // done when made
  // Sends the trimmed label, keeps it in the channel record and re-sweeps.
  void cmdOk_Click();
  void cmdCancel_Click();
  void cmdClear_Click();

  QGroupBox* faLabel = nullptr;
  platform::DropDownEdit* txtLabel = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;
  platform::PictureButton* cmdClear = nullptr;
};

// The instrument's display annotation. Colour, background and on/off act at
// once; the text goes out with Set, OK or switching the annotation on.
class frmAnnotation : public QDialog {
 public:
  explicit frmAnnotation(QWidget* parent = nullptr);

  // Re-reads the annotation from the instrument (offline: takes what is
  // set) into the controls, sending nothing (done when made).
  void Form_Load();
  void cmdSet_Click();
  void cmdOk_Click();
  void cmdCancel_Click();
  void cmdClear_Click();
  void cboColor_Click();
  void cboBackGround_Click();
  void ssrON_Click();

  // The control handlers do nothing while Form_Load writes the controls.
  bool Updating = false;

  QGroupBox* fraAnnotation = nullptr;
  platform::DropDownEdit* txtLabel = nullptr;
  platform::ComboBox* cboColor = nullptr;
  platform::ComboBox* cboBackGround = nullptr;
  platform::Ribbon* ssrON = nullptr;
  platform::PictureButton* cmdSet = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;
  platform::PictureButton* cmdClear = nullptr;

 private:
  void SendText();
};

}  // namespace dialogs
