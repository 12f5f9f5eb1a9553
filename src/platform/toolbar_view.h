#pragma once
// Qt face of the keyed tool-bar model. Buttons and toggles become one QAction
// per key (checkable for toggles, in an exclusive group for option groups),
// shared by every bar and menu that places the key; a toggle with a drop-down
// gets an arrow button beside it on bars; combos are QComboBoxes and labels
// QLabels inside bars and menus; menus are QMenus. What the user does on the
// widgets goes through the model (Click, ChooseCombo, DropDown, MenuOpened),
// so the model raises the one set of handlers; every change of the model is
// shown on the widgets.
#include <QObject>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolbar.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace platform {

struct ViewEntry {
  std::string key;
  bool separatorBefore = false;
};

class ToolBarView : public QObject {
 public:
  // Binds to the model: takes over its onChanged and onPopupMenu.
  ToolBarView(ToolBar& model, QMainWindow& window);
  ~ToolBarView() override;

  void SetMenuBar(const std::vector<ViewEntry>& entries);
  QToolBar* AddBar(const std::string& name, const std::vector<ViewEntry>& entries);
  // The bars added next start a new row.
  void BreakBars();
  void FillMenu(const std::string& menuKey, const std::vector<ViewEntry>& entries);

  // The widgets that show a key (nullptr / empty when it has none).
  QAction* Action(std::string_view key) const;  // a menu's menuAction for menus
  QMenu* Menu(std::string_view key) const;
  std::vector<QComboBox*> Combos(std::string_view key) const;
  std::vector<QLabel*> Labels(std::string_view key) const;
  QToolButton* DropDownArrow(std::string_view key) const;

 private:
  struct Widgets {
    QAction* action = nullptr;  // shared button/toggle action or menuAction
    QMenu* menu = nullptr;
    std::vector<QAction*> placed;  // every action that shows the key somewhere
    std::vector<QComboBox*> combos;
    std::vector<QLabel*> labels;
    QToolButton* arrow = nullptr;
  };
  Widgets& For(const Tool& tool);
  const Widgets* Find(std::string_view key) const;
  QAction* SharedAction(const Tool& tool);
  QMenu* MenuOf(const Tool& tool);
  void Place(QWidget* container, QToolBar* bar, const ViewEntry& entry);
  void Show(const Tool& tool);

  ToolBar& model_;
  QMainWindow& window_;
  std::map<std::string, Widgets> widgets_;  // by lower-case key
  std::map<std::string, QActionGroup*> groups_;
  bool showing_ = false;  // writing widgets from the model: their signals are ours
};

}  // namespace platform
