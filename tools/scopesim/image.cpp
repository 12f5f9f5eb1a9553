/*
 * Answers the simulated instrument's screen picture commands with a drawn bitmap. AddImageCommands
 * puts the handlers into the command table; they share one ImageState, so what the set commands
 * store holds for pictures asked for later. The picture query has DrawScreen fill a Canvas with
 * palette indices, Bitmap turns that into a file image in memory and Block puts it into the
 * response. Ink saver and gray change only the palette, not the drawing.
 */
#include "image.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace scopesim {
namespace {

struct ImageState {
  bool inkSaver = true;  // the instrument starts with it on
  // Width and height are either both 0, for an empty picture, or both 1 to 4000; :SIMulator:IMAGe
  // refuses other sizes.
  int width = 800;
  int height = 480;
  bool broken = false;
};

// Palette entries of the drawing.
enum Ink : uint8_t { kBack, kGridMajor, kGridMinor, kChan1, kChan2, kFrame, kBar, kKey, kInkCount };

struct Rgb {
  uint8_t r, g, b;
};

Rgb InkColour(Ink ink, bool inkSaver) {
  switch (ink) {
    case kBack: return inkSaver ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    case kGridMajor: return inkSaver ? Rgb{96, 96, 96} : Rgb{128, 128, 128};
    case kGridMinor: return inkSaver ? Rgb{160, 160, 160} : Rgb{64, 64, 64};
    case kChan1: return inkSaver ? Rgb{176, 160, 0} : Rgb{255, 255, 0};
    case kChan2: return inkSaver ? Rgb{0, 144, 0} : Rgb{0, 255, 0};
    case kFrame: return inkSaver ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    case kBar: return Rgb{24, 48, 128};
    case kKey: return Rgb{72, 72, 72};
    default: return Rgb{0, 0, 0};
  }
}

// Least significant byte first, as bitmap headers need, whatever the host's byte order. The string
// must already reach to at + 4.
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

// The display drawn into an 8-bit picture, rows top to bottom.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h), kBack) {}
  // Points outside the picture are dropped, so the shapes need no clipping of their own, even
  // where a tiny size puts their corners out of range.
  void Set(int x, int y, Ink ink) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)] = ink;
  }
  void Fill(int x0, int y0, int x1, int y1, Ink ink) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, ink);
  }
  void Frame(int x0, int y0, int x1, int y1, Ink ink) {
    for (int x = x0; x <= x1; ++x) Set(x, y0, ink), Set(x, y1, ink);
    for (int y = y0; y <= y1; ++y) Set(x0, y, ink), Set(x1, y, ink);
  }
  // A vertical run joining two rows in one column, both included.
  void Column(int x, int ya, int yb, Ink ink) {
    if (ya > yb) std::swap(ya, yb);
    for (int y = ya; y <= yb; ++y) Set(x, y, ink);
  }
  uint8_t At(int x, int y) const { return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)]; }
  int W() const { return w_; }
  int H() const { return h_; }

 private:
  int w_, h_;
  std::string px_;
};

// Graticule of 10 x 8 divisions, a sine on channel 1 and a square wave on
// channel 2, a title bar, the side panel and the soft keys.
Canvas DrawScreen(int w, int h) {
  Canvas c(w, h);
  // At 800 x 480 the bar takes 20 rows, the keys start at row 440 and the graticule spans columns
  // 10 to 710 and rows 25 to 430. The lower bound of 1 keeps the bar and the key strip at least
  // one row high.
  const int barH = std::max(1, h / 24);
  const int keysTop = h - std::max(1, h / 12);
  const int left = w / 80, right = w * 71 / 80;
  const int top = barH + h / 96, bottom = keysTop - h / 48;
  c.Fill(0, 0, w - 1, barH - 1, kBar);
  for (int k = 0; k < 6; ++k) {
    const int x0 = k * w / 6 + 2, x1 = (k + 1) * w / 6 - 3;
    c.Fill(x0, keysTop + 2, x1, h - 3, kKey);
  }
  c.Fill(right + 4, top, w - 4, top + (bottom - top) / 3, kKey);
  for (int i = 0; i <= 10; ++i) {
    const int x = left + (right - left) * i / 10;
    for (int y = top; y <= bottom; y += (i == 5 ? 2 : 4)) c.Set(x, y, i == 5 ? kGridMajor : kGridMinor);
  }
  for (int j = 0; j <= 8; ++j) {
    const int y = top + (bottom - top) * j / 8;
    for (int x = left; x <= right; x += (j == 4 ? 2 : 4)) c.Set(x, y, j == 4 ? kGridMajor : kGridMinor);
  }
  c.Frame(left, top, right, bottom, kFrame);
  const double div = (bottom - top) / 8.0;
  // The sine swings 1.5 divisions about 2.5 and the square wave 1 about 6, so they stay within
  // divisions 1 to 4 and 5 to 7 and do not cross.
  const double mid1 = top + 2.5 * div, mid2 = top + 6 * div;
  int prev1 = 0, prev2 = 0;
  // In a picture one pixel wide left and right are both 0; the loop then does not run, so their
  // difference is not divided by.
  for (int x = left + 1; x < right; ++x) {
    const double phase = 2.0 * (x - left) / (right - left);  // two periods
    const int y1 = static_cast<int>(std::lround(mid1 - 1.5 * div * std::sin(2 * M_PI * phase)));
    const int y2 = static_cast<int>(std::lround(mid2 + (std::fmod(phase * 2, 1.0) < 0.5 ? -div : div)));
    // Each column is joined to the row of the one before, so steep flanks show no gaps. The first
    // column has no row before it and joins to its own.
    c.Column(x, x == left + 1 ? y1 : prev1, y1, kChan1);
    c.Column(x, x == left + 1 ? y2 : prev2, y2, kChan2);
    prev1 = y1;
    prev2 = y2;
  }
  return c;
}

// A Windows bitmap, 8 bits per pixel with a 256-entry palette, rows bottom
// up and padded to four bytes.
std::string Bitmap(const Canvas& c, bool inkSaver, bool gray) {
  // Rounds up to a multiple of four: 801 pixels take 804 bytes a row, 800 stay 800.
  const uint32_t stride = (static_cast<uint32_t>(c.W()) + 3u) & ~3u;
  const uint32_t pixels = stride * static_cast<uint32_t>(c.H());
  const uint32_t offset = 14 + 40 + 256 * 4;
  // The zero fill also serves the header fields not set below, such as compression 0 for none, the
  // row padding and the unused palette entries. 800 x 480 gives 1078 + 384000 = 385078 bytes.
  std::string s(offset + pixels, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Put32(s, 2, offset + pixels);
  Put32(s, 10, offset);
  Put32(s, 14, 40);
  Put32(s, 18, static_cast<uint32_t>(c.W()));
  Put32(s, 22, static_cast<uint32_t>(c.H()));
  Put16(s, 26, 1);
  Put16(s, 28, 8);
  Put32(s, 34, pixels);
  Put32(s, 38, 3780);  // 96 dpi
  Put32(s, 42, 3780);
  Put32(s, 46, 256);
  for (int i = 0; i < kInkCount; ++i) {
    Rgb k = InkColour(static_cast<Ink>(i), inkSaver);
    if (gray) {
      // Weighted brightness: the yellow 255, 255, 0 comes to 225.93 and becomes 226 in all three
      // parts.
      const auto y = static_cast<uint8_t>(std::lround(0.299 * k.r + 0.587 * k.g + 0.114 * k.b));
      k = {y, y, y};
    }
    const size_t at = 54 + static_cast<size_t>(i) * 4;
    s[at] = static_cast<char>(k.b);
    s[at + 1] = static_cast<char>(k.g);
    s[at + 2] = static_cast<char>(k.r);
  }
  for (int y = 0; y < c.H(); ++y) {
    // The positive height in the header announces this order: of 480 rows, picture row 0 lands in
    // file row 479.
    const size_t row = offset + static_cast<size_t>(c.H() - 1 - y) * stride;
    for (int x = 0; x < c.W(); ++x) s[row + static_cast<size_t>(x)] = static_cast<char>(c.At(x, y));
  }
  return s;
}

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// A parameter keyword in its long or short (upper-case part) form, any case.
bool Keyword(const std::string& given, const std::string& pattern) {
  // Only lower-case letters drop out, so the digit stays: BMP8bit shortens to BMP8. Forms in
  // between, such as GRAYS, do not match.
  std::string shortForm;
  for (char ch : pattern)
    if (!std::islower(static_cast<unsigned char>(ch))) shortForm.push_back(ch);
  const std::string g = Upper(given);
  return g == Upper(pattern) || g == shortForm;
}

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

void AddImageCommands(std::vector<Command>& table) {
  // Each handler holds its own copy of the pointer, so the state lives as long as any of them
  // does. Another call of this function makes a separate state.
  auto st = std::make_shared<ImageState>();
  table.push_back({":HARDcopy:INKSaver", [st](SimState& s, const Request& q, Response&) {
                     const std::string a = Upper(Trimmed(q.args));
                     if (a == "1" || a == "ON") st->inkSaver = true;
                     else if (a == "0" || a == "OFF") st->inkSaver = false;
                     else QueueError(s, -224, "Illegal parameter value");
                   }});
  table.push_back({":HARDcopy:INKSaver?", [st](SimState&, const Request&, Response& r) {
                     r.kind = Response::Kind::Text;
                     r.bytes = st->inkSaver ? "1\n" : "0\n";
                   }});
  // [<format>][,][<palette>]: BMP8bit only; COLor (default) or GRAYscale.
  table.push_back({":DISPlay:DATA?", [st](SimState& s, const Request& q, Response& r) {
                     std::string format = "BMP8bit", palette = "COLor";
                     const std::string a = q.args;
                     const size_t comma = a.find(',');
                     // Without a comma the whole text is the format. An empty format keeps the
                     // default, so ",GRAY" asks for a gray BMP8bit.
                     if (!Trimmed(a.substr(0, comma)).empty()) format = Trimmed(a.substr(0, comma));
                     if (comma != std::string::npos) palette = Trimmed(a.substr(comma + 1));
                     const bool gray = Keyword(palette, "GRAYscale");
                     if (!Keyword(format, "BMP8bit") || !(gray || Keyword(palette, "COLor")))
                       return QueueError(s, -224, "Illegal parameter value");
                     if (st->width == 0 || st->height == 0) return Block(r, std::string());
                     std::string bmp = Bitmap(DrawScreen(st->width, st->height), st->inkSaver, gray);
                     // Blanks both headers, 14 + 40 bytes, but keeps the length, so a well-formed
                     // block carries an unreadable picture.
                     if (st->broken) std::fill(bmp.begin(), bmp.begin() + 54, '\0');
                     Block(r, bmp);
                   }});
  table.push_back({":SIMulator:IMAGe", [st](SimState& s, const Request& q, Response&) {
                     char* end = nullptr;
                     const long w = std::strtol(q.args.c_str(), &end, 10);
                     long h = -1;
                     if (end && *end == ',') h = std::strtol(end + 1, &end, 10);
                     // Without a comma h is still -1 and is refused here. 800,480 and 0,0 pass;
                     // 0,480 or text behind the second number does not. A refused size leaves the
                     // old one in force.
                     const bool ok = end && *end == '\0' && w >= 0 && h >= 0 && w <= 4000 && h <= 4000 &&
                                     (w == 0) == (h == 0);
                     if (!ok) return QueueError(s, -222, "Data out of range");
                     st->width = static_cast<int>(w);
                     st->height = static_cast<int>(h);
                   }});
  table.push_back({":SIMulator:IMAGe:BROKen", [st](SimState& s, const Request& q, Response&) {
                     const std::string a = Trimmed(q.args);
                     // Only the digits are taken here; ON and OFF, which the ink saver accepts,
                     // are refused.
                     if (a != "0" && a != "1") return QueueError(s, -222, "Data out of range");
                     st->broken = a == "1";
                   }});
}

}  // namespace scopesim
