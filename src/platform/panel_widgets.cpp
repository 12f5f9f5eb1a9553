/*
 * Builds the panels' input controls from Qt widgets and converts their numbers to and from locale
 * text. Spin joins a line edit with two arrow buttons and watches all three through an event
 * filter, so that one MouseUp follows a release with the text already updated. Combo and
 * PanelRibbon forward Qt's activated and clicked signals rather than its change signals, which
 * keeps selections made from code silent.
 */
#include "platform/panel_widgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

namespace platform {

Spin::Spin(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  edit_ = new QLineEdit(this);
  edit_->setText("0");
  row->addWidget(edit_, 1);
  auto* arrows = new QVBoxLayout;
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setAutoRepeat(true);
    b->setFixedSize(16, 11);
    // Clicking an arrow must not take the focus away from the edit box.
    b->setFocusPolicy(Qt::NoFocus);
    b->installEventFilter(this);
    arrows->addWidget(b);
  }
  row->addLayout(arrows);
  edit_->installEventFilter(this);
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  setFocusProxy(edit_);
}

std::string Spin::Text() const { return edit_->text().toStdString(); }
void Spin::SetText(const std::string& text) { edit_->setText(QString::fromStdString(text)); }

// The whole trimmed text must be a number that fits an int: "12a" gives nothing. from_chars takes
// no plus sign, so it is skipped first and "+7" gives 7.
std::optional<int> Spin::Number() const {
  const std::string t = edit_->text().trimmed().toStdString();
  if (t.empty()) return std::nullopt;
  int v = 0;
  const char* first = t.data();
  if (*first == '+') ++first;
  auto res = std::from_chars(first, t.data() + t.size(), v);
  if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// Only the limits change; a text now outside them stays until the next step, and InRange reports
// nothing for it.
void Spin::SetRange(int min, int max) {
  min_ = min;
  max_ = max < min ? min : max;
}

std::optional<int> Spin::InRange() const {
  auto v = Number();
  if (!v || *v < min_ || *v > max_) return std::nullopt;
  return v;
}

void Spin::Step(int delta) {
  // A text that is no number steps from the nearest end of the range.
  int v = Number().value_or(delta > 0 ? min_ - 1 : max_ + 1);
  // With the range 0..100 an empty box goes to 0 on the up arrow (-1 + 1) and to 100 on the down
  // arrow (101 - 1), while a typed 500 is pulled back to 100. The wider type keeps a number at the
  // limit of int from overflowing.
  long long next = static_cast<long long>(v) + delta;
  if (next < min_) next = min_;
  if (next > max_) next = max_;
  edit_->setText(QString::number(next));
}

bool Spin::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && !inRelease_ && isEnabled() &&
      (watched == edit_ || watched == up_ || watched == down_)) {
    // The control finishes its own handling first (an arrow steps on its
    // release), then the release is reported with the new text.
    inRelease_ = true;
    // sendEvent runs this filter again for the same event; inRelease_ lets that inner pass through
    // to the widget. Returning true afterwards stops a second delivery, which would otherwise
    // follow.
    QCoreApplication::sendEvent(watched, event);
    inRelease_ = false;
    emit MouseUp();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The children cover the spin, so they need its tool tip themselves.
void Spin::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ToolTipChange) {
    edit_->setToolTip(toolTip());
    up_->setToolTip(toolTip());
    down_->setToolTip(toolTip());
  }
}

Combo::Combo(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::activated, this, [this](int index) { emit Click(index); });
}

bool Combo::SetListIndex(int index) {
  if (index < 0 || index >= count()) return false;
  setCurrentIndex(index);
  return true;
}

// An index outside the list raises no Click.
void Combo::Choose(int index) {
  if (!SetListIndex(index)) return;
  emit Click(index);
}

PanelRibbon::PanelRibbon(const QString& caption, QWidget* parent) : QToolButton(parent) {
  setText(caption);
  setCheckable(true);
  setAutoRaise(false);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setMinimumHeight(24);
  // Pressed reads as "on": sunken and tinted.
  setStyleSheet(
      "QToolButton { border: 2px outset #d0d0d0; background: #e4e4e4; padding: 2px 8px; }"
      "QToolButton:checked { border: 2px inset #a0a0a0; background: #a8e0a8; }"
      "QToolButton:disabled { color: #909090; }");
  // clicked carries the state after the click, and setChecked does not emit it.
  connect(this, &QToolButton::clicked, this, [this](bool on) { emit Click(on); });
}

Button3D::Button3D(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setMinimumHeight(24);
}

std::string LocaleNumberText(double v) {
  if (!std::isfinite(v)) return std::string();
  if (v == 0) v = 0;  // no "-0"
  QLocale loc;
  loc.setNumberOptions(QLocale::OmitGroupSeparator);
  return loc.toString(v, 'g', 15).toStdString();
}

std::optional<double> LocaleNumber(const std::string& text) {
  const QString t = QString::fromStdString(text).trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const double v = QLocale().toDouble(t, &ok);
  // QLocale also reads "inf" and "nan", so a successful parse still needs the finite check.
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace platform
