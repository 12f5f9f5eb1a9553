/*
 * Finds room for texts on the graticule by testing candidate rectangles against the boxes already
 * taken. Number labels join GraticuleTexts once printed, while the cursor read-outs work on a copy
 * of it, so labels have to be placed before the cursors are drawn. ResetReadoutLayout empties the
 * list.
 */
#include "display/readout_layout.h"

#include <optional>

#include "display/layout.h"
#include "display/markers.h"

namespace display {

std::vector<TextBox> GraticuleTexts;

void ResetReadoutLayout() { GraticuleTexts.clear(); }

// Strict comparisons let boxes that only share an edge sit side by side.
bool Overlaps(const TextBox& a, const TextBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

namespace {

constexpr int kRounds = 6;

bool InsideGraticule(const TextBox& b) {
  return b.left >= GridLeft && b.right <= GridRight && b.top >= GridTop && b.bottom <= GridBottom;
}

}  // namespace

TextBox PlaceReadout(double rightX, double leftX, bool rightFirst, double aboveTop, double belowTop,
                     double width, double height, const std::vector<TextBox>& taken) {
  const double first = rightFirst ? rightX : leftX, second = rightFirst ? leftX : rightX;
  auto box = [&](double x, double y) { return TextBox{x, y, x + width, y + height}; };
  const TextBox preferred = box(first, aboveTop);
  std::optional<TextBox> inside;
  for (int round = 0; round < kRounds; ++round) {
    // At height 200, round 2 shifts both places 400 outward.
    const double up = aboveTop - round * height, down = belowTop + round * height;
    for (const TextBox& b : {box(first, up), box(second, up), box(first, down), box(second, down)}) {
      if (!InsideGraticule(b)) continue;
      bool clear = true;
      for (const TextBox& t : taken) clear = clear && !Overlaps(b, t);
      if (clear) return b;
      if (!inside) inside = b;
    }
  }
  return inside.value_or(preferred);
}

void PlaceNumberLabel(platform::Picture& s, const std::string& number, double x, double y) {
  const double w = s.TextWidth(number), h = s.TextHeight(number);
  // A centred label has the same left edge for both sides, so each round offers just two distinct
  // places.
  const TextBox b = PlaceReadout(x - w / 2, x - w / 2, true, y - MarkerSize - w, y + MarkerSize, w, h, GraticuleTexts);
  PrintAt(s, number, b.left, b.top);
  GraticuleTexts.push_back(b);
}

}  // namespace display
