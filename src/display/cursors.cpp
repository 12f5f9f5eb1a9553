/*
 * Holds the cursor state that the marker and redraw code share, and switches both cursors to
 * another channel, provided that channel is shown and has samples.
 */
#include "display/cursors.h"

#include "acquisition/sample_store.h"
#include "display/markers.h"
#include "display/screen.h"
#include "display/surfaces.h"
#include "instrument/state.h"
#include "main_window/dispatcher.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_state.h"
#include "platform/numbers.h"

namespace display {

std::array<CursorState, 3> Cursors{};
bool MouseDown = false;
bool Dragged = false;
bool CursorMoved = false;

void ResetCursors() {
  Cursors.fill(CursorState{});
  MouseDown = Dragged = CursorMoved = false;
}

void SetCursorSource(const std::string& key) {
  if (!instrument::ScopeView) return;
  const int16_t n = frmKeysight::ToolKeyDigit(key, 7);
  const int16_t current = Cursors[1].Source;
  if (n == current) return;
  // The tool bar keeps showing the channel the cursors really measure.
  auto pressCurrent = [current] {
    mainwin::ToolbarBusyScope busy;
    frmKeysight::SSActiveToolBars1.SetState("ID_CSR" + platform::FormatInt(current), 1);
  };
  const bool known = n >= 1 && n <= 4;
  // The range test comes first because n indexes NumPoints below: "ID_CSR7" would give 7 and only
  // press the current tool again.
  if (!known || !acquisition::ShownChannel(n)) {
    pressCurrent();
    return;
  }
  if (acquisition::NumPoints[static_cast<size_t>(n)] == 0) {
    pressCurrent();
    return;
  }
  // Switches off both cursors as well as the markers, since their values were read from the old
  // source; their positions stay.
  ClearMarkers();
  Cursors[1].Source = Cursors[2].Source = n;
  frmKeysight::picScreen.SetPicture(frmKeysight::nullImg.Image());
  RefreshScreen();
}

}  // namespace display
