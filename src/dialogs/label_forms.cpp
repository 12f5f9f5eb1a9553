/*
 * Builds two small dialogs that edit a channel label and the display annotation and send them as
 * SCPI commands. Each constructor creates and connects the controls and then calls Form_Load,
 * which fills them from the shared instrument state. The handlers that send do so first and then
 * store the same value in that state. The channel dialog looks at MenuChannel again in each step,
 * so that variable must not change while the dialog is open. The annotation dialog uses Updating
 * to keep its own control writes from being taken for user choices.
 */
#include "dialogs/label_forms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "acquisition/sweep.h"
#include "dialogs/text.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/readback.h"
#include "instrument/state.h"
#include "main_window/toolbar_state.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "platform/widgets.h"

namespace dialogs {

namespace {

// The channel of the pop-up menu, when it names one.
bool MenuChannelValid() { return mainwin::MenuChannel >= 1 && mainwin::MenuChannel <= 4; }

// Hands the buttons back through the references because each constructor connects them itself. The
// row has no parent here; the caller's addLayout takes it over.
QHBoxLayout* OkCancel(QPushButton*& ok, QPushButton*& cancel, QWidget* parent) {
  ok = new QPushButton("&OK", parent);
  ok->setObjectName("cmdOk");
  ok->setDefault(true);
  cancel = new QPushButton("&Cancel", parent);
  cancel->setObjectName("cmdCancel");
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

platform::PictureButton* ClearButton(QWidget* parent) {
  auto* b = new platform::PictureButton(platform::ClearPicture(), "", parent);
  b->setObjectName("cmdClear");
  // An auto-default button becomes the default while it has the focus and would then take Enter
  // away from OK.
  b->setAutoDefault(false);
  return b;
}

// Position of a keyword in the list of the instrument's short answers; -1
// when it is none of them.
int IndexOf(const std::string& answer, std::initializer_list<const char*> answers) {
  int i = 0;
  for (const char* a : answers) {
    // The match is exact: in the background list "INV" gives 1, and a longer or lower-case form
    // gives -1.
    if (answer == a) return i;
    ++i;
  }
  return -1;
}

}  // namespace

frmChannelLabel::frmChannelLabel(QWidget* parent) : QDialog(parent) {
  setObjectName("frmChannelLabel");
  setWindowTitle("Label");
  faLabel = new QGroupBox("Label", this);
  faLabel->setObjectName("faLabel");
  auto* row = new QHBoxLayout(faLabel);
  txtLabel = new platform::DropDownEdit(faLabel);
  txtLabel->setObjectName("txtLabel");
  txtLabel->setMinimumWidth(200);
  cmdClear = ClearButton(faLabel);
  row->addWidget(txtLabel, 1);
  row->addWidget(cmdClear);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(faLabel);
  layout->addLayout(OkCancel(cmdOk, cmdCancel, this));
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
  // Comes last because it writes to the controls made above.
  Form_Load();
}

void frmChannelLabel::Form_Load() {
  const int16_t n = mainwin::MenuChannel;
  setWindowTitle(QString::fromStdString("Channel[" + platform::FormatInt(n) + "]"));
  // Channels is indexed by the channel number itself, with no shift to 0. For a number outside 1
  // to 4 the title still shows it, but the box stays empty.
  if (MenuChannelValid()) txtLabel->SetText(instrument::Channels[static_cast<size_t>(n)].Label);
  txtLabel->CaretToEnd();
}

void frmChannelLabel::cmdOk_Click() {
  if (MenuChannelValid()) {
    const int16_t n = mainwin::MenuChannel;
    const std::string label = platform::TrimSpaces(txtLabel->Text());
    // For channel 2 the command starts with ":CHANnel2:LABel " and goes on with the trimmed text
    // in quoted form. The record keeps the unquoted text, as Form_Load puts it straight back into
    // the box.
    instrument::SendCommand(":CHANnel" + platform::FormatInt(n) + ":LABel " + QuotedScpiText(label));
    instrument::Channels[static_cast<size_t>(n)].Label = label;
    acquisition::ID_Sweep(!instrument::ScopeStopped);
  }
  // Outside the test, so OK also closes the dialog when no valid channel is set; nothing is sent
  // then.
  accept();
}

void frmChannelLabel::cmdCancel_Click() { reject(); }

// Empties only the box; the instrument and the channel record change when OK is pressed.
void frmChannelLabel::cmdClear_Click() { txtLabel->clear(); }

frmAnnotation::frmAnnotation(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAnnotation");
  setWindowTitle("Annotation");
  fraAnnotation = new QGroupBox("Annotation", this);
  fraAnnotation->setObjectName("fraAnnotation");
  auto* grid = new QGridLayout(fraAnnotation);
  txtLabel = new platform::DropDownEdit(fraAnnotation);
  txtLabel->setObjectName("txtLabel");
  txtLabel->setMinimumWidth(260);
  cmdClear = ClearButton(fraAnnotation);
  cmdSet = new platform::PictureButton(platform::SendPicture(), "", fraAnnotation);
  cmdSet->setObjectName("cmdSet");
  cmdSet->setAutoDefault(false);
  cboColor = new platform::ComboBox(fraAnnotation);
  cboColor->setObjectName("cboColor");
  // The order must match the answer list in Form_Load, because only the index links the two:
  // "MARKer" and the short answer "MARK" are both at 7. The entry text itself goes into the
  // command.
  cboColor->AddItems({"CH1", "CH2", "CH3", "CH4", "DIG", "MATH", "REF", "MARKer", "WHITe", "RED"});
  cboColor->setCurrentIndex(-1);
  cboBackGround = new platform::ComboBox(fraAnnotation);
  cboBackGround->setObjectName("cboBackGround");
  cboBackGround->AddItems({"OPAQue", "INVerted", "TRANsparent"});
  // Nothing is selected until Form_Load recognises the current value, so an unknown one shows as
  // an empty choice, not as the first entry.
  cboBackGround->setCurrentIndex(-1);
  ssrON = new platform::Ribbon("ON", fraAnnotation);
  ssrON->setObjectName("ssrON");
  ssrON->setAutoDefault(false);
  grid->addWidget(txtLabel, 0, 0, 1, 3);
  grid->addWidget(cmdClear, 0, 3);
  grid->addWidget(cmdSet, 0, 4);
  grid->addWidget(new QLabel("Color", fraAnnotation), 1, 0);
  grid->addWidget(cboColor, 1, 1);
  grid->addWidget(ssrON, 1, 3, 2, 2);
  grid->addWidget(new QLabel("Background", fraAnnotation), 2, 0);
  grid->addWidget(cboBackGround, 2, 1);
  grid->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fraAnnotation);
  layout->addLayout(OkCancel(cmdOk, cmdCancel, this));

  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
  connect(cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
  cboColor->onClick = [this] { cboColor_Click(); };
  cboBackGround->onClick = [this] { cboBackGround_Click(); };
  ssrON->onClick = [this] { ssrON_Click(); };
  Form_Load();
}

void frmAnnotation::Form_Load() {
  // Set before the first control is written and cleared after the last one. Were it left set, the
  // two lists and the ON switch would ignore the user for as long as the dialog is open.
  Updating = true;
  // Offline there is nothing to read: the re-read would run on empty answers
  // and wipe the annotation the user set, so the dialog shows what is set.
  if (instrument::Connected) instrument::ReadAnnotationState(true);
  txtLabel->SetText(instrument::AnnotationText);
  const int background = IndexOf(instrument::AnnotationBackground, {"OPAQ", "INV", "TRAN"});
  if (background >= 0) cboBackGround->SetListIndex(background);
  const int color = IndexOf(instrument::AnnotationColor,
                            {"CH1", "CH2", "CH3", "CH4", "DIG", "MATH", "REF", "MARK", "WHIT", "RED"});
  if (color >= 0) cboColor->SetListIndex(color);
  ssrON->SetValue(instrument::AnnotationOn);
  txtLabel->CaretToEnd();
  Updating = false;
}

// Shared by Set, OK and switching on. It sends the text even when it is unchanged or empty, and
// leaves the on/off state alone.
void frmAnnotation::SendText() {
  const std::string text = platform::TrimSpaces(txtLabel->Text());
  instrument::SendCommand(":DISPlay:ANNotation:TEXT " + QuotedScpiText(text));
  instrument::AnnotationText = text;
}

void frmAnnotation::cmdSet_Click() { SendText(); }

void frmAnnotation::cmdOk_Click() {
  SendText();
  acquisition::ID_Sweep(!instrument::ScopeStopped);
  accept();
}

// Does not take back a colour, background, text or on/off change that was already sent while the
// dialog was open.
void frmAnnotation::cmdCancel_Click() { reject(); }

void frmAnnotation::cmdClear_Click() {
  txtLabel->clear();
  txtLabel->setFocus();
}

void frmAnnotation::cboColor_Click() {
  // A negative index means that nothing is selected, so there is no keyword to send.
  if (Updating || cboColor->ListIndex() < 0) return;
  instrument::SendCommand(":DISPlay:ANNotation:COLor " + cboColor->Text());
  instrument::AnnotationColor = cboColor->Text();
}

void frmAnnotation::cboBackGround_Click() {
  if (Updating || cboBackGround->ListIndex() < 0) return;
  instrument::SendCommand(":DISPlay:ANNotation:BACKground " + cboBackGround->Text());
  instrument::AnnotationBackground = cboBackGround->Text();
}

void frmAnnotation::ssrON_Click() {
  if (Updating) return;
  const bool on = ssrON->Value();
  // The text goes out before the switch, so the annotation comes on with what the box holds.
  // Switching off sends only ":DISPlay:ANNotation 0" and leaves the text as it was.
  if (on) SendText();
  instrument::SendCommand(std::string(":DISPlay:ANNotation ") + (on ? "1" : "0"));
  instrument::AnnotationOn = on;
}

}  // namespace dialogs
