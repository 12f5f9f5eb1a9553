#pragma once
// Small stand-ins over Qt for the input controls of the panels: the spin with
// its mouse-up event, the combo whose click event comes only from the user's
// choice, the on/off ribbon and the raised command button; and the panels'
// number texts in the user's locale.
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <optional>
#include <string>

class QLineEdit;

namespace platform {

// A numeric spin: an edit box with up and down arrows. Its text is free (it
// may be empty while the control shows no value); the arrows step the number
// by one within the range. The control acts when the mouse button is
// released over it (MouseUp), not on every step.
class Spin : public QWidget {
  Q_OBJECT
 public:
  explicit Spin(QWidget* parent = nullptr);

  std::string Text() const;
  void SetText(const std::string& text);
  // The text as a whole number, when it is one.
  std::optional<int> Number() const;
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  // The text as a whole number inside the range, when it is one.
  std::optional<int> InRange() const;

  QLineEdit* edit() const { return edit_; }
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 signals:
  void MouseUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Step(int delta);
  QLineEdit* edit_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  int min_ = 0;
  int max_ = 100;
  bool inRelease_ = false;
};

// A drop-down list. Click(index) is raised by the user's choice only;
// selections made from code raise nothing.
class Combo : public QComboBox {
  Q_OBJECT
 public:
  explicit Combo(QWidget* parent = nullptr);
  // Selects an entry from code; an index outside the list changes nothing.
  // False when nothing was selected.
  bool SetListIndex(int index);
  std::string Text() const { return currentText().toStdString(); }
  // What the user's choice does: select, then raise Click.
  void Choose(int index);

 signals:
  void Click(int index);
};

// A two-state ribbon (pressed on, released off). Click(value) is raised by
// the user's click only; SetValue from code raises nothing.
class PanelRibbon : public QToolButton {
  Q_OBJECT
 public:
  explicit PanelRibbon(const QString& caption, QWidget* parent = nullptr);
  bool Value() const { return isChecked(); }
  void SetValue(bool on) { setChecked(on); }

 signals:
  void Click(bool value);
};

// A raised command button.
class Button3D : public QPushButton {
  Q_OBJECT
 public:
  explicit Button3D(const QString& caption, QWidget* parent = nullptr);
};

// A number written in the user's locale, without grouping, as the panels
// show it ("1000", "2,5" in a comma locale); empty for a value that is not
// finite.
std::string LocaleNumberText(double v);
// The number a panel box holds, read in the user's locale (the form in which
// the panel writes it); surrounding blanks are ignored. Nothing when the text
// is not a finite number.
std::optional<double> LocaleNumber(const std::string& text);

}  // namespace platform
