#pragma once
// The macro editor: caption, two command lines and the sweep switch of the
// macro button MacroIndex.
#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace dialogs {

class frmMacro : public QDialog {
 public:
  explicit frmMacro(QWidget* parent = nullptr);

  // Fills the controls from the record MacroIndex (done when made).
  void Form_Load();
  // Stores the trimmed texts in the record and the settings, then closes.
  void cmdOk_Click();
  void cmdCancel_Click();

  QGroupBox* fraMacro = nullptr;
  // 0 the caption, 1 and 2 the command lines.
  std::array<QLineEdit*, 3> txtCommand{};
  QCheckBox* chkSweep = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;
};

}  // namespace dialogs
