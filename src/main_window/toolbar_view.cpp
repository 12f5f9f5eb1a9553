#include "main_window/dispatcher.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_layout.h"
#include "platform/toolbar_view.h"

namespace frmKeysight {

// The menu bar, the five tool bars and every menu, made from the layout; the
// model gets the layout first when it is still empty.
void BuildToolBarView(Window& w) {
  if (SSActiveToolBars1.Tools().empty()) mainwin::LoadToolbarLayout(SSActiveToolBars1);
  ConnectToolbarHandlers();
  auto* view = new platform::ToolBarView(SSActiveToolBars1, w);
  for (const auto& row : mainwin::ToolbarLayout())
    if (row.kind == platform::ToolKind::Menu) view->FillMenu(row.key, mainwin::LayoutEntries(row.key));
  const auto& bars = mainwin::ToolbarBarNames();
  view->SetMenuBar(mainwin::LayoutEntries(bars.front()));
  for (size_t i = 1; i < bars.size(); ++i) {
    if (bars[i] == "Oscilloscope") view->BreakBars();  // two rows: all tools in sight
    view->AddBar(bars[i], mainwin::LayoutEntries(bars[i]));
  }
}

}  // namespace frmKeysight
