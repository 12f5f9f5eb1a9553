#pragma once
// Our stand-ins over Qt for the input and button controls of the panels and
// dialogs: the drop-down edit, the combo and the spin of the input pack, the
// toggle ribbon and the command button (with or without a picture), and the
// panels' number texts in the user's locale. Each keeps the behaviour the
// program relies on: the combo and the ribbon raise their click event both
// when the user acts and when code sets their value, which is why the forms
// guard their own writes with an Updating flag; the spin acts on the mouse
// button's release only.
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/locale_numbers.h"

namespace platform {

class Toggle;

// One line of text (labels and annotations).
class DropDownEdit : public QLineEdit {
 public:
  explicit DropDownEdit(QWidget* parent = nullptr);
  std::string Text() const;
  void SetText(const std::string& text);
  void CaretToEnd();
};

// A list of texts; ListIndex -1 means no entry is selected.
class ComboBox : public QComboBox {
 public:
  explicit ComboBox(QWidget* parent = nullptr);
  void AddItems(const std::vector<std::string>& items);
  int ListIndex() const { return currentIndex(); }
  // Selects the entry (-1: none) and raises the click event. An index outside
  // the list changes nothing and raises nothing; false then.
  bool SetListIndex(int index);
  // The selected entry's text; empty when none is selected.
  std::string Text() const;
  // Raised when the user picks an entry (also the one already selected) and
  // when code sets ListIndex.
  std::function<void()> onClick;
};

// A two-state ribbon (pressed on, released off). Free-standing it keeps its own value; bound to a
// Toggle control it shows and changes that control's value instead, and the
// control raises the click.
class Ribbon : public QPushButton {
 public:
  explicit Ribbon(const QString& caption, QWidget* parent = nullptr);
  ~Ribbon() override;
  bool Value() const;
  // Sets the value and raises the click event, as a user's click does.
  void SetValue(bool on);
  void Bind(Toggle& control);
  std::function<void()> onClick;

 private:
  void UserClicked();
  Toggle* control_ = nullptr;
  bool value_ = false;
};

// A raised command button, carrying a picture beside (or instead of) its
// caption when it has one.
class PictureButton : public QPushButton {
 public:
  explicit PictureButton(const QString& caption, QWidget* parent = nullptr);
  PictureButton(const QIcon& picture, const QString& caption, QWidget* parent = nullptr);
};

// A numeric spin: an edit box with up and down arrows. Its text is free (it
// may be empty while the control shows no value); the arrows step the number
// by one within the range. onChange is raised on every change of the text,
// from the user or from code; onMouseUp when the mouse button is released
// over the control (after an arrow's step), which is where the panels act.
class SpinEdit : public QWidget {
 public:
  explicit SpinEdit(QWidget* parent = nullptr);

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

  std::function<void()> onChange;
  std::function<void()> onMouseUp;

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

// Pictures drawn by the program itself, so no image file has to be found.
QIcon ClearPicture();  // empties a text box
QIcon SendPicture();   // sends a text to the instrument
QPixmap ProgramPicture(int size);  // the program's own picture

}  // namespace platform
