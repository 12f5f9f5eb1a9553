#pragma once
// Which channels' traces are on the screen: pixels of each channel's colour
// inside the graticule of picScreen (a channel's read-outs, ground marker
// and trigger marks lie outside it).
#include <QImage>

#include <vector>

#include "display/format.h"
#include "display/layout.h"
#include "display/surfaces.h"
#include "platform/colors.h"
#include "platform/picture.h"

inline int TracePixels(int ch) {
  const QImage img = frmKeysight::picScreen.Image();
  const QRgb want = platform::ToQColor(display::ChannelColor(static_cast<int16_t>(ch))).rgb();
  const int x0 = platform::Picture::ToPixel(display::GridLeft) + 1;
  const int x1 = platform::Picture::ToPixel(display::GridRight) - 1;
  const int y0 = platform::Picture::ToPixel(display::GridTop) + 1;
  const int y1 = platform::Picture::ToPixel(display::GridBottom) - 1;
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += img.pixel(x, y) == want;
  return n;
}

// The channels with any pixel of their colour in the graticule.
inline std::vector<int> DrawnChannels() {
  std::vector<int> out;
  for (int ch = 1; ch <= 4; ++ch)
    if (TracePixels(ch) > 0) out.push_back(ch);
  return out;
}
