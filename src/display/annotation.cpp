/*
 * Mirrors the annotation text at a fixed offset inside the graticule, then adds its rectangle to
 * GraticuleTexts, the list DrawScreen empties whenever it clears the screen, so the annotation has
 * to be drawn after that.
 */
#include "display/annotation.h"

#include "display/format.h"
#include "display/layout.h"
#include "display/readout_layout.h"
#include "instrument/state.h"

namespace display {

void DrawAnnotation(platform::Picture& s) {
  using namespace instrument;
  if (!AnnotationOn) return;
  const double x = GridLeft + 100, y = GridTop + 100;
  const double w = s.TextWidth(AnnotationText), h = s.TextHeight(AnnotationText);
  const uint32_t colour = ColorOf(AnnotationColor);
  const std::string& bg = AnnotationBackground;
  if (ScpiKeywordIs(bg, "OPAQue")) {
    s.SetForeColor(0);
    s.Box(x, y, x + w, y + h, true);
    s.SetForeColor(colour);
  } else if (ScpiKeywordIs(bg, "INVerted")) {
    s.SetForeColor(colour);
    s.Box(x, y, x + w, y + h, true);
    s.SetForeColor(0);
  } else if (ScpiKeywordIs(bg, "TRANsparent")) {
    s.SetForeColor(colour);
  }
  // A background keyword that matched none of the three arrives here with the colour the surface
  // already had.
  s.CurrentX = x;
  s.CurrentY = y;
  s.Print(AnnotationText);
  GraticuleTexts.push_back({x, y, x + w, y + h});  // the cursors' read-outs keep clear of it
}

}  // namespace display
