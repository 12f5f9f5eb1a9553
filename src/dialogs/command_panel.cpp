#include "dialogs/command_panel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

#include "acquisition/spectrum.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/sweep.h"
#include "acquisition/zoom.h"
#include "dialogs/macro_form.h"
#include "dialogs/number_boxes.h"
#include "display/cursors.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/window_helpers.h"
#include "platform/locale_numbers.h"
#include "platform/text.h"
#include "platform/widgets.h"

namespace dialogs {

std::array<MacroButton, 11> MacroButtons;
int16_t MacroIndex = 0;

void ResetCommandPanel() {
  MacroButtons = {};
  MacroIndex = 0;
  frmKeysight::txtCommand.Reset();
}

}  // namespace dialogs

namespace frmKeysight {

platform::TextBox txtCommand;

namespace {

}  // namespace

void cmdMac_MouseDown(int16_t index, int16_t button, int16_t, float, float) {
  if (index < 0 || index >= static_cast<int16_t>(cmdMac.size())) return;
  const auto n = static_cast<size_t>(index + 1);
  if (button == kLeftButton) {
    // Copies: a sweep may let queued events run, the editor among them.
    const dialogs::MacroButton m = dialogs::MacroButtons[n];
    // A button that sweeps sends nothing inside another acquisition.
    if (m.Sweep && acquisition::RefuseDuringAcquisition()) return;
    if (!m.Command1.empty()) instrument::SendCommand(m.Command1);
    if (!m.Command2.empty()) instrument::SendCommand(m.Command2);
    if (m.Sweep) acquisition::ID_Sweep(true);
  } else if (button == kRightButton) {
    dialogs::MacroIndex = static_cast<int16_t>(n);
    {
      dialogs::frmMacro editor(Instance());
      mainwin::ShowDialog(editor);
    }
    cmdMac[static_cast<size_t>(index)].SetCaption(dialogs::MacroButtons[n].Caption);
  }
}

void cmdSet_Click(int16_t) {
  if (instrument::MdiSpectrumOn) {
    acquisition::ID_Sweep(true);
    return;
  }
  if (instrument::ScopeView) {
    // The user's own command line, sent exactly as typed but for the blanks
    // around it.
    instrument::SendCommand(platform::TrimSpaces(txtCommand.Text()));
    return;
  }
  instrument::ShowStatus("");
  // Centre and span set one band together: a box without a number is named
  // in the status line and nothing is set.
  dialogs::BoxNumbers boxes("FFT");
  const auto centreMHz = boxes.Read(txtMHz[0].Text(), "Center");
  const auto spanMHz = boxes.Read(txtMHz[1].Text(), "Span");
  boxes.Report();
  if (!centreMHz || !spanMHz) return;
  const double centre = *centreMHz * 1000;  // kHz
  const double span = *spanMHz * 1000;
  if (acquisition::FreqStop == 0) return;  // no spectrum yet
  acquisition::SetSpectrumSpan(centre, span);
  display::Cursors[1].SpanCentre = centre * 1000;  // Hz
}

namespace {

// A macro button: every mouse button going down on it reaches the handler;
// only the left one also presses the button.
class MacroButtonView : public QPushButton {
 public:
  MacroButtonView(int16_t index, QWidget* parent) : QPushButton(parent), index_(index) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    int16_t button = 0;
    switch (e->button()) {
      case Qt::LeftButton: button = kLeftButton; break;
      case Qt::RightButton: button = kRightButton; break;
      case Qt::MiddleButton: button = kMiddleButton; break;
      default: break;
    }
    int16_t shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (e->modifiers() & Qt::ControlModifier) shift |= 2;
    if (e->modifiers() & Qt::AltModifier) shift |= 4;
    if (e->button() == Qt::LeftButton) QPushButton::mousePressEvent(e);
    const QPointF at = e->position() * 15;  // twips
    QPointer<MacroButtonView> alive(this);
    cmdMac_MouseDown(index_, button, shift, static_cast<float>(at.x()), static_cast<float>(at.y()));
    if (alive && e->button() == Qt::LeftButton) setDown(false);
  }
  // A caption longer than the button shows its start and an ellipsis rather
  // than being cut at both ends; the whole caption stays the button's text.
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    opt.text = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, contents.width() - 4));
    p.drawControl(QStyle::CE_PushButton, opt);
  }

 private:
  int16_t index_;
};

// An edit box showing a TextBox control; what the user types goes to it.
QLineEdit* BoundEdit(platform::TextBox& box, QWidget* parent, const char* name, const char* tip) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMinimumWidth(48);
  if (tip) edit->setToolTip(tip);
  QObject::connect(edit, &QLineEdit::textEdited, edit, [&box](const QString& t) { box.SetText(t.toStdString()); });
  QPointer<QLineEdit> view(edit);
  box.SetView([view](const platform::TextBox& b) {
    if (!view) return;
    const QString t = QString::fromStdString(b.Text());
    if (view->text() != t) view->setText(t);
    view->setEnabled(b.Enabled());
  });
  return edit;
}

template <class W>
void BindFrame(platform::Frame& frame, W* widget) {
  QPointer<W> view(widget);
  frame.SetView([view](const platform::Frame& f) {
    if (!view) return;
    view->setVisible(f.Visible());
    view->setEnabled(f.Enabled());
  });
}

QGroupBox* BuildCommandPanel(QWidget* parent) {
  auto* frame = new QGroupBox("VISA Command - Macro commands", parent);
  frame->setObjectName("fraVISA");
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setHorizontalSpacing(4);
  // The command line and its Set button on a row of their own, so that the
  // ten macro buttons share the width below evenly.
  auto* line = new QHBoxLayout;
  line->addWidget(BoundEdit(txtCommand, frame, "txtCommand", nullptr), 1);
  auto* set = new QPushButton("Set", frame);
  set->setObjectName("cmdSet(0)");
  QObject::connect(set, &QPushButton::clicked, set, [] { cmdSet_Click(0); });
  BindFrame(cmdSet[0], set);
  line->addWidget(set);
  grid->addLayout(line, 0, 0, 1, static_cast<int>(cmdMac.size()));
  for (int16_t i = 0; i < static_cast<int16_t>(cmdMac.size()); ++i) {
    auto* b = new MacroButtonView(i, frame);
    b->setObjectName(QString("cmdMac(%1)").arg(i));
    // Every button gets an equal share: a long caption neither widens its
    // own button nor the window.
    b->setMinimumWidth(36);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QPointer<QPushButton> view(b);
    cmdMac[static_cast<size_t>(i)].SetView([view](const std::string& c) {
      if (!view) return;
      view->setText(QString::fromStdString(c));
      view->setToolTip(QString::fromStdString(c));
    });
    grid->addWidget(b, 1, i);
    grid->setColumnStretch(i, 1);
  }
  BindFrame(fraVISA, frame);
  return frame;
}

QGroupBox* BuildFftPanel(QWidget* parent) {
  auto* frame = new QGroupBox("FTT", parent);
  frame->setObjectName("fraFFT");
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setHorizontalSpacing(4);
  auto mhz = [frame](platform::TextBox& box, const char* name, const char* tip) {
    QLineEdit* e = BoundEdit(box, frame, name, tip);
    e->setFixedWidth(90);
    return e;
  };
  // Each of the three boxes holds MHz and says so beside it.
  grid->addWidget(new QLabel("Center", frame), 0, 0);
  grid->addWidget(mhz(txtMHz[0], "txtMHz(0)", "Center frequency (MHz)"), 0, 1);
  grid->addWidget(new QLabel("MHz", frame), 0, 2);
  auto* spanLabel = new QLabel("Span", frame);
  spanLabel->setContentsMargins(10, 0, 0, 0);  // apart from the centre's unit
  grid->addWidget(spanLabel, 0, 3);
  grid->addWidget(mhz(txtMHz[1], "txtMHz(1)", "Span width (MHz)"), 0, 4);
  grid->addWidget(new QLabel("MHz", frame), 0, 5);
  auto* set = new QPushButton("Set", frame);
  set->setObjectName("cmdSet(1)");
  QObject::connect(set, &QPushButton::clicked, set, [] { cmdSet_Click(1); });
  BindFrame(cmdSet[1], set);
  grid->addWidget(set, 0, 6);

  auto* bw = new platform::Ribbon("BW", frame);
  bw->setObjectName("ssrBW");
  bw->setToolTip("Set Bandwidth limit");
  bw->Bind(ssrBW);
  ssrBW.onClick = [] { acquisition::ssrBW_Click(); };
  grid->addWidget(bw, 1, 0);
  grid->addWidget(mhz(txtMHz[2], "txtMHz(2)", "Bandwidth limit (MHz)"), 1, 1);
  grid->addWidget(new QLabel("MHz", frame), 1, 2);
  grid->setColumnStretch(7, 1);

  auto* progress = new QProgressBar(frame);
  progress->setObjectName("pgbFFT");
  progress->setTextVisible(false);
  progress->setMaximumHeight(14);
  progress->setMinimumWidth(160);
  QPointer<QProgressBar> progressView(progress);
  pgbFFT.SetView([progressView](int32_t min, int32_t max, int32_t value) {
    if (!progressView) return;
    progressView->setRange(min, max);
    progressView->setValue(value);
  });
  grid->addWidget(progress, 0, 8, 1, 2);
  auto* count = new QLabel(frame);
  count->setObjectName("lblAVGCount");
  count->setMinimumWidth(24);
  count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QPointer<QLabel> countView(count);
  lblAVGCount.SetView([countView](const std::string& t) {
    if (countView) countView->setText(QString::fromStdString(t));
  });
  grid->addWidget(count, 1, 8);
  auto* stop = new QPushButton("Stop averaging", frame);
  stop->setObjectName("cmdStop");
  QObject::connect(stop, &QPushButton::clicked, stop, [] { acquisition::cmdStop_Click(); });
  grid->addWidget(stop, 1, 9);
  BindFrame(fraFFT, frame);
  return frame;
}

}  // namespace

void BuildCommandPanels(Window& w) {
  auto* strip = new QWidget(&w);
  strip->setObjectName("panels");
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(2, 0, 2, 2);
  row->addWidget(BuildCommandPanel(strip), 1);
  row->addWidget(BuildFftPanel(strip), 1);
  // As designed: the command panel shows until a view switches the panels.
  fraFFT.SetVisible(false);
  fraVISA.SetVisible(true);
  w.body()->addWidget(strip);
}

}  // namespace frmKeysight
