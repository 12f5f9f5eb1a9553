#pragma once
// The designed arrangement of the main window's tool bar: one row per tool
// with its caption, kind, option group, tool tip, initial state, the places
// it sits in (bars and menus, with separators) and its designed combo list.
// The model and the Qt bars and menus are both made from it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolbar.h"
#include "platform/toolbar_view.h"

namespace mainwin {

struct Placement {
  std::string container;  // a bar name or a menu key
  int position = 0;       // 1-based, left to right or top to bottom
  bool separatorBefore = false;
};

struct ToolRow {
  ToolRow(std::string key_, std::string caption_, platform::ToolKind kind_, std::string group_, std::string tip_,
          int32_t state_, std::vector<Placement> places_, std::vector<std::string> items_ = {},
          bool clickOnOpen_ = false)
      : key(std::move(key_)),
        caption(std::move(caption_)),
        kind(kind_),
        group(std::move(group_)),
        tip(std::move(tip_)),
        state(state_),
        places(std::move(places_)),
        items(std::move(items_)),
        clickOnOpen(clickOnOpen_) {}
  std::string key;
  std::string caption;
  platform::ToolKind kind;
  std::string group;
  std::string tip;
  int32_t state = 0;
  std::vector<Placement> places;
  std::vector<std::string> items;  // designed combo list
  bool clickOnOpen = false;        // menu refreshed through the click handler when opened
};

const std::vector<ToolRow>& ToolbarLayout();
const ToolRow* LayoutRow(const std::string& key);  // exact key
// The bars in order; the first is the menu bar.
const std::vector<std::string>& ToolbarBarNames();
// What a bar or menu holds, in order.
std::vector<platform::ViewEntry> LayoutEntries(const std::string& container);

// Puts every tool of the layout into the model.
void LoadToolbarLayout(platform::ToolBar& bar);

}  // namespace mainwin
