/*
 * Draws text, lines, boxes and circles, given in twips, onto a 32-bit image fixed at 96 dpi. A
 * drawing call is recorded if recording is on, converted to pixels, written to image_ and then
 * reported through onChanged. image_ is the visible surface, while picture_ is the background that
 * Cls, SetPicture and Resize lay under it. LineBatch merges vertical pieces of a trace into runs
 * and reports once in Flush; until CloseRun or Flush is called, its last run is not yet in the
 * image.
 */
#include "platform/picture.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/colors.h"

namespace platform {

namespace {

// 96 dots per 0.0254 m is 3779.5, rounded up.
constexpr int kDotsPerMeter96Dpi = 3780;  // 96 dpi: 15 twips per pixel
constexpr double kPixelLimit = 1e7;       // far outside any surface
const char kDejaVuPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Swaps red and blue and adds full alpha: 0x0000FF becomes 0xFFFF0000, the layout the raw pixel
// writes below need.
uint32_t PixelOf(uint32_t bgr) { return ToQColor(bgr).rgb(); }

// Negative sizes count as 0, and an empty size gives a null image, which the drawing methods test
// for before touching pixels.
QImage NewImage(int w, int h, uint32_t bgr) {
  QImage img(std::max(0, w), std::max(0, h), QImage::Format_RGB32);
  img.setDotsPerMeterX(kDotsPerMeter96Dpi);
  img.setDotsPerMeterY(kDotsPerMeter96Dpi);
  if (!img.isNull()) img.fill(PixelOf(bgr));
  return img;
}

// Text extents do not depend on the surface: measure on one 96-dpi device.
const QImage& MetricsDevice() {
  static const QImage device = NewImage(1, 1, 0);
  return device;
}

bool IsSansSerifName(const std::string& name) {
  return QString::fromStdString(name).compare("MS Sans Serif", Qt::CaseInsensitive) == 0;
}

}  // namespace

QString MappedFontFamily(const std::string& name) {
  if (!IsSansSerifName(name)) return QString::fromStdString(name);
  // Looked up once and kept: first the font file, then an installed family of that name, then the
  // system's general font. Qt's font database needs the application object to exist by then.
  static const QString family = [] {
    int id = QFontDatabase::addApplicationFont(kDejaVuPath);
    if (id >= 0) {
      QStringList families = QFontDatabase::applicationFontFamilies(id);
      if (!families.isEmpty()) return families.front();
    }
    if (QFontDatabase::hasFamily("DejaVu Sans")) return QString("DejaVu Sans");
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return family;
}

Picture::Picture(int widthPx, int heightPx) : image_(NewImage(widthPx, heightPx, 0)) {}

// An unchanged size returns early, without onChanged. Shrinking cuts drawings off for good; only
// picture_ comes back in full when the surface grows again.
void Picture::Resize(int widthPx, int heightPx) {
  if (widthPx == image_.width() && heightPx == image_.height()) return;
  QImage next = NewImage(widthPx, heightPx, backColor_);
  if (!next.isNull() && (!image_.isNull() || !picture_.isNull())) {
    QPainter p(&next);
    // The picture is the surface's own, whole at any size: one set while the
    // surface was smaller (a tab not shown yet) appears in full once it grows.
    if (!picture_.isNull()) p.drawImage(0, 0, picture_);
    // The old surface goes on top, so earlier drawings survive, and only the newly gained area
    // shows the picture or the back colour.
    if (!image_.isNull()) p.drawImage(0, 0, image_);
  }
  image_ = next;
  Changed();
}

// Stores the colour and font size in force at the time of the call, so callers record before they
// change any state: Print does it before moving CurrentX and CurrentY.
void Picture::Record(PictureCall::Kind kind, double x1, double y1, double x2, double y2,
                     const std::string& text) {
  if (!recording_) return;
  PictureCall c;
  c.kind = kind;
  c.x1 = x1;
  c.y1 = y1;
  c.x2 = x2;
  c.y2 = y2;
  c.text = text;
  c.color = kind == PictureCall::Kind::Clear ? backColor_ : foreColor_;
  c.fontSize = fontSize_;
  calls_.push_back(std::move(c));
}

void Picture::Changed() {
  if (onChanged) onChanged();
}

void Picture::Cls() {
  Record(PictureCall::Kind::Clear, 0, 0, 0, 0);
  if (!image_.isNull()) {
    image_.fill(PixelOf(backColor_));
    if (!picture_.isNull()) {
      QPainter p(&image_);
      p.drawImage(0, 0, picture_);
    }
  }
  CurrentX = 0;
  CurrentY = 0;
  Changed();
}

void Picture::SetPicture(const QImage& image) {
  Record(PictureCall::Kind::SetPicture, 0, 0, image.width(), image.height());
  // Kept even while the surface is empty, so that Resize can draw it later. Unlike Cls, this
  // leaves CurrentX and CurrentY alone.
  picture_ = image;
  if (!image_.isNull()) {
    if (!picture_.isNull() && picture_.size() == image_.size() && picture_.format() == image_.format()) {
      image_ = picture_;  // shared until the next drawing writes to it
      // The picture may carry another resolution, and text sized in points would then come out at
      // a different pixel size.
      image_.setDotsPerMeterX(kDotsPerMeter96Dpi);
      image_.setDotsPerMeterY(kDotsPerMeter96Dpi);
    } else {
      image_.fill(PixelOf(backColor_));
      if (!picture_.isNull()) {
        QPainter p(&image_);
        p.drawImage(0, 0, picture_);
      }
    }
  }
  Changed();
}

void Picture::SetFontName(const std::string& name) { fontName_ = name; }

void Picture::SetFontSize(double points) {
  // A zero, negative or non-finite size is ignored and the last good one stays.
  if (std::isfinite(points) && points > 0) fontSize_ = points;
}

QFont Picture::Font() const {
  QFont f(MappedFontFamily(fontName_));
  f.setPointSizeF(fontSize_);
  return f;
}

double Picture::TextWidth(const std::string& text) const {
  QFontMetricsF fm(Font(), &MetricsDevice());
  return fm.horizontalAdvance(QString::fromStdString(text)) * kTwipsPerPixel;
}

// The height is that of one line in the current font, whatever the text.
double Picture::TextHeight(const std::string&) const {
  QFontMetricsF fm(Font(), &MetricsDevice());
  return fm.height() * kTwipsPerPixel;
}

// Works like a line printer: afterwards CurrentX is 0 and CurrentY is one line height lower, even
// when nothing could be drawn.
void Picture::Print(const std::string& text) {
  Record(PictureCall::Kind::Print, CurrentX, CurrentY, 0, 0, text);
  const double h = TextHeight(text);
  if (!image_.isNull() && std::isfinite(CurrentX) && std::isfinite(CurrentY)) {
    QPainter p(&image_);
    QFont f = Font();
    p.setFont(f);
    p.setPen(ToQColor(foreColor_));
    QFontMetricsF fm(f, &MetricsDevice());
    const double x = std::clamp(CurrentX / kTwipsPerPixel, -kPixelLimit, kPixelLimit);
    const double y = std::clamp(CurrentY / kTwipsPerPixel, -kPixelLimit, kPixelLimit);
    // drawText places the baseline, so the ascent is added to make CurrentY the top of the text.
    p.drawText(QPointF(x, y + fm.ascent()), QString::fromStdString(text));
  }
  CurrentX = 0;
  CurrentY += h;
  Changed();
}

void Picture::Line(double x1, double y1, double x2, double y2) {
  Record(PictureCall::Kind::Line, x1, y1, x2, y2);
  PlotLine(ToPixel(x1), ToPixel(y1), ToPixel(x2), ToPixel(y2), PixelOf(foreColor_));
  Changed();
}

void Picture::Box(double x1, double y1, double x2, double y2, bool filled) {
  Record(filled ? PictureCall::Kind::FilledBox : PictureCall::Kind::Box, x1, y1, x2, y2);
  const int px1 = ToPixel(x1), py1 = ToPixel(y1), px2 = ToPixel(x2), py2 = ToPixel(y2);
  const uint32_t rgb = PixelOf(foreColor_);
  if (filled) {
    FillRect(px1, py1, px2, py2, rgb);
  } else {
    // Each edge starts at the corner where the last one ended, so the outline has no gaps.
    PlotLine(px1, py1, px2, py1, rgb);
    PlotLine(px2, py1, px2, py2, rgb);
    PlotLine(px2, py2, px1, py2, rgb);
    PlotLine(px1, py2, px1, py1, rgb);
  }
  Changed();
}

void Picture::Circle(double x, double y, double radius) {
  // The radius is recorded in the x2 slot.
  Record(PictureCall::Kind::Circle, x, y, radius, 0);
  if (!image_.isNull() && std::isfinite(x) && std::isfinite(y) && std::isfinite(radius)) {
    QPainter p(&image_);
    p.setPen(ToQColor(foreColor_));
    p.setBrush(Qt::NoBrush);
    const double r = std::clamp(std::abs(radius) / kTwipsPerPixel, 0.0, kPixelLimit);
    // The added half puts the centre in the middle of its pixel instead of on its corner.
    p.drawEllipse(QPointF(ToPixel(x) + 0.5, ToPixel(y) + 0.5), r, r);
  }
  Changed();
}

// Both corners belong to the rectangle: columns 2 to 4 are three pixels wide, hence the + 1 at the
// end of the fill.
void Picture::FillRect(int x0, int y0, int x1, int y1, uint32_t rgb) {
  if (image_.isNull()) return;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image_.width() - 1);
  y1 = std::min(y1, image_.height() - 1);
  for (int y = y0; y <= y1; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image_.scanLine(y));
    std::fill(row + x0, row + x1 + 1, rgb);
  }
}

void Picture::PlotColumn(int x, int y0, int y1, uint32_t rgb) {
  if (image_.isNull() || x < 0 || x >= image_.width()) return;
  if (y0 > y1) std::swap(y0, y1);
  y0 = std::max(y0, 0);
  y1 = std::min(y1, image_.height() - 1);
  if (y0 > y1) return;
  const qsizetype stride = image_.bytesPerLine() / 4;
  // bits() detaches image_ from a picture_ that still shares its data, so drawing never alters the
  // stored background. The stride counts pixels, four bytes each.
  uint32_t* p = reinterpret_cast<uint32_t*>(image_.bits()) + y0 * stride + x;
  for (int y = y0; y <= y1; ++y, p += stride) *p = rgb;
}

void Picture::PlotLine(int x0, int y0, int x1, int y1, uint32_t rgb) {
  if (image_.isNull()) return;
  const int w = image_.width(), h = image_.height();
  auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
  if (!inside(x0, y0) || !inside(x1, y1)) {
    // Clip the segment to the image (Liang-Barsky) before stepping it, so a
    // line far outside costs nothing.
    double t0 = 0, t1 = 1;
    const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
    // Narrows the visible part t0..t1 for one border. A negative p means the line enters there, a
    // positive p that it leaves, and 0 that it runs parallel, visible only when q is not negative.
    // On a 100 pixel wide image a line from x = -100 to 100 gets t0 = 0.5 and t1 = 0.995, which
    // gives x = 0 and 99.
    auto clip = [&](double p, double q) {
      if (p == 0) return q >= 0;
      double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    if (!clip(-dx, x0) || !clip(dx, w - 1 - x0) || !clip(-dy, y0) || !clip(dy, h - 1 - y0)) return;
    const int nx0 = static_cast<int>(std::lround(x0 + t0 * dx));
    const int ny0 = static_cast<int>(std::lround(y0 + t0 * dy));
    const int nx1 = static_cast<int>(std::lround(x0 + t1 * dx));
    const int ny1 = static_cast<int>(std::lround(y0 + t1 * dy));
    // Rounding must not push an end over the border, since the loop below writes without bounds
    // checks.
    x0 = std::clamp(nx0, 0, w - 1);
    y0 = std::clamp(ny0, 0, h - 1);
    x1 = std::clamp(nx1, 0, w - 1);
    y1 = std::clamp(ny1, 0, h - 1);
  }
  if (x0 == x1) {
    PlotColumn(x0, y0, y1, rgb);
    return;
  }
  const qsizetype stride = image_.bytesPerLine() / 4;
  uint32_t* bits = reinterpret_cast<uint32_t*>(image_.bits());
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // Bresenham's line with both ends included; err decides which axis moves next. From (0,0) to
  // (3,1) it starts at 3 - 1 = 2 and sets (0,0), (1,0), (2,1) and (3,1).
  int err = dx + dy;
  for (;;) {
    bits[y0 * stride + x0] = rgb;
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

uint32_t Picture::LineBatch::Colour() {
  // The fore colour may change between segments, so the converted value is reused only while it
  // matches. haveColour_ covers the first call, when lastBgr_ means nothing yet.
  if (!haveColour_ || lastBgr_ != p_.foreColor_) {
    lastBgr_ = p_.foreColor_;
    lastRgb_ = PixelOf(lastBgr_);
    haveColour_ = true;
  }
  return lastRgb_;
}

void Picture::LineBatch::AddSlow(double x1, double y1, double x2, double y2) {
  if (!p_.mergeRuns_ || p_.recording_) {
    // The pending run is older than this line and must be painted first. Going through Line gives
    // each segment its own record and its own onChanged.
    CloseRun();
    p_.Line(x1, y1, x2, y2);
    return;
  }
  // A trace's segments join: the start is usually the last segment's end.
  int px1, py1;
  // An exact comparison is enough here: a joined segment passes the very same doubles, and a miss
  // only costs another conversion.
  if (haveEnd_ && x1 == endX_ && y1 == endY_) {
    px1 = endPx_;
    py1 = endPy_;
  } else {
    px1 = ToPixel(x1);
    py1 = ToPixel(y1);
  }
  const int px2 = ToPixel(x2), py2 = ToPixel(y2);
  endX_ = x2;
  endY_ = y2;
  endPx_ = px2;
  endPy_ = py2;
  haveEnd_ = true;
  const uint32_t rgb = Colour();
  if (px1 == px2) {
    // A segment inside one pixel column is the vertical run between its
    // ends; runs of the same column that touch or overlap are one run.
    const int lo = std::min(py1, py2), hi = std::max(py1, py2);
    // The margin of one joins neighbours: a run over rows 10 to 20 takes in 21 to 30 and becomes
    // 10 to 30, while 22 to 30 would leave a gap and starts a new run.
    if (open_ && col_ == px1 && rgb == rgb_ && lo <= bottom_ + 1 && hi >= top_ - 1) {
      top_ = std::min(top_, lo);
      bottom_ = std::max(bottom_, hi);
      return;
    }
    CloseRun();
    open_ = true;
    col_ = px1;
    top_ = lo;
    bottom_ = hi;
    rgb_ = rgb;
    return;
  }
  // Painted before the sloping line to keep the order of drawing where colours overlap.
  CloseRun();
  p_.PlotLine(px1, py1, px2, py2, rgb);
  dirty_ = true;
}

// Draws count - 1 segments through count points; fewer than two points draw nothing.
void Picture::LineBatch::AddJoined(const double* x, const double* y, size_t count) {
  if (count < 2) return;
  if (!p_.mergeRuns_ || p_.recording_) {
    for (size_t i = 0; i + 1 < count; ++i) AddSlow(x[i], y[i], x[i + 1], y[i + 1]);
    return;
  }
  // The same steps as AddSlow with the run kept in locals.
  const uint32_t rgb = Colour();
  // The colour cannot change inside the loop, so it is read once. A run left open by earlier calls
  // is continued only in the same colour and is otherwise painted now.
  bool open = open_ && rgb_ == rgb;
  if (open_ && !open) CloseRun();
  int col = col_, top = top_, bottom = bottom_;
  int px1 = ToPixel(x[0]), py1 = ToPixel(y[0]);
  for (size_t i = 1; i < count; ++i) {
    const int px2 = ToPixel(x[i]), py2 = ToPixel(y[i]);
    if (px1 == px2) {
      const int lo = py1 < py2 ? py1 : py2, hi = py1 < py2 ? py2 : py1;
      if (open && col == px1 && lo <= bottom + 1 && hi >= top - 1) {
        if (lo < top) top = lo;
        if (hi > bottom) bottom = hi;
      } else {
        if (open) p_.PlotColumn(col, top, bottom, rgb);
        open = true;
        col = px1;
        top = lo;
        bottom = hi;
      }
    } else {
      if (open) p_.PlotColumn(col, top, bottom, rgb);
      open = false;
      p_.PlotLine(px1, py1, px2, py2, rgb);
    }
    px1 = px2;
    py1 = py2;
  }
  open_ = open;
  col_ = col;
  top_ = top;
  bottom_ = bottom;
  rgb_ = rgb;
  // The end point kept for AddSlow was not updated here, so its next call must convert its start
  // afresh.
  haveEnd_ = false;
  dirty_ = true;
}

void Picture::LineBatch::CloseRun() {
  if (!open_) return;
  p_.PlotColumn(col_, top_, bottom_, rgb_);
  open_ = false;
  dirty_ = true;
}

void Picture::LineBatch::Flush() {
  CloseRun();
  if (dirty_) {
    // Cleared before the report, so a handler that flushes again does not trigger a second one. A
    // batch that drew nothing reports nothing.
    dirty_ = false;
    p_.Changed();
  }
}

}  // namespace platform
