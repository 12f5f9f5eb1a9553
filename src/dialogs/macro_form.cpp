/*
 * Loads one macro record into the controls and, on OK, writes it back to memory and to the
 * settings. Both directions look the record up again through MacroIndex, so that index must stay
 * the same from opening to OK. Cancel leaves both copies untouched.
 */
#include "dialogs/macro_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/command_panel.h"
#include "main_window/settings_keys.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace dialogs {

namespace {

// The record the editor works on; nullptr when MacroIndex names none.
MacroButton* Record() {
  // Button numbers run from 1 to kMacroCount and index the table directly, so it needs kMacroCount
  // + 1 entries; entry 0 is not reached from here.
  if (MacroIndex < 1 || MacroIndex > mainwin::kMacroCount) return nullptr;
  return &MacroButtons[static_cast<size_t>(MacroIndex)];
}

}  // namespace

frmMacro::frmMacro(QWidget* parent) : QDialog(parent) {
  setObjectName("frmMacro");
  setWindowTitle("Macro command");
  fraMacro = new QGroupBox(this);
  fraMacro->setObjectName("fraMacro");
  auto* grid = new QGridLayout(fraMacro);
  const char* labels[] = {"Caption", "VISA Command (1)", "VISA Command (2)"};
  // The index i is at once the grid row, the label and the slot in txtCommand, so the order of
  // labels decides what each box means to Form_Load and cmdOk_Click.
  for (int i = 0; i < 3; ++i) {
    auto* edit = new QLineEdit(fraMacro);
    edit->setObjectName(QString("txtCommand(%1)").arg(i));
    edit->setMinimumWidth(i == 0 ? 120 : 320);
    txtCommand[static_cast<size_t>(i)] = edit;
    grid->addWidget(new QLabel(labels[i], fraMacro), i, 0);
    grid->addWidget(edit, i, 1);
  }
  chkSweep = new QCheckBox("Sweep", fraMacro);
  chkSweep->setObjectName("chkSweep");
  chkSweep->setToolTip("Check here to request a Sweep after the macro");
  grid->addWidget(chkSweep, 3, 1);

  cmdOk = new QPushButton("&OK", this);
  cmdOk->setObjectName("cmdOk");
  cmdOk->setDefault(true);
  cmdCancel = new QPushButton("&Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOk);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fraMacro);
  layout->addLayout(buttons);

  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  Form_Load();
}

void frmMacro::Form_Load() {
  fraMacro->setTitle(QString::fromStdString("Macro button : " + platform::FormatInt(MacroIndex)));
  const MacroButton* m = Record();
  // Without a record the title still shows the number and the boxes stay empty.
  if (!m) return;
  txtCommand[0]->setText(QString::fromStdString(m->Caption));
  txtCommand[1]->setText(QString::fromStdString(m->Command1));
  txtCommand[2]->setText(QString::fromStdString(m->Command2));
  chkSweep->setChecked(m->Sweep);
}

void frmMacro::cmdOk_Click() {
  if (MacroButton* m = Record()) {
    m->Caption = platform::TrimSpaces(txtCommand[0]->text().toStdString());
    m->Command1 = platform::TrimSpaces(txtCommand[1]->text().toStdString());
    m->Command2 = platform::TrimSpaces(txtCommand[2]->text().toStdString());
    m->Sweep = chkSweep->isChecked();
    using K = mainwin::SettingKey;
    // The settings are written from the record after trimming, so both hold the same text.
    // MacroIndex selects which button's entry each key refers to.
    mainwin::WriteText(K::MacroCaption, m->Caption, MacroIndex);
    mainwin::WriteText(K::MacroCommand1, m->Command1, MacroIndex);
    mainwin::WriteText(K::MacroCommand2, m->Command2, MacroIndex);
    mainwin::WriteBool(K::MacroSweep, m->Sweep, MacroIndex);
  }
  // Also reached without a record: the dialog then closes and stores nothing.
  accept();
}

void frmMacro::cmdCancel_Click() { reject(); }

}  // namespace dialogs
