/*
 * Edits the stored program settings: VISA address, oscilloscope model, channel count, options and
 * Fourier algorithm. Form_Load fills the controls from two sources: the stored texts for address,
 * model and channels, and the live variables for algorithm, DVM and WGEN. It also sets NumChannels
 * from the stored count, so opening the dialog already touches that variable. cmdOk_Click updates
 * the live variables and writes the settings under their keys, while cmdCancel_Click closes
 * without writing.
 */
#include "dialogs/settings_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "acquisition/spectrum_settings.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/settings_keys.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace dialogs {

namespace {

using K = mainwin::SettingKey;

// A setting's text read as a whole number (0 when it holds none), before
// any range of the key table applies.
double StoredInteger(K key) { return platform::RoundHalfEven(platform::LeadingNumber(mainwin::ReadText(key))); }

// Joining the group makes the options exclude one another, which is the QButtonGroup default; the
// engine and channel options therefore each need a group of their own.
QRadioButton* Option(const char* caption, const QString& name, QWidget* parent, QButtonGroup* group) {
  auto* o = new QRadioButton(caption, parent);
  o->setObjectName(name);
  group->addButton(o);
  return o;
}

}  // namespace

std::string frmSettings::HelpText() {
  return std::string("The VISA USB address of your oscilloscope uses this format:") + "\r\n" +
         "USB0::0x0957::0x1797::SERIAL_NUMBER::0::INSTR" + "\r\n" +
         " with the SERIAL NUMBER of your oscilloscope embedded in the string." + "\r\n" +
         "Please use the KEYSIGHT BENCHVUE software to retrieve the VISA USB address of your Keysight oscilloscope";
}

frmSettings::frmSettings(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSettings");
  setWindowTitle("Settings");

  fraVISA = new QGroupBox("VISA USB Address", this);
  fraVISA->setObjectName("fraVISA");
  auto* visa = new QVBoxLayout(fraVISA);
  txtVISA = new QLineEdit(fraVISA);
  txtVISA->setObjectName("txtVISA");
  txtVISA->setToolTip("VISA USB String");
  txtVISA->setMinimumWidth(420);
  txtHelp = new QPlainTextEdit(fraVISA);
  txtHelp->setObjectName("txtHelp");
  txtHelp->setReadOnly(true);
  txtHelp->setFixedHeight(96);
  visa->addWidget(txtVISA);
  visa->addWidget(txtHelp);

  fraOscilloscope = new QGroupBox("Oscilloscope", this);
  fraOscilloscope->setObjectName("fraOscilloscope");
  auto* scope = new QGridLayout(fraOscilloscope);
  cboDSO = new QComboBox(fraOscilloscope);
  cboDSO->setObjectName("cboDSO");
  cboDSO->addItems({"Keysight X2000", "Keysight X3000"});
  // Starts without a selection, so a stored model that is not in the list does not show up as the
  // first entry.
  cboDSO->setCurrentIndex(-1);
  auto* channels = new QButtonGroup(this);
  optChannels[0] = Option("2 Channels", "optChannels(0)", fraOscilloscope, channels);
  optChannels[1] = Option("4 Channels", "optChannels(1)", fraOscilloscope, channels);
  chkDVM = new QCheckBox("DVM", fraOscilloscope);
  chkDVM->setObjectName("chkDVM");
  chkWGEN = new QCheckBox("WGEN", fraOscilloscope);
  chkWGEN->setObjectName("chkWGEN");
  scope->addWidget(cboDSO, 0, 0, 1, 2);
  scope->addWidget(optChannels[0], 1, 0);
  scope->addWidget(optChannels[1], 2, 0);
  scope->addWidget(chkDVM, 1, 1);
  scope->addWidget(chkWGEN, 2, 1);

  Frame1 = new QGroupBox("Algorithm", this);
  Frame1->setObjectName("Frame1");
  auto* algo = new QVBoxLayout(Frame1);
  auto* engines = new QButtonGroup(this);
  // The position in optFFT is the algorithm number less 1, which both Form_Load and cmdOk_Click
  // rely on.
  optFFT[0] = Option("FFT A", "optFFT(0)", Frame1, engines);
  optFFT[1] = Option("FFT", "optFFT(1)", Frame1, engines);
  optFFT[1]->setToolTip("Fast Fourier Transform");
  optFFT[2] = Option("DFT (VY SLOW !)", "optFFT(2)", Frame1, engines);
  optFFT[2]->setToolTip("Discrete Fourier Transform (very fast computer required)");
  chkAuto = new QCheckBox("Auto", Frame1);
  chkAuto->setObjectName("chkAuto");
  chkAuto->setToolTip("Fourier algorithm automatically selected");
  for (auto* o : optFFT) algo->addWidget(o);
  algo->addWidget(chkAuto);

  cmdOk = new QPushButton("&OK", this);
  cmdOk->setObjectName("cmdOk");
  cmdOk->setDefault(true);
  cmdCancel = new QPushButton("&Cancel", this);
  cmdCancel->setObjectName("cmdCancel");

  auto* middle = new QHBoxLayout;
  middle->addWidget(fraOscilloscope, 1);
  middle->addWidget(Frame1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOk);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fraVISA);
  layout->addLayout(middle);
  layout->addLayout(buttons);

  connect(chkAuto, &QCheckBox::toggled, this, [this](bool) { chkAuto_Click(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  Form_Load();
}

void frmSettings::Form_Load() {
  // The stored address, not the one in use.
  txtVISA->setText(QString::fromStdString(mainwin::ReadText(K::Visa)));
  txtHelp->setPlainText(QString::fromStdString(HelpText()));
  const int16_t algo = acquisition::FourierAlgo;
  // FourierAlgo counts from 1 and the buttons from 0, so 3 checks optFFT[2]. A value outside 1 to
  // 3 checks none.
  if (algo >= 1 && algo <= 3) optFFT[static_cast<size_t>(algo - 1)]->setChecked(true);
  chkAuto->setChecked(acquisition::FourierAuto == 1);
  // Called directly because toggled is emitted only on a change: if the box was unchecked and
  // stays so, the signal would not come.
  chkAuto_Click();
  chkDVM->setChecked(instrument::DvmOption);
  chkWGEN->setChecked(instrument::WgenOption);
  // The stored texts as they are: an index the list does not hold leaves it
  // without a selection, a count other than 2 or 4 both options unselected.
  const double dso = StoredInteger(K::Dso);
  // The range is tested while the value is still a double, because converting one too large for an
  // int is undefined. With two entries, 1 selects the second and 2 selects nothing.
  cboDSO->setCurrentIndex(dso >= 0 && dso < cboDSO->count() ? static_cast<int>(dso) : -1);
  const double channels = StoredInteger(K::Channels);
  // The channel table has room for 4: a foreign count never reaches it.
  instrument::NumChannels = static_cast<int16_t>(mainwin::ReadInt(K::Channels));
  // Compares the number as stored, not NumChannels, so that a count such as 3 shows up as no
  // choice.
  if (channels == 2) optChannels[0]->setChecked(true);
  if (channels == 4) optChannels[1]->setChecked(true);
}

// Auto locks the second and third engine and leaves the first enabled. A disabled button keeps its
// check mark, so the engine chosen earlier is still the one that OK stores.
void frmSettings::chkAuto_Click() {
  const bool manual = !chkAuto->isChecked();
  optFFT[1]->setEnabled(manual);
  optFFT[2]->setEnabled(manual);
}

void frmSettings::cmdOk_Click() {
  // The box was filled from the stored address, so OK makes that one current even if the user
  // typed nothing and another was in use.
  instrument::VisaAddress = platform::TrimSpaces(txtVISA->text().toStdString());
  mainwin::WriteText(K::Visa, instrument::VisaAddress);
  // With no engine checked, FourierAlgo keeps its value, and that value is what gets written
  // below.
  for (size_t i = 0; i < optFFT.size(); ++i)
    if (optFFT[i]->isChecked()) acquisition::FourierAlgo = static_cast<int16_t>(i + 1);
  mainwin::WriteNumber(K::Algo, acquisition::FourierAlgo);
  acquisition::FourierAuto = chkAuto->isChecked() ? 1 : 0;
  instrument::DvmOption = chkDVM->isChecked();
  instrument::WgenOption = chkWGEN->isChecked();
  mainwin::WriteNumber(K::Auto, acquisition::FourierAuto);
  // The model goes only to the settings, as its list index; an empty selection is written as -1.
  mainwin::WriteNumber(K::Dso, cboDSO->currentIndex());
  // False also when neither option is checked, so 4 is then used and stored. The same flag drives
  // both the variable and the setting, which keeps them equal.
  const bool two = optChannels[0]->isChecked();
  instrument::NumChannels = two ? 2 : 4;
  mainwin::WriteText(K::Channels, two ? "2" : "4");
  mainwin::WriteBool(K::Dvm, instrument::DvmOption);
  mainwin::WriteBool(K::Wgen, instrument::WgenOption);
  accept();
}

void frmSettings::cmdCancel_Click() { reject(); }

}  // namespace dialogs
