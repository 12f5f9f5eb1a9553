/*
 * Turns program calls and user actions into changes of keyed tools, followed by events. A key is
 * looked up in lower case, the tool is altered and reported through onChanged, and then a click or
 * combo handler runs with the action's origin in force. Each tool has its own heap allocation, so
 * the pointers in the index and in the undo snapshots stay good while the list grows, until Clear.
 * Click and ChooseCombo take their snapshot before the change, which lets the handler undo it.
 */
#include "platform/toolbar.h"

namespace platform {

std::string Tool::Text() const {
  if (ListIndex < 0 || ListIndex >= static_cast<int>(ComboItems.size())) return "";
  return ComboItems[static_cast<size_t>(ListIndex)];
}

Tool& ToolBar::Add(Tool tool) {
  std::string lk = LowerAscii(tool.ID);
  auto it = byKey_.find(lk);
  // A known key, in whatever case, is overwritten in place: the tool keeps its address and its
  // position in the list, so pointers handed out earlier see the new contents.
  if (it != byKey_.end()) {
    *it->second = std::move(tool);
    Changed(*it->second);
    return *it->second;
  }
  tools_.push_back(std::make_unique<Tool>(std::move(tool)));
  Tool* t = tools_.back().get();
  byKey_[lk] = t;
  Changed(*t);
  return *t;
}

void ToolBar::Clear() {
  tools_.clear();
  byKey_.clear();
}

Tool* ToolBar::Find(std::string_view key) {
  auto it = byKey_.find(LowerAscii(key));
  return it == byKey_.end() ? nullptr : it->second;
}
const Tool* ToolBar::Find(std::string_view key) const {
  auto it = byKey_.find(LowerAscii(key));
  return it == byKey_.end() ? nullptr : it->second;
}

// Only state 1 releases the others, so a group may end with none pressed. Group names are compared
// exactly, case included, and released members are reported before the pressed one.
void ToolBar::ApplyState(Tool& t, int32_t state) {
  t.State = state;
  if (state == 1 && !t.Group.empty()) {
    for (auto& other : tools_) {
      if (other.get() != &t && other->Group == t.Group && other->State != 0) {
        other->State = 0;
        Changed(*other);
      }
    }
  }
  Changed(t);
}

void ToolBar::SetState(std::string_view key, int32_t state) {
  Tool* t = Find(key);
  // An unchanged state raises nothing, which also ends the chain when a handler sets the state
  // already in force.
  if (!t || t->State == state) return;
  ApplyState(*t, state);
  Raise(onToolClick, *t, false);
}

void ToolBar::Raise(const std::function<void(Tool&)>& handler, Tool& t, bool user, std::vector<Before> before) {
  if (!handler) return;
  // The destructor puts back the outer event's origin and snapshot, on an exception too. When a
  // user's click handler calls SetState, the inner event has origin false and an empty snapshot;
  // afterwards UndoUserAction works again in the outer handler.
  struct Restore {
    ToolBar& bar;
    bool origin;
    std::vector<Before> before;
    ~Restore() {
      bar.userOrigin_ = origin;
      bar.before_ = std::move(before);
    }
  } restore{*this, userOrigin_, std::move(before_)};
  userOrigin_ = user;
  before_ = std::move(before);
  handler(t);
}

// With A pressed and B clicked, this holds B at 0 and A at 1; ApplyState then makes B 1 and A 0,
// and an undo writes the held values back.
std::vector<ToolBar::Before> ToolBar::GroupBefore(Tool& t) {
  std::vector<Before> before{{&t, t.State, t.ListIndex}};
  if (!t.Group.empty())
    for (auto& other : tools_)
      if (other.get() != &t && other->Group == t.Group) before.push_back({other.get(), other->State, other->ListIndex});
  return before;
}

void ToolBar::UndoUserAction() {
  if (!userOrigin_) return;
  for (const Before& b : before_) {
    b.tool->State = b.state;
    b.tool->ListIndex = b.listIndex;
    Changed(*b.tool);
  }
  before_.clear();
}

int32_t ToolBar::State(std::string_view key) const {
  const Tool* t = Find(key);
  return t ? t->State : 0;
}

void ToolBar::SetVisible(std::string_view key, bool visible) {
  Tool* t = Find(key);
  if (!t || t->Visible == visible) return;
  t->Visible = visible;
  Changed(*t);
}

void ToolBar::SetCaption(std::string_view key, const std::string& caption) {
  Tool* t = Find(key);
  if (!t) return;
  t->Caption = caption;
  Changed(*t);
}

void ToolBar::SetListIndex(std::string_view key, int index) { SelectItem(key, index, false); }

void ToolBar::SelectItem(std::string_view key, int index, bool user) {
  Tool* t = Find(key);
  if (!t) return;
  // -1 deselects; with three items -1 to 2 pass. Choosing the current index again still raises the
  // event.
  if (index < -1 || index >= static_cast<int>(t->ComboItems.size())) return;
  std::vector<Before> before{{t, t->State, t->ListIndex}};
  t->ListIndex = index;
  Changed(*t);
  Raise(onCtlClick, *t, user, user ? std::move(before) : std::vector<Before>{});
}

void ToolBar::SetToolTip(std::string_view key, const std::string& tip) {
  Tool* t = Find(key);
  if (!t) return;
  t->ToolTip = tip;
  Changed(*t);
}

void ToolBar::ClearList(std::string_view key) {
  Tool* t = Find(key);
  if (!t) return;
  t->ComboItems.clear();
  t->ListIndex = -1;
  Changed(*t);
}

void ToolBar::AddItem(std::string_view key, const std::string& text) {
  Tool* t = Find(key);
  if (!t) return;
  t->ComboItems.push_back(text);
  Changed(*t);
}

void ToolBar::Click(std::string_view key) {
  Tool* t = Find(key);
  if (!t || !t->Enabled) return;
  std::vector<Before> before = GroupBefore(*t);
  if (t->Kind == ToolKind::Toggle || t->Kind == ToolKind::ToggleDropDown) {
    // A pressed member of an option group stays pressed when clicked again.
    int32_t next = (!t->Group.empty() && t->State == 1) ? 1 : (t->State == 1 ? 0 : 1);
    ApplyState(*t, next);
  }
  Raise(onToolClick, *t, true, std::move(before));
}

void ToolBar::ChooseCombo(std::string_view key, int index) { SelectItem(key, index, true); }

void ToolBar::DropDown(std::string_view key, int x, int y) {
  Tool* t = Find(key);
  if (t && onToolDropDown) onToolDropDown(*t, x, y);
}

void ToolBar::MenuOpened(std::string_view key) {
  Tool* t = Find(key);
  // No snapshot is passed, so UndoUserAction has nothing to put back here.
  if (t && t->ClickOnOpen) Raise(onToolClick, *t, true);
}

void ToolBar::PopupMenu(std::string_view menuKey, int x, int y) {
  if (onPopupMenu) onPopupMenu(std::string(menuKey), x, y);
}

}  // namespace platform
