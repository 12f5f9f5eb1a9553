#pragma once
// The waveform generator panel: a modeless window over the generator record
// Wgen. Each user action sends one group of commands under the generator's
// prefix and, for most, reads the generator back and repaints.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/widgets.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QGroupBox;

namespace dialogs {

class frmWGEN : public QWidget {
  Q_OBJECT
 public:
  explicit frmWGEN(QWidget* parent = nullptr);
  ~frmWGEN() override;

  // Members of the panel.
  double Frequency = 0;  // Hz, from the frequency box and its unit
  bool Updating = false;  // the panel is writing its own controls
  int16_t FreqMode = 0;   // 0 frequency box edited last, 1 period box
  int16_t LevelMode = 0;  // 0 amplitude/offset edited last, 1 high/low

  // Controls.
  QLabel* lblWGEN = nullptr;
  platform::ComboBox* cboWGEN = nullptr;
  platform::Ribbon* ssrWGEN = nullptr;
  platform::Ribbon* ssrRun = nullptr;
  QGroupBox* fraFunctions = nullptr;
  QLabel* lblFunction = nullptr;
  platform::ComboBox* cboFunction = nullptr;
  QLabel* lblFrequency = nullptr;
  QLineEdit* txtMHz = nullptr;
  std::array<QRadioButton*, 3> optFreq{};  // Hz, kHz, MHz
  QLabel* lblPERiod = nullptr;
  QLineEdit* txtPERiod = nullptr;
  QLabel* lblVOLTage = nullptr;
  QLineEdit* txtVOLTage = nullptr;
  QLabel* lblVOLTageOFFSet = nullptr;
  QLineEdit* txtVOLTageOFFSet = nullptr;
  QLabel* lblVOLTageHIGH = nullptr;
  QLineEdit* txtVOLTageHIGH = nullptr;
  QLabel* lblVOLTageLOW = nullptr;
  QLineEdit* txtVOLTageLOW = nullptr;
  QLabel* lblValue = nullptr;
  platform::SpinEdit* sspValue = nullptr;
  QLabel* lblOUTPutLOAD = nullptr;
  platform::ComboBox* cboOUTPutLOAD = nullptr;
  QGroupBox* fraModulationtype = nullptr;
  QLabel* lblModulation = nullptr;
  platform::ComboBox* cboModulation = nullptr;
  QLabel* lblModulationFunction = nullptr;
  platform::ComboBox* cboMODulationFUNCtion = nullptr;
  QLabel* Label1 = nullptr;
  platform::SpinEdit* sspRAMPSYMMetry = nullptr;
  QLabel* lblModNoise = nullptr;
  platform::SpinEdit* sspNoise = nullptr;
  QLabel* lblAMDEPTh = nullptr;
  platform::SpinEdit* sspAMDEPTh = nullptr;
  QLabel* lblMODFREQuency = nullptr;
  QLineEdit* txtMODFREQuency = nullptr;
  QLabel* lblFMDEViation = nullptr;
  QLineEdit* txtFMDEViation = nullptr;
  QLabel* lblFSKeyRate = nullptr;
  QLineEdit* txtFSKeyRATE = nullptr;
  platform::PictureButton* cmdSet = nullptr;
  platform::PictureButton* cmdRefresh = nullptr;
  platform::PictureButton* cmdAutoScale = nullptr;
  platform::PictureButton* cmdSweep = nullptr;
  platform::PictureButton* cmdReset = nullptr;
  platform::PictureButton* cmdOk = nullptr;

  // Event handlers.
  void Form_Load();
  void Form_Unload();
  void ShowWgenState();
  void cboWGEN_Click();
  void cboFunction_Click();
  void cboModulation_Click();
  void cboMODulationFUNCtion_Click();
  void cboOUTPutLOAD_Click();
  void ssrWGEN_Click(bool value);
  void ssrRun_Click();
  void optFreq_Click(int index);
  void txtMHz_Change();
  void txtPERiod_Change();
  void txtVOLTage_Change();
  void txtVOLTageOFFSet_Change();
  void txtVOLTageHIGH_Change();
  void txtVOLTageLOW_Change();
  void sspValue_MouseUp();
  void sspAMDEPTh_MouseUp();
  void sspNoise_MouseUp();
  void sspRAMPSYMMetry_MouseUp();
  void cmdSet_Click();
  void cmdRefresh_Click();
  void cmdAutoScale_Click();
  void cmdSweep_Click();
  void cmdReset_Click();
  void cmdOk_Click();

  // Closes the panel: Form_Unload now, the window itself goes once control
  // is back in the event loop (a handler of the panel may still be running).
  void Unload();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Refresh();
  int SelectedUnit() const;
  void ShowFrequency();
  bool unloaded_ = false;
};

// The pulse width in s sent for a width of percent % of period s: at least
// 20 ns and at most period - 20 ns. Nothing when the period leaves no room
// for such a width (the period is unknown, 0 or 40 ns and less).
std::optional<double> PulseWidthFor(double percent, double period);

// Where a panel of the given frame size opens for a main window with the
// given frame, inside the screen's available area: beside the main window's
// right edge (top edges level) when there is room, else beside its left
// edge, else over the main window's right part, vertically centred on it so
// that its menus stay uncovered. Without a main window (an empty frame):
// centred on the screen.
QPoint WgenFormPosition(const QRect& mainFrame, const QSize& panel, const QRect& screen);

// Tool "ID_WGENSET": opens the panel without blocking the main window or,
// when it is already open, brings that panel back to the user.
void ShowWgenForm();
// The open panel, or nullptr.
frmWGEN* WgenForm();
// Closes the panel when it is open.
void UnloadWgenForm();

}  // namespace dialogs
