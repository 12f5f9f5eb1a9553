/*
 * Runs the waveform generator panel: it builds the controls, turns user actions into SCPI commands
 * and shows the generator's state. Data goes round in a loop: a handler sends a command, Refresh
 * reads the instrument into the shared Wgen record, and ShowWgenState copies that record into the
 * controls. Updating is set while the panel writes its own controls, so that most handlers return
 * early instead of sending commands back. Typed frequencies and levels wait for cmdSet_Click,
 * which uses FreqMode and LevelMode to pick the boxes to send. One panel exists at a time, held by
 * g_form and placed beside the main window when first shown.
 */
#include "dialogs/wgen_form.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QScreen>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "acquisition/sweep.h"
#include "dialogs/number_boxes.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/readback.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_state.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace dialogs {

namespace {

using instrument::Wgen;

// A QPointer turns null by itself when the widget is destroyed, so a panel deleted along with its
// parent leaves no dangling pointer here.
QPointer<frmWGEN> g_form;  // the open panel

constexpr double kMinPulse = 20 / 1e9;  // 20 ns from 0 and from the period
// Indexed by the ids of the unit buttons: 0 is Hz, 1 is kHz, 2 is MHz. The button order in the
// constructor must match.
constexpr double kUnitHz[] = {1, 1000, 1e6};  // hertz per unit of the frequency box

void Fill(platform::ComboBox* c, const std::vector<const char*>& items) {
  c->clear();
  for (const char* t : items) c->addItem(QString::fromLatin1(t));
}

void Show(QLineEdit* box, double v) { box->setText(QString::fromStdString(platform::LocaleNumberText(v))); }
void Empty(QLineEdit* box) { box->clear(); }

// Read afresh for each command, so commands follow the generator last chosen in the list.
std::string P() { return Wgen.Prefix; }

// The whole part of a ratio in percent, when it is a number that fits.
std::optional<int16_t> WholePercent(double part, double whole) {
  if (whole == 0) return std::nullopt;
  // Truncates instead of rounding: a 250 us pulse in a 1 ms period gives 25, and a ratio of 0.999
  // gives 99.
  const double v = std::trunc(part / whole * 100);
  // The range is tested before the cast because converting a double that does not fit into int16_t
  // is undefined behaviour.
  if (!std::isfinite(v) || v < -32768 || v > 32767) return std::nullopt;
  return static_cast<int16_t>(v);
}

// The integer value of an answer; nothing when it does not fit.
std::optional<int16_t> AnswerInt(const std::string& answer) {
  return platform::ToInt16(platform::LeadingNumber(answer));
}

QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

QLineEdit* Box(const char* tip, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setToolTip(QString::fromLatin1(tip));
  e->setMinimumWidth(100);
  return e;
}

}  // namespace

// Turns a percentage of the period into a pulse width in seconds, held at least 20 ns away from
// both ends of the period. With a period of 100 ns, 10 % would be 10 ns and becomes 20 ns, while
// 95 % would be 95 ns and becomes 80 ns.
std::optional<double> PulseWidthFor(double percent, double period) {
  // With a period of 40 ns or less the lower limit would meet or pass the upper one, so there is
  // no width to return.
  if (!std::isfinite(percent) || !std::isfinite(period) || period <= 2 * kMinPulse) return std::nullopt;
  double w = percent / 100 * period;
  if (w < kMinPulse) w = kMinPulse;
  if (w > period - kMinPulse) w = period - kMinPulse;
  return w;
}

// Creates the controls, then connects the handlers, then loads the state. The Qt::Window flag
// makes the panel a separate window even though it has a parent that owns it.
frmWGEN::frmWGEN(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle("WGEN");
  setObjectName("frmWGEN");
  auto* top = new QVBoxLayout(this);

  // Generator, output and run control.
  auto* head = new QHBoxLayout;
  lblWGEN = Caption("WGEN #", this);
  cboWGEN = new platform::ComboBox(this);
  Fill(cboWGEN, {"WGEN1", "WGEN2"});
  ssrWGEN = new platform::Ribbon("WGEN", this);
  ssrWGEN->setToolTip("WGEN On/Off");
  ssrRun = new platform::Ribbon("Run/Stop", this);
  head->addWidget(lblWGEN);
  head->addWidget(cboWGEN);
  head->addSpacing(12);
  head->addWidget(ssrWGEN);
  head->addWidget(ssrRun);
  head->addStretch(1);
  top->addLayout(head);

  auto* body = new QHBoxLayout;
  // The waveform.
  fraFunctions = new QGroupBox("Function", this);
  auto* fg = new QGridLayout(fraFunctions);
  int row = 0;
  lblFunction = Caption("FUNCtion", fraFunctions);
  cboFunction = new platform::ComboBox(fraFunctions);
  // These texts are sent as they stand in the FUNCTION command, and their positions are the
  // indexes that ShowWgenState selects and cboFunction_Click checks. Reordering the list means
  // changing both.
  Fill(cboFunction, {"SINusoid", "SQU", "RAMP", "PULSe", "NOISe", "DC", "----"});
  cboFunction->setToolTip("Signal type");
  fg->addWidget(lblFunction, row, 0);
  fg->addWidget(cboFunction, row++, 1);
  lblFrequency = Caption("FREQuency", fraFunctions);
  txtMHz = Box("Frequency for all waveforms except Noise and DC", fraFunctions);
  fg->addWidget(lblFrequency, row, 0);
  fg->addWidget(txtMHz, row++, 1);
  auto* units = new QHBoxLayout;
  auto* unitGroup = new QButtonGroup(this);
  const char* unitNames[] = {"Hz", "kHz", "MHz"};
  for (int i = 0; i < 3; ++i) {
    optFreq[i] = new QRadioButton(unitNames[i], fraFunctions);
    // The id given here reaches optFreq_Click and is also the index into kUnitHz.
    unitGroup->addButton(optFreq[i], i);
    units->addWidget(optFreq[i]);
  }
  optFreq[0]->setChecked(true);
  fg->addLayout(units, row++, 1);
  // Holds references to the member pointers, so the loop below both creates the widgets and stores
  // them in the form's own fields.
  struct Level {
    QLabel*& label;
    QLineEdit*& box;
    const char* caption;
    const char* tip;
  };
  Level levels[] = {{lblPERiod, txtPERiod, "PERiod", "Period"},
                    {lblVOLTage, txtVOLTage, "VOLTage", "Voltage"},
                    {lblVOLTageOFFSet, txtVOLTageOFFSet, "VOLTage OFFSet", "Voltage offset"},
                    {lblVOLTageHIGH, txtVOLTageHIGH, "VOLTage HIGH", "Voltage High"},
                    {lblVOLTageLOW, txtVOLTageLOW, "VOLTage LOW", "Voltage Low"}};
  for (Level& l : levels) {
    l.label = Caption(l.caption, fraFunctions);
    l.box = Box(l.tip, fraFunctions);
    fg->addWidget(l.label, row, 0);
    fg->addWidget(l.box, row++, 1);
  }
  lblValue = Caption("Value", fraFunctions);
  lblValue->setMinimumWidth(120);
  sspValue = new platform::SpinEdit(fraFunctions);
  fg->addWidget(lblValue, row, 0);
  fg->addWidget(sspValue, row++, 1);
  lblOUTPutLOAD = Caption("OUTPut LOAD", fraFunctions);
  cboOUTPutLOAD = new platform::ComboBox(fraFunctions);
  Fill(cboOUTPutLOAD, {"ONEMeg", "FIFTy"});
  cboOUTPutLOAD->setToolTip("Output Load");
  fg->addWidget(lblOUTPutLOAD, row, 0);
  fg->addWidget(cboOUTPutLOAD, row++, 1);
  body->addWidget(fraFunctions);

  // Modulation.
  fraModulationtype = new QGroupBox("MODulation", this);
  auto* mg = new QGridLayout(fraModulationtype);
  // The second grid counts its rows from the top again.
  row = 0;
  lblModulation = Caption("TYPE", fraModulationtype);
  cboModulation = new platform::ComboBox(fraModulationtype);
  // Positions 0 to 3 are used by ShowWgenState and cboModulation_Click. Position 0 switches
  // modulation off; the other texts are sent as the modulation type.
  Fill(cboModulation, {"OFF", "AM", "FM", "FSK"});
  cboModulation->setToolTip("Modulation Type On/Off");
  mg->addWidget(lblModulation, row, 0);
  mg->addWidget(cboModulation, row++, 1);
  lblModulationFunction = Caption("FUNCtion", fraModulationtype);
  cboMODulationFUNCtion = new platform::ComboBox(fraModulationtype);
  // The last entry is a placeholder for no modulation function, which ShowWgenState selects before
  // it looks at the state.
  Fill(cboMODulationFUNCtion, {"SINusoid", "SQUare", "RAMP", "---"});
  cboMODulationFUNCtion->setToolTip("Modulation Function");
  mg->addWidget(lblModulationFunction, row, 0);
  mg->addWidget(cboMODulationFUNCtion, row++, 1);
  struct SpinRow {
    QLabel*& label;
    platform::SpinEdit*& spin;
    const char* caption;
    const char* tip;
  };
  SpinRow spins[] = {
      {Label1, sspRAMPSYMMetry, "RAMP SYMMetry (%)",
       "Ramp Symmetry (%). Specifies the amount of time per cycle that the ramp waveform is rising"},
      {lblModNoise, sspNoise, "NOISe (%)", "Modulation Noise (%)"},
      {lblAMDEPTh, sspAMDEPTh, "AM DEPTh (%)", "AM Depth"}};
  for (SpinRow& s : spins) {
    s.label = Caption(s.caption, fraModulationtype);
    s.spin = new platform::SpinEdit(fraModulationtype);
    // The three modulation spin boxes hold percentages, and their handlers send a value only if
    // InRange returns one.
    s.spin->SetRange(0, 100);
    s.spin->setToolTip(QString::fromLatin1(s.tip));
    mg->addWidget(s.label, row, 0);
    mg->addWidget(s.spin, row++, 1);
  }
  Level mods[] = {
      {lblMODFREQuency, txtMODFREQuency, "MOD FREQuency", "Modulation Frequency"},
      {lblFMDEViation, txtFMDEViation, "FM DEViation (Hz)", "FM Deviation (Hz)"},
      {lblFSKeyRate, txtFSKeyRATE, "FSKey RATE (Hz)",
       "FSKey Rate (Hz). Specifies the rate at which the output frequency \"hops\" between the carrier "
       "frequency and the hop frequency"}};
  for (Level& l : mods) {
    l.label = Caption(l.caption, fraModulationtype);
    l.box = Box(l.tip, fraModulationtype);
    mg->addWidget(l.label, row, 0);
    mg->addWidget(l.box, row++, 1);
  }
  // The spare height goes to the empty row below the last box, which keeps the rows together at
  // the top.
  mg->setRowStretch(row, 1);
  body->addWidget(fraModulationtype);
  top->addLayout(body);

  auto* buttons = new QHBoxLayout;
  cmdSet = new platform::PictureButton("Set WGEN", this);
  cmdRefresh = new platform::PictureButton("Refresh", this);
  cmdAutoScale = new platform::PictureButton("Auto scale", this);
  cmdSweep = new platform::PictureButton("Sweep", this);
  cmdReset = new platform::PictureButton("Reset", this);
  cmdReset->setToolTip("Reset WGEN");
  cmdOk = new platform::PictureButton("&Exit", this);
  for (auto* b : {cmdSet, cmdRefresh, cmdAutoScale, cmdSweep, cmdReset, cmdOk}) buttons->addWidget(b);
  top->addLayout(buttons);

  // The list handlers are attached only after the lists are filled, since adding the first item to
  // a combo box already changes its current index and must not send a command.
  cboWGEN->onClick = [this] { cboWGEN_Click(); };
  cboFunction->onClick = [this] { cboFunction_Click(); };
  cboModulation->onClick = [this] { cboModulation_Click(); };
  cboMODulationFUNCtion->onClick = [this] { cboMODulationFUNCtion_Click(); };
  cboOUTPutLOAD->onClick = [this] { cboOUTPutLOAD_Click(); };
  ssrWGEN->onClick = [this] { ssrWGEN_Click(ssrWGEN->Value()); };
  ssrRun->onClick = [this] { ssrRun_Click(); };
  // idClicked reports clicks by the user but not setChecked, so ShowWgenState can choose a unit
  // without running optFreq_Click.
  connect(unitGroup, &QButtonGroup::idClicked, this, [this](int id) { optFreq_Click(id); });
  connect(txtMHz, &QLineEdit::textChanged, this, [this] { txtMHz_Change(); });
  connect(txtPERiod, &QLineEdit::textChanged, this, [this] { txtPERiod_Change(); });
  connect(txtVOLTage, &QLineEdit::textChanged, this, [this] { txtVOLTage_Change(); });
  connect(txtVOLTageOFFSet, &QLineEdit::textChanged, this, [this] { txtVOLTageOFFSet_Change(); });
  connect(txtVOLTageHIGH, &QLineEdit::textChanged, this, [this] { txtVOLTageHIGH_Change(); });
  connect(txtVOLTageLOW, &QLineEdit::textChanged, this, [this] { txtVOLTageLOW_Change(); });
  sspValue->onMouseUp = [this] { sspValue_MouseUp(); };
  sspAMDEPTh->onMouseUp = [this] { sspAMDEPTh_MouseUp(); };
  sspNoise->onMouseUp = [this] { sspNoise_MouseUp(); };
  sspRAMPSYMMetry->onMouseUp = [this] { sspRAMPSYMMetry_MouseUp(); };
  connect(cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
  connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
  connect(cmdAutoScale, &QPushButton::clicked, this, [this] { cmdAutoScale_Click(); });
  connect(cmdSweep, &QPushButton::clicked, this, [this] { cmdSweep_Click(); });
  connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });

  // Comes last because it writes to nearly all the controls made above. The change handlers are
  // connected by now, so LevelMode also follows this first fill.
  Form_Load();
}

frmWGEN::~frmWGEN() {
  // Covers a panel destroyed without Unload, for instance by its parent: the open flag still has
  // to be cleared. After Unload this has been done already.
  if (!unloaded_) Form_Unload();
}

// Marks the panel as open and shows what the Wgen record holds at that moment. Nothing is queried
// here, unlike in Refresh.
void frmWGEN::Form_Load() {
  instrument::WgenFormOpen = true;
  // Model 1 allows a choice of generator and model 0 does not; for another value the list keeps
  // the state it has.
  if (instrument::ScopeModel == 1) cboWGEN->setEnabled(true);
  else if (instrument::ScopeModel == 0) cboWGEN->setEnabled(false);
  ShowWgenState();
}

void frmWGEN::Form_Unload() { instrument::WgenFormOpen = false; }

// The single way out for the Exit button, the window's close button and UnloadWgenForm. The
// unloaded_ flag makes a second call harmless.
void frmWGEN::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  // Cleared at once, because the object lives on until the deferred deletion and ShowWgenForm must
  // not bring it back in the meantime.
  if (g_form == this) g_form = nullptr;
  Form_Unload();
  hide();
  // Deletion waits for the event loop, since this may be running inside a click handler or the
  // close event of this same widget.
  deleteLater();
}

void frmWGEN::closeEvent(QCloseEvent* event) {
  event->accept();
  Unload();
}

int frmWGEN::SelectedUnit() const {
  for (int i = 0; i < 3; ++i)
    if (optFreq[i]->isChecked()) return i;
  return 0;
}

// Writes Frequency, which is kept in hertz, in the selected unit: 1500000 shows as 1.5 with MHz
// and as 1500 with kHz. Callers set Updating first, so that the text change is not taken for
// typing.
void frmWGEN::ShowFrequency() {
  Show(txtMHz, Frequency / kUnitHz[SelectedUnit()]);
}

// Copies the Wgen record into the controls without sending anything. It first puts the controls
// into a general enabled state, then lets the waveform and the modulation switch off or fill in
// what differs, so nothing is left over from the waveform shown before.
void frmWGEN::ShowWgenState() {
  using namespace instrument;
  // Must stay set until the last control is written; otherwise the handlers would send commands
  // and call Refresh from within this method.
  Updating = true;
  ssrWGEN->SetValue(Wgen.Output);
  if (Wgen.Prefix == ":WGEN1") cboWGEN->SetListIndex(0);
  else if (Wgen.Prefix == ":WGEN2") cboWGEN->SetListIndex(1);

  Frequency = Wgen.Frequency;
  const double f = Frequency;
  // The limits belong to the smaller unit: 1000 Hz shows as 1000 Hz, 1500 Hz as 1.5 kHz and
  // 2500000 Hz as 2.5 MHz.
  const int unit = (f >= 0 && f <= 1000) ? 0 : (f > 1000 && f <= 1e6) ? 1 : 2;
  // The unit is chosen before the number is written, because ShowFrequency divides by the selected
  // unit.
  optFreq[unit]->setChecked(true);
  ShowFrequency();

  txtMHz->setEnabled(true);
  cmdSet->setEnabled(true);
  for (auto* o : optFreq) o->setEnabled(true);
  Show(txtPERiod, Wgen.Period);
  txtPERiod->setEnabled(true);
  sspValue->SetText("0");
  sspValue->SetRange(0, 100);
  sspValue->setToolTip(QString());
  sspValue->setEnabled(true);
  // The order of these four writes matters, as the level handlers ignore Updating. When all four
  // texts change, the offset box is last and LevelMode ends at 0, meaning amplitude and offset.
  Show(txtVOLTage, Wgen.Amplitude);
  Show(txtVOLTageHIGH, Wgen.High);
  Show(txtVOLTageLOW, Wgen.Low);
  Show(txtVOLTageOFFSet, Wgen.Offset);
  // The high and low boxes come back after a waveform that had them off.
  txtVOLTageHIGH->setEnabled(true);
  txtVOLTageLOW->setEnabled(true);
  cboModulation->setEnabled(true);
  sspNoise->SetText(platform::FormatInt(Wgen.ModNoise));
  sspNoise->setEnabled(true);

  // Holds the short form of the waveform name, such as SIN for the list entry SINusoid, so the
  // tests below compare with short forms.
  const std::string& fn = Wgen.Function;
  if (fn == "SIN") {
    cboFunction->SetListIndex(0);
    sspValue->SetText("0");
    sspValue->setEnabled(false);
    lblValue->clear();
  } else if (fn == "SQU") {
    cboFunction->SetListIndex(1);
    sspValue->SetText(platform::FormatInt(Wgen.SquareDutyCycle));
    lblValue->setText("Duty CYCle (%)");
    sspValue->setToolTip("Specifies the square wave duty cycle (20% to 80%)");
    cboModulation->setEnabled(false);
  } else if (fn == "RAMP") {
    cboFunction->SetListIndex(2);
    sspValue->SetText(platform::FormatInt(Wgen.RampSymmetry));
    lblValue->setText("RAMP SYMMetry (%)");
    sspValue->setToolTip("Specifies the symmetry of the waveform");
  } else if (fn == "PULS") {
    cboFunction->SetListIndex(3);
    // If no percentage can be worked out, for example with a period of 0, the box keeps the 0
    // written above.
    if (auto w = WholePercent(Wgen.PulseWidth, Wgen.Period)) sspValue->SetText(platform::FormatInt(*w));
    lblValue->setText("PULSe WIDTh (%)");
    sspValue->setToolTip("Specifies the width of the pulse in % of the period (+/-20ns)");
    cboModulation->setEnabled(false);
  } else if (fn == "NOIS") {
    cboFunction->SetListIndex(4);
    sspValue->setEnabled(false);
    Empty(txtPERiod);
    txtPERiod->setEnabled(false);
    cboModulation->setEnabled(false);
  } else if (fn == "DC") {
    // A DC signal has only an offset, so the frequency, period, amplitude, high and low boxes are
    // emptied while the offset stays.
    cboFunction->SetListIndex(5);
    sspValue->setEnabled(false);
    Empty(txtMHz);
    txtMHz->setEnabled(false);
    for (auto* o : optFreq) o->setEnabled(false);
    Empty(txtPERiod);
    txtPERiod->setEnabled(false);
    Empty(txtVOLTage);
    Empty(txtVOLTageHIGH);
    Empty(txtVOLTageLOW);
    cboModulation->setEnabled(false);
  } else {
    // An unrecognised waveform selects the "----" entry, which cboFunction_Click refuses to send.
    cboFunction->SetListIndex(6);
    sspValue->SetText("");
    sspValue->setEnabled(false);
    lblValue->clear();
    Empty(txtVOLTageHIGH);
    Empty(txtVOLTageLOW);
    txtVOLTageHIGH->setEnabled(false);
    txtVOLTageLOW->setEnabled(false);
  }

  ssrRun->SetValue(RunState == 1);

  // The modulation controls start out empty and disabled, and the branches below enable those that
  // belong to the active type.
  for (QLineEdit* b : {txtFSKeyRATE, txtMODFREQuency, txtFMDEViation}) {
    Empty(b);
    b->setEnabled(false);
  }
  for (platform::SpinEdit* s : {sspAMDEPTh, sspRAMPSYMMetry}) {
    s->SetText("0");
    s->setEnabled(false);
  }
  cboMODulationFUNCtion->setEnabled(false);
  cboMODulationFUNCtion->SetListIndex(3);

  // Selects the modulation function in the list and tells whether it is a ramp. The AM branch
  // needs the answer, as it enables the symmetry box only for a ramp. An unknown function leaves
  // the placeholder selected.
  auto modFunction = [this] {
    cboMODulationFUNCtion->setEnabled(true);
    if (Wgen.ModFunction == "SIN") {
      cboMODulationFUNCtion->SetListIndex(0);
    } else if (Wgen.ModFunction == "SQU") {
      cboMODulationFUNCtion->SetListIndex(1);
    } else if (Wgen.ModFunction == "RAMP") {
      cboMODulationFUNCtion->SetListIndex(2);
      return true;
    }
    return false;
  };
  if (Wgen.ModState == 0) {
    cboModulation->SetListIndex(0);
  } else if (Wgen.ModState == 1) {
    txtMODFREQuency->setEnabled(true);
    if (Wgen.ModType == "AM") {
      sspAMDEPTh->SetText(platform::FormatInt(Wgen.AmDepth));
      sspAMDEPTh->setEnabled(true);
      cboModulation->SetListIndex(1);
      Show(txtMODFREQuency, Wgen.AmFrequency);
      if (modFunction()) {
        sspRAMPSYMMetry->SetText(platform::FormatInt(Wgen.ModRampSymmetry));
        sspRAMPSYMMetry->setEnabled(true);
      }
    } else if (Wgen.ModType == "FM") {
      cboModulation->SetListIndex(2);
      Show(txtMODFREQuency, Wgen.FmFrequency);
      modFunction();
      Show(txtFMDEViation, Wgen.FmDeviation);
      txtFMDEViation->setEnabled(true);
      sspRAMPSYMMetry->SetText(platform::FormatInt(Wgen.ModRampSymmetry));
      sspRAMPSYMMetry->setEnabled(true);
    } else if (Wgen.ModType == "FSK") {
      cboModulation->SetListIndex(3);
      // AM, FM and FSK share this one box; cmdSet_Click tests ModType again to choose the command
      // its number goes into.
      Show(txtMODFREQuency, Wgen.FskFrequency);
      Show(txtFSKeyRATE, Wgen.FskRate);
      txtFSKeyRATE->setEnabled(true);
      cboMODulationFUNCtion->setEnabled(false);
      cboMODulationFUNCtion->SetListIndex(1);
    }
  }

  if (Wgen.OutputLoad == "ONEM") cboOUTPutLOAD->SetListIndex(0);
  else if (Wgen.OutputLoad == "FIFT") cboOUTPutLOAD->SetListIndex(1);
  Updating = false;
}

// Reads the instrument again before showing, so the controls display what it reports and not what
// was typed. It does nothing in the time between Unload and the deletion.
void frmWGEN::Refresh() {
  if (unloaded_) return;
  instrument::ReadWgenState(true);
  ShowWgenState();
}

void frmWGEN::cboWGEN_Click() {
  if (Updating) return;
  // Gives ":WGEN1" or ":WGEN2", the same strings that ShowWgenState compares with. It is set
  // before Refresh so that the new generator's state is shown.
  Wgen.Prefix = ":" + cboWGEN->Text();
  Refresh();
}

void frmWGEN::cboFunction_Click() {
  if (Updating) return;
  const int index = cboFunction->currentIndex();
  if (index < 0 || index > 5) return;  // "----" is no waveform
  instrument::SendCommand(P() + ":FUNCTION " + cboFunction->Text());
  Refresh();
}

void frmWGEN::cboModulation_Click() {
  if (Updating) return;
  const int index = cboModulation->currentIndex();
  if (index < 0) return;
  if (index == 0) {
    instrument::SendCommand(P() + ":MODulation:STATe 0");
  } else {
    // Modulation is switched on first and its type sent second; the refresh then enables the boxes
    // of that type.
    instrument::SendCommand(P() + ":MODulation:STATe 1");
    instrument::SendCommand(P() + ":MODulation:TYPE " + cboModulation->Text());
  }
  Refresh();
}

void frmWGEN::cboMODulationFUNCtion_Click() {
  if (Updating) return;
  instrument::SendCommand(P() + ":MODulation:FUNCtion " + cboMODulationFUNCtion->Text());
  Refresh();
}

void frmWGEN::cboOUTPutLOAD_Click() {
  if (Updating) return;
  instrument::SendCommand(P() + ":OUTPut:LOAD " + cboOUTPutLOAD->Text());
  Refresh();
}

void frmWGEN::ssrWGEN_Click(bool value) {
  if (Updating) return;
  instrument::SendCommand(P() + ":OUTPut " + (value ? "1" : "0"));
  // The state is read again only after switching on.
  if (value) Refresh();
}

void frmWGEN::ssrRun_Click() {
  if (Updating) return;
  {
    // The main tool follows without its handler sending a second run or stop.
    mainwin::ToolbarBusyScope busy;
    const bool on = ssrRun->Value();
    instrument::SendCommand(on ? ":RUN" : ":STOP");
    // Set before the refresh, because ShowWgenState takes the Run button's position from RunState.
    instrument::RunState = on ? 1 : 0;
    instrument::ScopeStopped = !on;
    frmKeysight::SSActiveToolBars1.SetState("ID_Run", on ? 1 : 0);
  }
  cmdRefresh_Click();
}

// Changing the unit converts the display and leaves the signal alone: Frequency keeps its value in
// hertz and FreqMode is untouched.
void frmWGEN::optFreq_Click(int index) {
  if (index < 0 || index > 2) return;
  Updating = true;
  ShowFrequency();
  Updating = false;
}

void frmWGEN::txtMHz_Change() {
  if (Updating) return;
  // Typing 2.5 with kHz selected stores 2500. Text that is no number leaves Frequency as it was,
  // and cmdSet_Click reads the box again to notice that.
  if (auto v = platform::LocaleNumber(txtMHz->text().toStdString())) {
    const double hz = *v * kUnitHz[SelectedUnit()];
    if (std::isfinite(hz)) Frequency = hz;
  }
  // From now on cmdSet_Click sends the frequency and not the period. A refresh does not alter this
  // choice, since the handler returns early while Updating is set.
  FreqMode = 0;
}

void frmWGEN::txtPERiod_Change() {
  if (Updating) return;
  FreqMode = 1;
}

// The level boxes record the mode also while the panel writes them: the last
// box whose text changed decides what "Set WGEN" sends.
void frmWGEN::txtVOLTage_Change() { LevelMode = 0; }
void frmWGEN::txtVOLTageOFFSet_Change() { LevelMode = 0; }
void frmWGEN::txtVOLTageHIGH_Change() { LevelMode = 1; }
void frmWGEN::txtVOLTageLOW_Change() { LevelMode = 1; }

// Sends the value for the current waveform, then reads it back and shows what the instrument
// accepted. An answer that gives no usable integer leaves the stored duty cycle or symmetry
// unchanged.
void frmWGEN::sspValue_MouseUp() {
  if (Updating) return;
  using instrument::QueryString;
  using instrument::SendCommand;
  const std::string& fn = Wgen.Function;
  if (fn == "SQU") {
    auto n = sspValue->Number();
    if (!n) return;
    // Limits the duty cycle to 20 to 80 %, so 10 is sent as 20 and 95 as 80.
    const int v = *n < 20 ? 20 : *n > 80 ? 80 : *n;
    SendCommand(P() + ":FUNCtion:SQUare:DCYCle " + platform::FormatInt(v));
    if (auto d = AnswerInt(QueryString(P() + ":FUNCtion:SQUare:DCYCle?"))) Wgen.SquareDutyCycle = *d;
    sspValue->SetText(platform::FormatInt(Wgen.SquareDutyCycle));
  } else if (fn == "RAMP") {
    // Only a percentage reaches the instrument.
    auto v = sspValue->InRange();
    if (!v) return;
    SendCommand(P() + ":FUNCtion:RAMP:SYMMetry " + platform::FormatInt(*v));
    if (auto s = AnswerInt(QueryString(P() + ":FUNCtion:RAMP:SYMMetry?"))) Wgen.RampSymmetry = *s;
    sspValue->SetText(platform::FormatInt(Wgen.RampSymmetry));
  } else if (fn == "PULS") {
    auto n = sspValue->Number();
    if (!n) return;
    // The period is asked for again because the percentage is converted with it: 25 % of 1 ms is
    // sent as a width of 0.00025 s.
    Wgen.Period = platform::LeadingNumber(QueryString(P() + ":PERiod?"));
    auto w = PulseWidthFor(*n, Wgen.Period);
    if (!w) return;
    SendCommand(P() + ":FUNCtion:PULSe:WIDTh  " + platform::FormatNumber(*w));
    Wgen.PulseWidth = platform::LeadingNumber(QueryString(P() + ":FUNCtion:PULSe:WIDTh?"));
    if (auto pct = WholePercent(Wgen.PulseWidth, Wgen.Period)) sspValue->SetText(platform::FormatInt(*pct));
  }
}

void frmWGEN::sspAMDEPTh_MouseUp() {
  if (Updating) return;
  // An entry that InRange rejects sends nothing.
  if (auto v = sspAMDEPTh->InRange())
    instrument::SendCommand(P() + ":MODulation:AM:DEPTh  " + platform::FormatInt(*v));
}

void frmWGEN::sspNoise_MouseUp() {
  if (Updating) return;
  if (auto v = sspNoise->InRange()) instrument::SendCommand(P() + ":MODulation:NOISe " + platform::FormatInt(*v));
}

void frmWGEN::sspRAMPSYMMetry_MouseUp() {
  if (Updating) return;
  if (auto v = sspRAMPSYMMetry->InRange())
    instrument::SendCommand(P() + ":MODulation:FUNCtion:RAMP:SYMMetry " + platform::FormatInt(*v));
}

// Sends the boxes that apply to the current waveform and modulation, reports the unusable ones,
// then refreshes. Exactly one of frequency and period goes out, and one pair of levels, because
// each pair describes the same setting in two ways.
void frmWGEN::cmdSet_Click() {
  BoxNumbers boxes("WGEN");
  auto caption = [](QLabel* label) { return label->text().toStdString(); };
  // One command from a box; a box without a number sends nothing.
  auto send = [&](const std::string& head, QLineEdit* box, QLabel* label) {
    if (auto v = boxes.Read(box->text().toStdString(), caption(label)))
      instrument::SendCommand(head + platform::FormatNumber(*v));
  };
  const std::string& fn = Wgen.Function;
  if (fn == "DC") {
    send(P() + ":VOLTage:OFFSet ", txtVOLTageOFFSet, lblVOLTageOFFSet);
  } else {
    if (FreqMode == 0) {
      // The frequency goes out as the box's change handler converted it; a
      // box that holds no number (or none in hertz) sends nothing, not the
      // frequency that was there before.
          auto v = boxes.Read(txtMHz->text().toStdString(), caption(lblFrequency));
      // A number can be valid and still overflow when multiplied by up to 1e6. The change handler
      // then kept the old Frequency, so the box is skipped.
      if (v && !std::isfinite(*v * kUnitHz[SelectedUnit()])) boxes.Skip(caption(lblFrequency));
      else if (v) instrument::SendCommand(P() + ":FREQuency " + platform::FormatNumber(Frequency));
    } else {
      send(P() + ":PERiod ", txtPERiod, lblPERiod);
    }
    // For an unrecognised waveform ShowWgenState empties the high and low boxes, which can leave
    // LevelMode at 1. This test makes such a waveform use amplitude and offset all the same.
    const bool known = fn == "SIN" || fn == "SQU" || fn == "RAMP" || fn == "PULS" || fn == "NOIS";
    if (known && LevelMode == 1) {
      send(P() + ":VOLTage:HIGH ", txtVOLTageHIGH, lblVOLTageHIGH);
      send(P() + ":VOLTage:LOW  ", txtVOLTageLOW, lblVOLTageLOW);
    } else {
      send(P() + ":VOLTage ", txtVOLTage, lblVOLTage);
      send(P() + ":VOLTage:OFFSet ", txtVOLTageOFFSet, lblVOLTageOFFSet);
    }
    if (Wgen.ModState == 1) {
      if (Wgen.ModType == "AM") {
        send(P() + ":MODulation:AM:FREQuency ", txtMODFREQuency, lblMODFREQuency);
      } else if (Wgen.ModType == "FM") {
        send(P() + ":MODulation:FM:FREQuency ", txtMODFREQuency, lblMODFREQuency);
        send(P() + ":MODulation:FM:DEViation ", txtFMDEViation, lblFMDEViation);
      } else if (Wgen.ModType == "FSK") {
        send(P() + ":MODulation:FSKey:FREQuency ", txtMODFREQuency, lblMODFREQuency);
        send(P() + ":MODulation:FSKey:RATE ", txtFSKeyRATE, lblFSKeyRate);
      }
    }
  }
  // Reported before the refresh overwrites the boxes with the instrument's values.
  boxes.Report();
  Refresh();
}

void frmWGEN::cmdRefresh_Click() { Refresh(); }

void frmWGEN::cmdAutoScale_Click() {
  instrument::SendCommand(":AUToscale");
  cmdRefresh_Click();
}

void frmWGEN::cmdSweep_Click() {
  acquisition::ID_Sweep(true);
  cmdRefresh_Click();
}

void frmWGEN::cmdReset_Click() {
  // The reset goes only to the selected generator, and only after the user answers OK.
  if (platform::MsgBox("RESET WGEN\r\nAre you sure?", platform::MsgButtons::OKCancel, platform::MsgIcon::Question,
                       "Veltrane") == platform::MsgResult::OK)
    instrument::SendCommand(P() + ":RST");
}

void frmWGEN::cmdOk_Click() {
  // Makes the same call as the Sweep button, then closes instead of refreshing.
  acquisition::ID_Sweep(true);
  Unload();
}

// Tries the right side of the main window, then the left, then overlaps its right edge. On a
// screen 1920 wide with a panel 400 wide, a window from 100 to 1100 puts the panel at 1100, one
// from 600 to 1800 puts it at 200, and a full-width one at 1520.
QPoint WgenFormPosition(const QRect& mainFrame, const QSize& panel, const QRect& screen) {
  // Kept inside the screen; a panel larger than the screen keeps its top-left corner on it.
  auto inside = [&](int x, int y) {
    // The lower limit is applied last and so wins when the panel is too large; std::clamp would be
    // undefined with its limits reversed like that.
    x = std::max(screen.left(), std::min(x, screen.left() + screen.width() - panel.width()));
    y = std::max(screen.top(), std::min(y, screen.top() + screen.height() - panel.height()));
    return QPoint(x, y);
  };
  if (mainFrame.isEmpty())
    return inside(screen.left() + (screen.width() - panel.width()) / 2,
                  screen.top() + (screen.height() - panel.height()) / 2);
  // QRect::right() would give one pixel less, as it names the last column inside the rectangle.
  const int right = mainFrame.left() + mainFrame.width();  // first column right of the window
  if (right + panel.width() <= screen.left() + screen.width()) return inside(right, mainFrame.top());
  if (mainFrame.left() - panel.width() >= screen.left())
    return inside(mainFrame.left() - panel.width(), mainFrame.top());
  return inside(right - panel.width(), mainFrame.top() + (mainFrame.height() - panel.height()) / 2);
}

void ShowWgenForm() {
  // An open panel is brought to the front and keeps its place. A minimised one needs showNormal
  // first, because show alone would leave it minimised.
  if (instrument::WgenFormOpen && g_form) {
    if (g_form->isMinimized()) g_form->showNormal();
    g_form->show();
    g_form->raise();
    g_form->activateWindow();
    return;
  }
  QWidget* main = frmKeysight::Instance();
  // The constructor has already loaded the state and set WgenFormOpen when this returns.
  g_form = new frmWGEN(main);
  // A window of its own opens where the desktop puts it, often the screen's
  // top-left corner over the main window's menus: place it by the main window.
  g_form->adjustSize();
  QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    // A missing or hidden main window gives an empty rectangle, for which WgenFormPosition centres
    // the panel on the screen.
    const QRect frame = main && main->isVisible() ? main->frameGeometry() : QRect();
    // Placed before it shows, so it does not jump; the desktop's frame is not
    // known yet and adds its few pixels.
    g_form->move(WgenFormPosition(frame, g_form->size(), screen->availableGeometry()));
  }
  g_form->show();
}

// Null when no panel is open.
frmWGEN* WgenForm() { return g_form.data(); }

void UnloadWgenForm() {
  if (g_form) g_form->Unload();
}

}  // namespace dialogs
