#pragma once
// The settings dialog: the instrument's address, family, channel count and
// options, and the choice of transform engine.
#include <QDialog>
#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace dialogs {

class frmSettings : public QDialog {
 public:
  explicit frmSettings(QWidget* parent = nullptr);

  // Fills the controls from the settings and the variables (done when made).
  void Form_Load();
  void chkAuto_Click();
  // Takes the controls into the variables and the settings, then closes.
  void cmdOk_Click();
  void cmdCancel_Click();

  // The help text beside the address, lines joined by CR LF.
  static std::string HelpText();

  QGroupBox* fraVISA = nullptr;
  QLineEdit* txtVISA = nullptr;
  QPlainTextEdit* txtHelp = nullptr;
  QGroupBox* fraOscilloscope = nullptr;
  QComboBox* cboDSO = nullptr;
  std::array<QRadioButton*, 2> optChannels{};
  QCheckBox* chkDVM = nullptr;
  QCheckBox* chkWGEN = nullptr;
  QGroupBox* Frame1 = nullptr;
  std::array<QRadioButton*, 3> optFFT{};
  QCheckBox* chkAuto = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;
};

}  // namespace dialogs
