#pragma once
// Places the read-outs drawn over the graticule (marker and cursor texts)
// so that none prints over another: each text goes to the first of its
// offered places that lies inside the graticule and clear of the texts
// already there.
#include <string>
#include <vector>

#include "platform/picture.h"

namespace display {

// Text with its top-left corner at (x, y).
inline void PrintAt(platform::Picture& s, const std::string& text, double x, double y) {
  s.CurrentX = x;
  s.CurrentY = y;
  s.Print(text);
}

struct TextBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The read-outs drawn over the graticule since the screen was last cleared
// (markers, annotation), which later read-outs keep clear of.
extern std::vector<TextBox> GraticuleTexts;

bool Overlaps(const TextBox& a, const TextBox& b);

// Where a read-out of `width` × `height` goes, beside a point at x with its
// preferred place on one side (`rightFirst`) at `aboveTop`, else below at
// `belowTop`: tried in the order preferred side above, other side above,
// preferred side below, other side below, then the same one height further
// out each round. `rightX` and `leftX` are the read-out's left edge on
// either side. The first place inside the graticule and clear of `taken`
// wins; when none is, the first inside the graticule, else the preferred.
TextBox PlaceReadout(double rightX, double leftX, bool rightFirst, double aboveTop, double belowTop,
                     double width, double height, const std::vector<TextBox>& taken);

// A marker's number ("[2]") centred above its cross at (x, y), raised by
// the label's width, or, where another read-out is, below the cross or
// further up; printed and kept in GraticuleTexts.
void PlaceNumberLabel(platform::Picture& s, const std::string& number, double x, double y);

void ResetReadoutLayout();

}  // namespace display
