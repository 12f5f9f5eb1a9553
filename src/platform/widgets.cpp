/*
 * Thin Qt widgets that report through plain callbacks (onClick, onChange, onMouseUp), each tested
 * before it is called, plus a few pictures painted in code. A two-state button either holds its
 * own value or, once bound to a Toggle, reads and writes that control and only mirrors it. The
 * number field keeps its state as text: its arrows parse the text, step, clamp and write it back,
 * so typing, stepping and SetText all raise onChange by one path. The pictures are drawn on
 * transparent pixmaps.
 */
#include "platform/widgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

#include "platform/controls.h"

namespace platform {

DropDownEdit::DropDownEdit(QWidget* parent) : QLineEdit(parent) {}

std::string DropDownEdit::Text() const { return text().toStdString(); }

void DropDownEdit::SetText(const std::string& text) { setText(QString::fromStdString(text)); }

void DropDownEdit::CaretToEnd() { setCursorPosition(static_cast<int>(text().size())); }

// Qt emits activated only for a choice made by the user, so SetListIndex has to raise onClick
// itself.
ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  connect(this, &QComboBox::activated, this, [this](int) {
    if (onClick) onClick();
  });
}

// Qt selects the first item added to an empty box; that raises no onClick, since activated is not
// emitted.
void ComboBox::AddItems(const std::vector<std::string>& items) {
  for (const auto& i : items) addItem(QString::fromStdString(i));
}

// With three items, -1 (no selection) to 2 are taken. Anything else returns false, changing and
// raising nothing. Setting the current index again still raises onClick.
bool ComboBox::SetListIndex(int index) {
  if (index < -1 || index >= count()) return false;
  setCurrentIndex(index);
  if (onClick) onClick();
  return true;
}

std::string ComboBox::Text() const { return currentIndex() < 0 ? std::string() : currentText().toStdString(); }

Ribbon::Ribbon(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setCheckable(true);
  setMinimumHeight(24);
  // Pressed reads as "on": sunken and tinted.
  setStyleSheet(
      "QPushButton { border: 2px outset #d0d0d0; background: #e4e4e4; padding: 2px 8px; }"
      "QPushButton:checked { border: 2px inset #a0a0a0; background: #a8e0a8; }"
      "QPushButton:disabled { color: #909090; }");
  // The value changes only through UserClicked/SetValue, so a bound
  // control always holds what the ribbon shows.
  connect(this, &QPushButton::clicked, this, [this](bool) { UserClicked(); });
}

Ribbon::~Ribbon() {
  // The view captures this, so it must go before the ribbon does. The bound control therefore has
  // to outlive the ribbon.
  if (control_) control_->SetView(nullptr);
}

bool Ribbon::Value() const { return control_ ? control_->Value() : value_; }

void Ribbon::SetValue(bool on) {
  if (control_) {
    control_->SetValue(on);  // the control shows it here and raises its click
    return;
  }
  // Reached only when unbound; onClick follows even if the value stays the same.
  value_ = on;
  setChecked(on);
  if (onClick) onClick();
}

void Ribbon::Bind(Toggle& control) {
  control_ = &control;
  // setChecked does not emit clicked, so showing the control's value cannot come back as another
  // user click.
  control.SetView([this](bool on) { setChecked(on); });
}

// Qt has already flipped the checked state here, but Value() still gives the old value, so its
// opposite is what the button now shows.
void Ribbon::UserClicked() { SetValue(!Value()); }

PictureButton::PictureButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setMinimumHeight(24);
}

PictureButton::PictureButton(const QIcon& picture, const QString& caption, QWidget* parent)
    : QPushButton(picture, caption, parent) {
  setIconSize(QSize(16, 16));
}

SpinEdit::SpinEdit(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  edit_ = new QLineEdit(this);
  // Set before textChanged is connected, so the initial text raises no onChange.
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
    // Holding an arrow down repeats clicked, and so Step.
    b->setAutoRepeat(true);
    b->setFixedSize(16, 11);
    b->setFocusPolicy(Qt::NoFocus);
    b->installEventFilter(this);
    arrows->addWidget(b);
  }
  row->addLayout(arrows);
  edit_->installEventFilter(this);
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  connect(edit_, &QLineEdit::textChanged, this, [this] {
    if (onChange) onChange();
  });
  setFocusProxy(edit_);
}

std::string SpinEdit::Text() const { return edit_->text().toStdString(); }
void SpinEdit::SetText(const std::string& text) { edit_->setText(QString::fromStdString(text)); }

std::optional<int> SpinEdit::Number() const {
  const std::string t = edit_->text().trimmed().toStdString();
  if (t.empty()) return std::nullopt;
  int v = 0;
  const char* first = t.data();
  // from_chars takes no leading plus, so it is skipped here.
  if (*first == '+') ++first;
  auto res = std::from_chars(first, t.data() + t.size(), v);
  // The whole text must be consumed: "12a" gives no number, nor does a value too large for int.
  if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

void SpinEdit::SetRange(int min, int max) {
  min_ = min;
  // A reversed range shrinks to its minimum: (5, 2) becomes 5 to 5. The text shown is not
  // adjusted.
  max_ = max < min ? min : max;
}

std::optional<int> SpinEdit::InRange() const {
  auto v = Number();
  if (!v || *v < min_ || *v > max_) return std::nullopt;
  return v;
}

void SpinEdit::Step(int delta) {
  // A text that is no number steps from the nearest end of the range.
  int v = Number().value_or(delta > 0 ? min_ - 1 : max_ + 1);
  // Added in long long so that a step from the largest int cannot overflow before the clamp. In a
  // range of 1 to 10, an empty text steps up to 0 + 1 = 1 or down to 11 - 1 = 10, and 50 steps up
  // to 51, then clamps to 10.
  long long next = static_cast<long long>(v) + delta;
  if (next < min_) next = min_;
  if (next > max_) next = max_;
  edit_->setText(QString::number(next));
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && !inRelease_ && isEnabled() &&
      (watched == edit_ || watched == up_ || watched == down_)) {
    // The control finishes its own handling first (an arrow steps on its
    // release), then the release is reported with the new text.
    inRelease_ = true;
    // sendEvent passes through this filter again; inRelease_ lets that second pass reach the
    // widget. Returning true afterwards stops the first delivery, which would handle the release
    // twice.
    QCoreApplication::sendEvent(watched, event);
    inRelease_ = false;
    if (onMouseUp) onMouseUp();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void SpinEdit::changeEvent(QEvent* event) {
  // The children cover the widget, so each needs its own copy of the tool tip.
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ToolTipChange) {
    edit_->setToolTip(toolTip());
    up_->setToolTip(toolTip());
    down_->setToolTip(toolTip());
  }
}

namespace {

QPixmap Blank(int size) {
  QPixmap pm(size, size);
  // A new pixmap's contents are undefined until filled.
  pm.fill(Qt::transparent);
  return pm;
}

}  // namespace

QIcon ClearPicture() {
  QPixmap pm = Blank(16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(200, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(4, 4), QPointF(12, 12));
  p.drawLine(QPointF(12, 4), QPointF(4, 12));
  return QIcon(pm);
}

QIcon SendPicture() {
  QPixmap pm = Blank(16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 130, 0));
  QPainterPath arrow;
  arrow.moveTo(2, 5);
  arrow.lineTo(8, 5);
  arrow.lineTo(8, 1.5);
  arrow.lineTo(14.5, 8);
  arrow.lineTo(8, 14.5);
  arrow.lineTo(8, 11);
  arrow.lineTo(2, 11);
  arrow.closeSubpath();
  p.drawPath(arrow);
  return QIcon(pm);
}

QPixmap ProgramPicture(int size) {
  // A small oscilloscope screen with a yellow trace over its graticule.
  QPixmap pm = Blank(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  const QRectF screen(s * .06, s * .06, s * .88, s * .88);
  p.setPen(QPen(QColor(90, 90, 90), s / 32));
  p.setBrush(Qt::black);
  p.drawRoundedRect(screen, s * .08, s * .08);
  p.setPen(QPen(QColor(70, 70, 70), 1, Qt::DotLine));
  for (int i = 1; i < 4; ++i) {
    // Lines at the quarters: for size 32 the screen starts at 1.92 and is 28.16 wide, so the first
    // is at x = 8.96.
    const qreal x = screen.left() + screen.width() * i / 4;
    const qreal y = screen.top() + screen.height() * i / 4;
    p.drawLine(QPointF(x, screen.top()), QPointF(x, screen.bottom()));
    p.drawLine(QPointF(screen.left(), y), QPointF(screen.right(), y));
  }
  QPainterPath trace;
  const int steps = 64;
  for (int i = 0; i <= steps; ++i) {
    const qreal t = static_cast<qreal>(i) / steps;
    const qreal x = screen.left() + s * .04 + (screen.width() - s * .08) * t;
    // Two full sine periods; the minus makes positive values go up, as y grows downwards. For size
    // 32 the first crest, at i = 8, is at 16 - 9.01 = 6.99.
    const qreal y = screen.center().y() - screen.height() * .32 * std::sin(t * 2 * 3.14159265358979 * 2);
    if (i == 0)
      trace.moveTo(x, y);
    else
      trace.lineTo(x, y);
  }
  p.setPen(QPen(QColor(255, 255, 0), s / 24));
  // Without this the black screen brush would fill the areas between the curve and its chord.
  p.setBrush(Qt::NoBrush);
  p.drawPath(trace);
  return pm;
}

}  // namespace platform
