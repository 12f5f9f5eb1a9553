/*
 * Holds the values behind the form controls and pushes them to whatever view is bound. A setter
 * stores first and then calls the view, and SetView calls the new view at once, so a widget bound
 * late starts with the current value. Reset restores the defaults and drops the view without
 * calling it. Timer has no view: its setters go through Sync, which brings a QTimer in line with
 * the stored state.
 */
#include "platform/controls.h"

#include <algorithm>

#include <QCoreApplication>
#include <QTimer>

namespace platform {

namespace {
// Shared by all timers but acted on only in Sync, so a change reaches a timer at its next setter
// call or Reset.
bool g_realTicks = false;
}

void Label::SetCaption(const std::string& text) {
  caption_ = text;
  if (view_) view_(caption_);
}
void Label::SetView(std::function<void(const std::string&)> view) {
  view_ = std::move(view);
  if (view_) view_(caption_);
}
void Label::Reset() {
  caption_.clear();
  view_ = nullptr;
}

void Shape::SetFillColor(uint32_t color) {
  // Drops the top byte: 0xFF0000FF is kept as 0x0000FF.
  color_ = color & 0xFFFFFFu;
  if (view_) view_(color_);
}
void Shape::SetView(std::function<void(uint32_t)> view) {
  view_ = std::move(view);
  if (view_) view_(color_);
}
void Shape::Reset() {
  color_ = 0xC0C0C0;
  view_ = nullptr;
}

void TextBox::SetText(const std::string& text) {
  text_ = text;
  if (view_) view_(*this);
}
void TextBox::SetEnabled(bool on) {
  enabled_ = on;
  if (view_) view_(*this);
}
void TextBox::SetView(std::function<void(const TextBox&)> view) {
  view_ = std::move(view);
  if (view_) view_(*this);
}
void TextBox::Reset() {
  text_.clear();
  enabled_ = true;
  view_ = nullptr;
}

// The view is updated before onClick runs, so the handler finds value and widget in agreement. The
// click is raised even when the value does not change.
void Toggle::SetValue(bool on) {
  value_ = on;
  if (view_) view_(value_);
  if (onClick) onClick();
}
void Toggle::SetView(std::function<void(bool)> view) {
  view_ = std::move(view);
  if (view_) view_(value_);
}
void Toggle::Reset() {
  value_ = false;
  onClick = nullptr;
  view_ = nullptr;
}

void Frame::SetVisible(bool on) {
  visible_ = on;
  if (view_) view_(*this);
}
void Frame::SetEnabled(bool on) {
  enabled_ = on;
  if (view_) view_(*this);
}
void Frame::SetView(std::function<void(const Frame&)> view) {
  view_ = std::move(view);
  if (view_) view_(*this);
}
void Frame::Reset() {
  visible_ = enabled_ = true;
  view_ = nullptr;
}

void ProgressBar::SetRange(int32_t min, int32_t max) {
  min_ = min;
  max_ = std::max(min, max);
  // A value of 80 becomes 50 when the range shrinks to 0..50. The maximum is corrected first
  // because std::clamp needs ordered bounds.
  value_ = std::clamp(value_, min_, max_);
  Show();
}
void ProgressBar::SetValue(int32_t value) {
  value_ = std::clamp(value, min_, max_);
  Show();
}
void ProgressBar::SetView(std::function<void(int32_t, int32_t, int32_t)> view) {
  view_ = std::move(view);
  Show();
}
void ProgressBar::Reset() {
  min_ = 0;
  max_ = 100;
  value_ = 0;
  view_ = nullptr;
}
void ProgressBar::Show() {
  if (view_) view_(min_, max_, value_);
}

Timer::Timer() = default;
Timer::~Timer() = default;

void Timer::SetEnabled(bool on) {
  enabled_ = on;
  Sync();
}
void Timer::SetInterval(int ms) {
  interval_ = ms;
  Sync();
}
void Timer::Tick() {
  if (onTick_) onTick_();
}
void Timer::Reset() {
  enabled_ = false;
  interval_ = 1000;
  onTick_ = nullptr;
  Sync();
}

void Timer::SetRealTicks(bool on) { g_realTicks = on; }
bool Timer::RealTicks() { return g_realTicks; }

void Timer::Sync() {
  if (!g_realTicks || !QCoreApplication::instance()) {
    if (qt_) qt_->stop();
    return;
  }
  if (!qt_) {
    qt_ = std::make_unique<QTimer>();
    // Capturing this is sound because Timer cannot be copied and owns the QTimer.
    QObject::connect(qt_.get(), &QTimer::timeout, [this] {
      if (enabled_) Tick();
    });
  }
  qt_->setInterval(interval_);
  if (enabled_) {
    // An active timer has already taken the new interval, so only a stopped one needs start().
    if (!qt_->isActive()) qt_->start();
  } else {
    qt_->stop();
  }
}

}  // namespace platform
