#pragma once
// The keyed tool-bar component: tools with a string key, a state, caption,
// tool tip, visibility, kind and option group, looked up by key ignoring
// case. Clicks, combo choices and drop-down arrows reach one set of handlers.
// This is the model; the main window binds Qt actions, bars, menus and combo
// boxes to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text.h"

namespace platform {

enum class ToolKind { Button, Toggle, ToggleDropDown, Combo, Label, Menu };

struct Tool {
  std::string ID;
  ToolKind Kind = ToolKind::Button;
  std::string Caption;
  std::string ToolTip;
  std::string Group;  // option group: pressing one member releases the others
  int32_t State = 0;  // 1 pressed/checked, 0 released
  bool Visible = true;
  bool Enabled = true;
  std::vector<std::string> ComboItems;
  int ListIndex = -1;  // combo selection, -1 for none
  // A menu whose opening is reported as a click, so its entries can be
  // refreshed before they show.
  bool ClickOnOpen = false;
  std::string Text() const;  // combo: the selected entry's text
};

class ToolBar {
 public:
  Tool& Add(Tool tool);
  void Clear();
  Tool* Find(std::string_view key);  // ignores case; nullptr when absent
  const Tool* Find(std::string_view key) const;
  const std::vector<std::unique_ptr<Tool>>& Tools() const { return tools_; }

  // Changes from code. A state change raises the click event exactly as the
  // user's click would (callers bracket it with ToolbarBusy); so does a combo
  // selection (CtlClick). Unknown keys are ignored, state reads give 0.
  void SetState(std::string_view key, int32_t state);
  int32_t State(std::string_view key) const;
  void SetVisible(std::string_view key, bool visible);
  void SetCaption(std::string_view key, const std::string& caption);
  void SetListIndex(std::string_view key, int index);
  void SetToolTip(std::string_view key, const std::string& tip);
  // Combo lists: clearing also drops the selection.
  void ClearList(std::string_view key);
  void AddItem(std::string_view key, const std::string& text);

  // What the user does. Toggles change their state before the event.
  void Click(std::string_view key);
  void ChooseCombo(std::string_view key, int index);
  void DropDown(std::string_view key, int x, int y);
  // A menu is about to show: raises the click event for menus that ask for it.
  void MenuOpened(std::string_view key);
  // Opens a menu tool as a pop-up at a position.
  void PopupMenu(std::string_view menuKey, int x, int y);

  std::function<void(Tool&)> onToolClick;
  std::function<void(Tool&)> onCtlClick;
  std::function<void(Tool&, int x, int y)> onToolDropDown;
  std::function<void(const std::string& menuKey, int x, int y)> onPopupMenu;
  // Told after any change of a tool, so a view can follow.
  std::function<void(const Tool&)> onChanged;

  // True while the click or combo event being raised comes from the user
  // (Click, ChooseCombo, MenuOpened), false while it comes from code
  // (SetState, SetListIndex), also when code sets a tool inside a user's
  // click.
  bool UserOrigin() const { return userOrigin_; }
  // Inside the handler of a user's click or combo choice: puts back what
  // that action changed (the tool's state or selection, and the group member
  // it released), raising no event. For an action the program refuses.
  void UndoUserAction();

 private:
  struct Before {
    Tool* tool;
    int32_t state;
    int listIndex;
  };
  // Raises an event with the origin (and, for a user's action, what it
  // changed) in force for its duration.
  void Raise(const std::function<void(Tool&)>& handler, Tool& t, bool user, std::vector<Before> before = {});
  std::vector<Before> GroupBefore(Tool& t);
  void SelectItem(std::string_view key, int index, bool user);
  void ApplyState(Tool& t, int32_t state);
  void Changed(const Tool& t) {
    if (onChanged) onChanged(t);
  }
  std::vector<std::unique_ptr<Tool>> tools_;
  std::unordered_map<std::string, Tool*> byKey_;
  bool userOrigin_ = false;
  std::vector<Before> before_;
};

}  // namespace platform
