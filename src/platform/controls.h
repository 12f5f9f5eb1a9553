#pragma once
// Small stand-ins for the form controls that the program logic drives. Each
// keeps its own value, so logic and tests work without any widget; the main
// window binds a real widget to it with SetView.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace platform {

// A text label (the status line, read-outs).
class Label {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& text);
  void SetView(std::function<void(const std::string&)> view);
  void Reset();

 private:
  std::string caption_;
  std::function<void(const std::string&)> view_;
};

// A filled shape (the activity lamp). Colours are 0x00BBGGRR.
class Shape {
 public:
  uint32_t FillColor() const { return color_; }
  void SetFillColor(uint32_t color);
  void SetView(std::function<void(uint32_t)> view);
  void Reset();

 private:
  uint32_t color_ = 0xC0C0C0;
  std::function<void(uint32_t)> view_;
};

// An edit box: its text and whether it takes input.
class TextBox {
 public:
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Told after every change (text, enabled), so a widget can follow.
  void SetView(std::function<void(const TextBox&)> view);
  void Reset();

 private:
  std::string text_;
  bool enabled_ = true;
  std::function<void(const TextBox&)> view_;
};

// A two-state ribbon (on/off). Setting the value from code raises the click
// event like the user's click does.
class Toggle {
 public:
  bool Value() const { return value_; }
  void SetValue(bool on);
  std::function<void()> onClick;
  void SetView(std::function<void(bool)> view);
  void Reset();

 private:
  bool value_ = false;
  std::function<void(bool)> view_;
};

// A command button: only its caption is driven from code.
using Button = Label;

// A frame or a command button whose visibility and enabled state are driven
// from code (the panels of the main window, their Set buttons).
class Frame {
 public:
  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Told after every change, so a widget can follow.
  void SetView(std::function<void(const Frame&)> view);
  void Reset();

 private:
  bool visible_ = true;
  bool enabled_ = true;
  std::function<void(const Frame&)> view_;
};

// A progress bar. The value always stays within Min..Max: a value outside
// the range is clamped, as a real bar cannot show more than full.
class ProgressBar {
 public:
  int32_t Min() const { return min_; }
  int32_t Max() const { return max_; }
  int32_t Value() const { return value_; }
  // A maximum below the minimum is raised to the minimum.
  void SetRange(int32_t min, int32_t max);
  void SetValue(int32_t value);
  void SetView(std::function<void(int32_t min, int32_t max, int32_t value)> view);
  void Reset();

 private:
  void Show();
  int32_t min_ = 0;
  int32_t max_ = 100;
  int32_t value_ = 0;
  std::function<void(int32_t, int32_t, int32_t)> view_;
};

// A form timer. Enabled/Interval are plain values; while real ticks are on
// (the program) a QTimer calls OnTick, while they are off (tests) ticks only
// come from calling Tick().
class Timer {
 public:
  Timer();
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  void SetOnTick(std::function<void()> handler) { onTick_ = std::move(handler); }
  void Tick();  // runs the handler once, as a tick would
  void Reset();

  static void SetRealTicks(bool on);
  static bool RealTicks();

 private:
  void Sync();
  bool enabled_ = false;
  int interval_ = 1000;
  std::function<void()> onTick_;
  std::unique_ptr<QTimer> qt_;
};

}  // namespace platform
