#pragma once
// The math function panel: operation, sources, the g(t) stage, the math FFT
// (vertical type, window, centre and span or a stop frequency) and the
// function's offset, range and reference. Every combo choice is sent at once;
// the boxes are applied by their Set buttons or, when edited, by OK. After
// each command the math state is read back and the panel repaints from it.
#include <QDialog>
#include <array>
#include <cstdint>

#include "platform/widgets.h"

class QLineEdit;
class QLabel;

namespace dialogs {

class frmMath : public QDialog {
  Q_OBJECT
 public:
  explicit frmMath(QWidget* parent = nullptr);

  // Members of the panel.
  int16_t LastMHzIndex = 0;  // frequency box (0..2) changed last
  bool Updating = false;     // ShowMathState is writing the controls
  bool ScaleChanged = false;  // offset, range or reference edited, not applied
  bool MHzChanged = false;    // centre, span or stop edited, not applied

  // Controls.
  platform::ComboBox* cboFunc = nullptr;
  std::array<platform::ComboBox*, 2> cboOperation{};  // 0 the function, 1 g(t)
  std::array<platform::ComboBox*, 4> cboSource{};     // 1, 2, g(t) 1, g(t) 2
  platform::ComboBox* cboVType = nullptr;
  platform::ComboBox* cboWindow = nullptr;
  std::array<QLineEdit*, 3> txtMHz{};    // centre, span, stop (MHz)
  std::array<QLineEdit*, 3> txtScale{};  // offset, range, reference
  std::array<platform::PictureButton*, 3> cmdSet{};  // stop, centre and span, scales
  platform::PictureButton* cmdOk = nullptr;
  platform::PictureButton* cmdCancel = nullptr;

  // Event handlers.
  void Form_Load();
  void ShowMathState();
  void cboFunc_Click();
  void cboOperation_Click(int index);
  void cboSource_Click(int index);
  void cboVType_Click();
  void cboWindow_Click();
  void cmdSet_Click(int index);
  void txtMHz_Change(int index);
  void txtScale_Change(int index);
  void cmdOk_Click();
  void cmdCancel_Click();

 private:
  void Reread();
};

// Tool "ID_MATHSET": shows the math panel modally (through ShowDialog) and
// returns when it has closed.
void ShowMathForm();

}  // namespace dialogs
