/*
 * Lets the user set up a math function of the oscilloscope and keeps the controls in step with the
 * shared math state. The constructor fills the lists, attaches the handlers and calls Form_Load,
 * which adapts the panel to ScopeModel. Operation, source and vertical scale choices send a
 * command under MathPrefix and go through Reread, which reads the state back and repaints through
 * ShowMathState. Box edits only raise ScaleChanged or MHzChanged until cmdSet_Click applies them.
 * List positions link the combo entries to the instrument's short answers, so both orders must be
 * changed together.
 */
#include "dialogs/math_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "dialogs/number_boxes.h"
#include "instrument/commands.h"
#include "instrument/link.h"
#include "instrument/readback.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/window_helpers.h"
#include "platform/numbers.h"

namespace dialogs {

namespace {

using instrument::MathPrefix;

// Clears first, so it can also replace a list. Once the handlers are attached, a caller sets
// Updating around it, as Form_Load does.
void Fill(platform::ComboBox* c, const std::vector<const char*>& items) {
  c->clear();
  for (const char* t : items) c->addItem(QString::fromLatin1(t));
}

// The index of text in a table of answers, or -1.
int IndexOf(const std::string& text, const std::vector<const char*>& answers) {
  for (size_t i = 0; i < answers.size(); ++i)
    if (text == answers[i]) return static_cast<int>(i);
  return -1;
}

void Select(platform::ComboBox* c, int index) {
  if (index >= 0) c->SetListIndex(index);  // outside the list: left as it is
}

// "CHAN1".."CHAN4" give 0..3, else -1.
int ChannelIndex(const std::string& source) {
  // The length is tested first, so source[4] exists when it is read. "CHAN3" gives '3' - '1' = 2,
  // while "CHAN" and "CHAN12" give -1.
  if (source.size() == 5 && source.compare(0, 4, "CHAN") == 0 && source[4] >= '1' && source[4] <= '4')
    return source[4] - '1';
  return -1;
}

// ShowMathState computes positions in this list: FUNC1 must stay at 4 and FUNC2 to BUS2 at 5 to 9.
const std::vector<const char*> kSource1Family1 = {"CHAN1", "CHAN2", "CHAN3", "CHAN4", "FUNC1",
                                                   "FUNC2", "MATH1", "MATH2", "BUS1",  "BUS2"};

// The captions of the frequency and scale boxes, also used to name them.
const char* const kFrequencyLabels[] = {"Center (MHz)", "Span (MHz)", "BW Limit"};
const char* const kScaleLabels[] = {"Offset", "Range", "Reference"};

QLineEdit* NumberBox(QWidget* parent, const char* tip) {
  auto* e = new QLineEdit(parent);
  if (tip) e->setToolTip(QString::fromLatin1(tip));
  e->setMinimumWidth(90);
  return e;
}

}  // namespace

frmMath::frmMath(QWidget* parent) : QDialog(parent) {
  setWindowTitle("MATH Settings");
  setObjectName("frmMath");
  auto* top = new QVBoxLayout(this);

  // Function, operation and sources.
  auto* fn = new QGroupBox("Function", this);
  auto* g = new QGridLayout(fn);
  cboFunc = new platform::ComboBox(fn);
  // The entries are used as command text: a choice here becomes MathPrefix after a colon is put in
  // front.
  Fill(cboFunc, {"FUNC1", "FUNC2"});
  cboOperation[0] = new platform::ComboBox(fn);
  // The capitals are the SCPI short form that the instrument answers with, so "SUBTract" at 1 is
  // found again as "SUBT" at 1 in ShowMathState.
  Fill(cboOperation[0], {"ADD", "SUBTract", "MULTiply", "DIVide", "FFT"});
  cboSource[0] = new platform::ComboBox(fn);
  Fill(cboSource[0], {"CHAN1", "CHAN2", "CHAN3", "CHAN4", "GOFT"});
  cboSource[1] = new platform::ComboBox(fn);
  Fill(cboSource[1], {"CHAN1", "CHAN2", "CHAN3", "CHAN4", "NONE"});
  const char* fnLabels[] = {"Function #", "Operation", "Source 1", "Source 2"};
  platform::ComboBox* fnCombos[] = {cboFunc, cboOperation[0], cboSource[0], cboSource[1]};
  for (int i = 0; i < 4; ++i) {
    g->addWidget(new QLabel(fnLabels[i], fn), 0, i);
    g->addWidget(fnCombos[i], 1, i);
  }
  top->addWidget(fn);

  // The g(t) stage.
  auto* goft = new QGroupBox("G(t)", this);
  auto* gg = new QGridLayout(goft);
  cboOperation[1] = new platform::ComboBox(goft);
  Fill(cboOperation[1], {"ADD", "SUBTract", "MULTiply"});
  cboSource[2] = new platform::ComboBox(goft);
  Fill(cboSource[2], {"CHAN1", "CHAN2", "CHAN3", "CHAN4"});
  cboSource[3] = new platform::ComboBox(goft);
  Fill(cboSource[3], {"CHAN1", "CHAN2", "CHAN3", "CHAN4"});
  const char* gLabels[] = {"GOFT = G(t)", "G(t) Source 1", "G(t) Source 2"};
  platform::ComboBox* gCombos[] = {cboOperation[1], cboSource[2], cboSource[3]};
  for (int i = 0; i < 3; ++i) {
    gg->addWidget(new QLabel(gLabels[i], goft), 0, i);
    gg->addWidget(gCombos[i], 1, i);
  }
  top->addWidget(goft);

  // The math FFT.
  auto* fftRow = new QHBoxLayout;
  auto* freq = new QGroupBox("FFT Freq/Span", this);
  auto* fg = new QGridLayout(freq);
  txtMHz[0] = NumberBox(freq, "Center Frequency (MHz)");
  txtMHz[1] = NumberBox(freq, "Span width (MHz)");
  txtMHz[2] = NumberBox(freq, "Upper Limit or Stop frequency (MHz)");
  for (int i = 0; i < 3; ++i) {
    fg->addWidget(new QLabel(kFrequencyLabels[i], freq), 0, i);
    fg->addWidget(txtMHz[i], 1, i);
  }
  // The indexes are the cases of cmdSet_Click, not the order on screen: 0 applies the stop box, 1
  // centre and span, 2 the scales.
  cmdSet[0] = new platform::PictureButton("SetBW Limit", freq);
  cmdSet[1] = new platform::PictureButton("Set Center Frequency and Span", freq);
  fg->addWidget(cmdSet[1], 2, 0, 1, 2);
  fg->addWidget(cmdSet[0], 2, 2);
  // The frame grows with its taller neighbour: the room goes below the
  // buttons, so each caption stays on its box.
  fg->setRowStretch(3, 1);
  fftRow->addWidget(freq, 1);
  auto* fftType = new QGroupBox("FFT", this);
  auto* tg = new QGridLayout(fftType);
  cboVType = new platform::ComboBox(fftType);
  Fill(cboVType, {"DECibel", "VRMS"});
  cboWindow = new platform::ComboBox(fftType);
  Fill(cboWindow, {"RECTangular", "HANNing", "FLATtop", "BHARris"});
  tg->addWidget(new QLabel("Vert. Scale", fftType), 0, 0);
  tg->addWidget(cboVType, 1, 0);
  tg->addWidget(new QLabel("Windowing", fftType), 2, 0);
  tg->addWidget(cboWindow, 3, 0);
  fftRow->addWidget(fftType);
  top->addLayout(fftRow);

  // Offset, range and reference.
  auto* scales = new QGroupBox("Scales", this);
  auto* sg = new QGridLayout(scales);
  for (int i = 0; i < 3; ++i) {
    txtScale[i] = NumberBox(scales, nullptr);
    sg->addWidget(new QLabel(kScaleLabels[i], scales), 0, i);
    sg->addWidget(txtScale[i], 1, i);
  }
  cmdSet[2] = new platform::PictureButton("Set Offset Range Reference", scales);
  sg->addWidget(cmdSet[2], 2, 0, 1, 3);
  top->addWidget(scales);

  auto* buttons = new QHBoxLayout;
  cmdOk = new platform::PictureButton("&OK", this);
  cmdCancel = new platform::PictureButton("&Cancel", this);
  cmdOk->setDefault(false);
  // With no default or auto-default button, Enter in a number box neither closes the panel nor
  // presses a Set button.
  cmdOk->setAutoDefault(false);
  cmdCancel->setAutoDefault(false);
  for (int i = 0; i < 3; ++i) cmdSet[i]->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(cmdOk);
  buttons->addWidget(cmdCancel);
  top->addLayout(buttons);

  // Attached only after the lists are filled, so the filling above cannot reach a handler and send
  // a command.
  cboFunc->onClick = [this] { cboFunc_Click(); };
  for (int i = 0; i < 2; ++i)
    cboOperation[i]->onClick = [this, i] { cboOperation_Click(i); };
  for (int i = 0; i < 4; ++i)
    cboSource[i]->onClick = [this, i] { cboSource_Click(i); };
  cboVType->onClick = [this] { cboVType_Click(); };
  cboWindow->onClick = [this] { cboWindow_Click(); };
  for (int i = 0; i < 3; ++i) {
    connect(cmdSet[i], &QPushButton::clicked, this, [this, i] { cmdSet_Click(i); });
    connect(txtMHz[i], &QLineEdit::textChanged, this, [this, i] { txtMHz_Change(i); });
    connect(txtScale[i], &QLineEdit::textChanged, this, [this, i] { txtScale_Change(i); });
  }
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

  Form_Load();
}

void frmMath::Form_Load() {
  using platform::LocaleNumberText;
  // Written as if typed, so the boxes' change handler sees them.
  txtMHz[0]->setText(QString::fromStdString(LocaleNumberText(instrument::MathFftCenter / 1e6)));
  // The state holds Hz and the boxes show MHz: a span of 100000000 appears as 100.
  txtMHz[1]->setText(QString::fromStdString(LocaleNumberText(instrument::MathFftSpan / 1e6)));
  txtMHz[2]->setText(QString::fromStdString(LocaleNumberText(instrument::MathFftSpan / 1e6)));
  // Must follow the box writes above, because these run txtMHz_Change and raise MHzChanged; OK
  // would otherwise send frequencies nobody edited. With ScaleChanged down, ShowMathState below is
  // free to fill the scale boxes.
  ScaleChanged = false;
  MHzChanged = false;
  if (instrument::ScopeModel == 0) {
    cboFunc->setEnabled(false);
  } else if (instrument::ScopeModel == 1) {
    // Model 1 gets a first source list with other functions and buses in place of GOFT, and its
    // g(t) controls are switched off. A ScopeModel other than 0 or 1 keeps the controls as the
    // constructor made them.
    Updating = true;  // refilling the list is no choice of the user
    Fill(cboSource[0], kSource1Family1);
    Updating = false;
    cboOperation[1]->setEnabled(false);
    cboSource[2]->setEnabled(false);
    cboSource[3]->setEnabled(false);
    cboFunc->setEnabled(true);
  }
  ShowMathState();
}

void frmMath::ShowMathState() {
  using namespace instrument;
  // Guards the whole repaint: the combo handlers return at once, and the scale boxes written below
  // do not count as edited.
  Updating = true;
  Select(cboWindow, MathFftWindow);
  Select(cboFunc, IndexOf(MathPrefix, {":FUNC1", ":FUNC2"}));
  Select(cboVType, MathFftUnits);
  Select(cboOperation[0], IndexOf(MathOperation, {"ADD", "SUBT", "MULT", "DIV", "FFT"}));
  // Works out the position in the first source list. The fifth entry is GOFT in one list and FUNC1
  // in the other, so both give 4. The remaining names follow from 5: "BUS1" is at 3 in the short
  // table and so at 8 in the list. An unknown source stays -1 and leaves the selection alone.
  int s1 = ChannelIndex(MathSource1);
  if (MathSource1 == "GOFT" || MathSource1 == "FUNC1") s1 = 4;
  if (int other = IndexOf(MathSource1, {"FUNC2", "MATH1", "MATH2", "BUS1", "BUS2"}); other >= 0) s1 = 5 + other;
  Select(cboSource[0], s1);
  // "NONE" is the fifth entry, after the four channels.
  Select(cboSource[1], MathSource2 == "NONE" ? 4 : ChannelIndex(MathSource2));
  if (ScopeModel == 0) {
    // "DIV" has no entry in the g(t) list and leaves the selection.
    Select(cboOperation[1], IndexOf(GoftOperation, {"ADD", "SUBT", "MULT", "DIV"}));
    Select(cboSource[2], ChannelIndex(GoftSource1));
    Select(cboSource[3], ChannelIndex(GoftSource2));
  }
  // Typed scales not yet applied stay: a repaint after another command (the
  // frequencies applied by OK first, a combo choice) must not undo them.
  if (!ScaleChanged) {
    txtScale[0]->setText(QString::fromStdString(platform::LocaleNumberText(MathOffset)));
    txtScale[1]->setText(QString::fromStdString(platform::LocaleNumberText(MathRange)));
    txtScale[2]->setText(QString::fromStdString(platform::LocaleNumberText(MathReference)));
  }
  Updating = false;
}

// The last step after a change: the controls then show what the state holds after the read, which
// need not be what was just chosen.
void frmMath::Reread() {
  instrument::ReadMathState(true);
  ShowMathState();
}

void frmMath::cboFunc_Click() {
  if (Updating) return;
  // Sends nothing itself. Later commands go out under the new prefix, and Reread brings in the
  // values of the function now selected.
  MathPrefix = ":" + cboFunc->Text();
  Reread();
}

void frmMath::cboOperation_Click(int index) {
  if (Updating || index < 0 || index > 1) return;
  const std::string t = cboOperation[index]->Text();
  // Index 0 gives for example ":FUNC1:OPERation FFT", index 1 ":FUNC1:GOFT:OPERation ADD".
  instrument::SendCommand(MathPrefix + (index == 0 ? ":OPERation " : ":GOFT:OPERation ") + t);
  Reread();
}

void frmMath::cboSource_Click(int index) {
  if (Updating || index < 0 || index > 3) return;
  const std::string t = cboSource[index]->Text();
  const std::string keyword = index < 2 ? ":SOURce" : ":GOFT:SOURce";
  // Indexes 0 and 1 are the function's sources and 2 and 3 those of g(t), each pair numbered 1 and
  // 2. Index 3 with CHAN4 therefore gives ":GOFT:SOURce2 CHAN4" after the prefix.
  const int number = index % 2 + 1;
  instrument::SendCommand(MathPrefix + keyword + platform::FormatInt(number) + " " + t);
  Reread();
}

void frmMath::cboVType_Click() {
  if (Updating) return;
  instrument::SendCommand(MathPrefix + ":FFT:VTYPe " + cboVType->Text());
  Reread();
}

void frmMath::cboWindow_Click() {
  if (Updating) return;
  instrument::SendCommand(MathPrefix + ":FFT:WINDow " + cboWindow->Text());
}

void frmMath::cmdSet_Click(int index) {
  using platform::LocaleNumberText;
  if (index < 0 || index > 2) return;
  // A box without a number is skipped and named in the status line.
  BoxNumbers boxes("MATH");
  auto mhz = [&](int i) { return boxes.Read(txtMHz[i]->text().toStdString(), kFrequencyLabels[i]); };
  auto show = [](QLineEdit* box, double v) { box->setText(QString::fromStdString(LocaleNumberText(v))); };
  switch (index) {
    case 0: {
      // A stop frequency describes a band that starts at 0: 100 MHz becomes centre 50 and span
      // 100, and both boxes are updated to show it.
      if (auto stop = mhz(2)) {
        instrument::SetScopeFftSpan(*stop / 2 * 1e6, *stop * 1e6);
        show(txtMHz[0], *stop / 2);
        show(txtMHz[1], *stop);
      }
      // Has to come after the show calls, since these write boxes and so raise the flag again
      // through txtMHz_Change.
      MHzChanged = false;
      break;
    }
    case 1: {
      // Centre and span set the one band shown: without both, neither is sent.
      const auto centre = mhz(0);
      // Both boxes are read before either is tested, so that the status line can name both when
      // neither holds a number.
      const auto span = mhz(1);
      if (centre && span) {
        instrument::SetScopeFftSpan(*centre * 1e6, *span * 1e6);
        show(txtMHz[2], *span);
      }
      MHzChanged = false;
      break;
    }
    default: {
      const std::string prefixes[] = {":OFFSet ", ":RANGe ", ":REFerence "};
      double* values[] = {&instrument::MathOffset, &instrument::MathRange, &instrument::MathReference};
      // Each scale stands alone: with no number in Range, Offset and Reference are still stored
      // and sent. The box text follows the user's locale, while the command takes its number from
      // FormatNumber.
      for (int i = 0; i < 3; ++i) {
        if (auto v = boxes.Read(txtScale[i]->text().toStdString(), kScaleLabels[i])) {
          *values[i] = *v;
          instrument::SendCommand(MathPrefix + prefixes[i] + platform::FormatNumber(*v));
        }
      }
      // Lowered before Reread, so that the repaint writes all three boxes from the state,
      // including one that was skipped.
      ScaleChanged = false;
      break;
    }
  }
  boxes.Report();
  Reread();
}

void frmMath::txtMHz_Change(int index) {
  // Recorded on each change, by the user or by code, so that OK can tell which way of giving the
  // band was used last.
  LastMHzIndex = static_cast<int16_t>(index);
  if (!Updating) MHzChanged = true;
}

void frmMath::txtScale_Change(int) {
  if (!Updating) ScaleChanged = true;
}

void frmMath::cmdOk_Click() {
  // The box changed last decides: after typing a centre and then a stop frequency, only the stop
  // is applied. The scales follow separately; their flag is still up during the first repaint,
  // which keeps the typed values for the second call.
  if (MHzChanged) cmdSet_Click(LastMHzIndex == 2 ? 0 : 1);
  if (ScaleChanged) cmdSet_Click(2);
  accept();
}

// Drops unapplied box edits; combo choices and Set values have already been sent and stay.
void frmMath::cmdCancel_Click() { reject(); }

void ShowMathForm() {
  // The panel lives on the stack, so it and its flags are new at each opening and are gone when
  // ShowDialog returns.
  frmMath form(frmKeysight::Instance());
  mainwin::ShowDialog(form);
}

}  // namespace dialogs
