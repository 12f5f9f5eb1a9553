#pragma once
// Our stand-ins over Qt for the input and button controls of the panels and
// dialogs: the drop-down edit, the combo and the spin of the input pack, the
// toggle ribbon and the command button with a picture. Each keeps the
// behaviour the program relies on: the combo and the ribbon raise their
// click event both when the user acts and when code sets their value, which
// is why the forms guard their own writes with an Updating flag.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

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
  // Selects the entry (-1: none) and raises the click event.
  void SetListIndex(int index);
  // The selected entry's text; empty when none is selected.
  std::string Text() const;
  // Raised when the user picks an entry (also the one already selected) and
  // when code sets ListIndex.
  std::function<void()> onClick;
};

// A two-state ribbon. Free-standing it keeps its own value; bound to a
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

// A command button carrying a picture beside (or instead of) its caption.
class PictureButton : public QPushButton {
 public:
  PictureButton(const QIcon& picture, const QString& caption, QWidget* parent = nullptr);
};

// A number with up and down arrows. onChange is raised on every change of
// the value, from the user or from code.
class SpinEdit : public QDoubleSpinBox {
 public:
  explicit SpinEdit(QWidget* parent = nullptr);
  double Value() const { return value(); }
  void SetValue(double v) { setValue(v); }
  std::function<void()> onChange;
};

// Pictures drawn by the program itself, so no image file has to be found.
QIcon ClearPicture();  // empties a text box
QIcon SendPicture();   // sends a text to the instrument
QPixmap ProgramPicture(int size);  // the program's own picture

}  // namespace platform
