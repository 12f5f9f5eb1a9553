#include "platform/widgets.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "platform/controls.h"

namespace platform {

DropDownEdit::DropDownEdit(QWidget* parent) : QLineEdit(parent) {}

std::string DropDownEdit::Text() const { return text().toStdString(); }

void DropDownEdit::SetText(const std::string& text) { setText(QString::fromStdString(text)); }

void DropDownEdit::CaretToEnd() { setCursorPosition(static_cast<int>(text().size())); }

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  connect(this, &QComboBox::activated, this, [this](int) {
    if (onClick) onClick();
  });
}

void ComboBox::AddItems(const std::vector<std::string>& items) {
  for (const auto& i : items) addItem(QString::fromStdString(i));
}

void ComboBox::SetListIndex(int index) {
  setCurrentIndex(index >= 0 && index < count() ? index : -1);
  if (onClick) onClick();
}

std::string ComboBox::Text() const { return currentIndex() < 0 ? std::string() : currentText().toStdString(); }

Ribbon::Ribbon(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setCheckable(true);
  // The value changes only through UserClicked/SetValue, so a bound
  // control always holds what the ribbon shows.
  connect(this, &QPushButton::clicked, this, [this](bool) { UserClicked(); });
}

Ribbon::~Ribbon() {
  if (control_) control_->SetView(nullptr);
}

bool Ribbon::Value() const { return control_ ? control_->Value() : value_; }

void Ribbon::SetValue(bool on) {
  if (control_) {
    control_->SetValue(on);  // the control shows it here and raises its click
    return;
  }
  value_ = on;
  setChecked(on);
  if (onClick) onClick();
}

void Ribbon::Bind(Toggle& control) {
  control_ = &control;
  control.SetView([this](bool on) { setChecked(on); });
}

void Ribbon::UserClicked() { SetValue(!Value()); }

PictureButton::PictureButton(const QIcon& picture, const QString& caption, QWidget* parent)
    : QPushButton(picture, caption, parent) {
  setIconSize(QSize(16, 16));
}

SpinEdit::SpinEdit(QWidget* parent) : QDoubleSpinBox(parent) {
  setKeyboardTracking(false);
  connect(this, &QDoubleSpinBox::valueChanged, this, [this](double) {
    if (onChange) onChange();
  });
}

namespace {

QPixmap Blank(int size) {
  QPixmap pm(size, size);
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
    const qreal y = screen.center().y() - screen.height() * .32 * std::sin(t * 2 * 3.14159265358979 * 2);
    if (i == 0)
      trace.moveTo(x, y);
    else
      trace.lineTo(x, y);
  }
  p.setPen(QPen(QColor(255, 255, 0), s / 24));
  p.setBrush(Qt::NoBrush);
  p.drawPath(trace);
  return pm;
}

}  // namespace platform
