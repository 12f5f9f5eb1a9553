#include <gtest/gtest.h>

#include <QImage>
#include <limits>
#include <random>
#include <vector>

#include "platform/colors.h"
#include "platform/picture.h"

namespace {

using platform::Picture;
using platform::PictureCall;

uint32_t At(const Picture& p, int x, int y) { return platform::FromQColor(QColor(p.Image().pixel(x, y))); }

int CountColour(const QImage& img, uint32_t bgr) {
  const QRgb want = platform::ToQColor(bgr).rgb();
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == want;
  return n;
}

TEST(PictureTest, SizesAreInTwipsAndResizeKeepsTheDrawing) {
  Picture p(100, 40);
  EXPECT_DOUBLE_EQ(p.Width(), 1500);
  EXPECT_DOUBLE_EQ(p.Height(), 600);
  p.SetForeColor(0x0000FF);
  p.Line(150, 150, 150, 150);  // one pixel at (10, 10)
  p.SetBackColor(0x00FF00);
  p.Resize(120, 50);
  EXPECT_EQ(At(p, 10, 10), 0x0000FFu);
  EXPECT_EQ(At(p, 5, 5), 0u);        // old area keeps its old background
  EXPECT_EQ(At(p, 110, 45), 0x00FF00u);  // new area takes the background colour
}

// A picture set while the surface is small (a tab page never shown keeps a
// widget's first size) shows whole once the surface has grown.
TEST(PictureTest, APictureSetWhileSmallShowsWholeAfterGrowing) {
  Picture tab(100, 30);
  QImage shot(800, 480, QImage::Format_RGB32);
  shot.fill(QColor(0, 0, 255));
  tab.SetPicture(shot);
  tab.SetForeColor(0x00FF00);
  tab.Line(15 * 5, 15 * 5, 15 * 5, 15 * 5);  // drawn over the picture
  tab.SetBackColor(0x000000);
  tab.Resize(900, 500);
  EXPECT_EQ(At(tab, 799, 479), 0xFF0000u);  // the picture's far corner
  EXPECT_EQ(At(tab, 5, 5), 0x00FF00u);      // the drawing stays on top
  EXPECT_EQ(At(tab, 850, 490), 0u);         // beyond the picture: background
}

TEST(PictureTest, LinesCoverBothEndsAndBoxesTheirCorners) {
  Picture p(50, 50);
  p.SetForeColor(0xFFFFFF);
  p.Line(15 * 2, 15 * 3, 15 * 12, 15 * 3);  // x 2..12 on row 3
  EXPECT_EQ(CountColour(p.Image(), 0xFFFFFF), 11);
  EXPECT_EQ(At(p, 2, 3), 0xFFFFFFu);
  EXPECT_EQ(At(p, 12, 3), 0xFFFFFFu);

  p.SetForeColor(0xC00000);
  p.Box(15 * 20, 15 * 20, 15 * 29, 15 * 24, true);  // 10 x 5 pixels
  EXPECT_EQ(CountColour(p.Image(), 0xC00000), 50);
  p.SetForeColor(0x404040);
  p.Box(15 * 30, 15 * 30, 15 * 39, 15 * 34, false);  // outline of 10 x 5
  EXPECT_EQ(CountColour(p.Image(), 0x404040), 2 * 10 + 2 * 3);
  EXPECT_EQ(At(p, 35, 32), 0u);

  // Lines and boxes reaching far outside the surface draw only what is on it.
  p.SetForeColor(0x00FF00);
  p.Line(-1e12, 15 * 45, 1e12, 15 * 45);
  EXPECT_EQ(CountColour(p.Image(), 0x00FF00), 50);
  p.Box(-1e9, -1e9, std::numeric_limits<double>::quiet_NaN(), 1e9, false);
}

TEST(PictureTest, ClearPictureAndImageCopies) {
  Picture screen(40, 30), cache(40, 30), blank;
  screen.SetBackColor(0);
  screen.Cls();
  screen.SetForeColor(0x00FFFF);
  screen.Box(0, 0, 15 * 9, 15 * 9, true);
  cache.SetPicture(screen.Image());
  EXPECT_EQ(cache.Image(), screen.Image());

  screen.SetForeColor(0x0000FF);
  screen.Line(0, 15 * 20, 15 * 39, 15 * 20);  // drawn after caching
  EXPECT_NE(cache.Image(), screen.Image());
  screen.SetPicture(cache.Image());
  EXPECT_EQ(screen.Image(), cache.Image());

  // The picture stays under a clear; the blank image removes it.
  screen.Cls();
  EXPECT_EQ(At(screen, 3, 3), 0x00FFFFu);
  screen.SetPicture(blank.Image());
  screen.Cls();
  EXPECT_EQ(CountColour(screen.Image(), 0), 40 * 30);
}

TEST(PictureTest, PrintDrawsAtTheCurrentPositionAndMovesToTheNextLine) {
  Picture p(300, 100);
  p.SetFontName("MS Sans Serif");
  p.SetFontSize(10);
  p.SetForeColor(0xFFFFFF);
  p.SetRecording(true);
  p.CurrentX = 600;
  p.CurrentY = 300;
  const double h = p.TextHeight("Acquisition");
  p.Print("Acquisition");
  EXPECT_DOUBLE_EQ(p.CurrentX, 0);
  EXPECT_DOUBLE_EQ(p.CurrentY, 300 + h);
  ASSERT_EQ(p.Calls().size(), 1u);
  EXPECT_EQ(p.Calls()[0].kind, PictureCall::Kind::Print);
  EXPECT_EQ(p.Calls()[0].text, "Acquisition");
  EXPECT_DOUBLE_EQ(p.Calls()[0].x1, 600);
  EXPECT_DOUBLE_EQ(p.Calls()[0].fontSize, 10);

  // Text lies right of and below the current position, inside its extent.
  const QImage img = p.Image();
  const int x0 = 40, y0 = 20, x1 = x0 + static_cast<int>(p.TextWidth("Acquisition") / 15) + 1,
            y1 = y0 + static_cast<int>(h / 15) + 1;
  int inside = 0, outside = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      if (img.pixel(x, y) == qRgb(0, 0, 0)) continue;
      (x >= x0 && x <= x1 && y >= y0 && y <= y1 ? inside : outside)++;
    }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
}

TEST(PictureTest, TextExtentsFollowTheFontSize) {
  Picture p;
  p.SetFontSize(8);
  const double w8 = p.TextWidth("Veltrane"), h8 = p.TextHeight("Veltrane");
  p.SetFontSize(12);
  EXPECT_GT(p.TextWidth("Veltrane"), w8 * 1.3);
  EXPECT_GT(p.TextHeight("X"), h8 * 1.3);
  EXPECT_DOUBLE_EQ(p.TextWidth(""), 0);
  EXPECT_GT(p.TextHeight(""), 0);  // an empty text still has one line's height
  EXPECT_EQ(platform::MappedFontFamily("MS Sans Serif"), platform::MappedFontFamily("ms sans serif"));
  EXPECT_TRUE(platform::MappedFontFamily("MS Sans Serif").contains("DejaVu"));
}

// Merged column runs must give exactly the pixels of one line per segment,
// also for segments that do not join, overlap, change colour or leave the
// surface.
TEST(PictureTest, LineBatchDrawsTheSamePixelsAsSingleLines) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> jitter(-40, 40);
  std::uniform_int_distribution<int> pick(0, 99);
  Picture merged(200, 120), plain(200, 120);
  plain.SetMergeRuns(false);
  for (Picture* p : {&merged, &plain}) {
    std::mt19937 local = rng;
    Picture::LineBatch batch(*p);
    double x = 15 * 5, y = 15 * 60;
    for (int i = 0; i < 20000; ++i) {
      double nx = x + std::abs(jitter(local)) / 8, ny = y + jitter(local) * 4;
      const int r = pick(local);
      if (r < 3) ny = -3000;                     // off the top
      if (r == 3) nx = x - 400;                  // a step backwards
      if (r == 4) p->SetForeColor(0x00FF00);
      if (r == 5) p->SetForeColor(0x00FFFF);
      if (r == 6) { x = 15.0 * pick(local) * 2; }  // a segment that does not join
      if (nx > 15 * 199) nx = 15 * 5;
      batch.Add(x, y, nx, ny);
      x = nx;
      y = ny < 0 ? 15 * 60 : ny;
    }
    // Runs of one column separated by gaps of no, one and two pixels.
    p->SetForeColor(0xFFFFFF);
    for (int gap = 0; gap <= 2; ++gap) {
      const double cx = 15 * (150 + 5 * gap) + 7;
      batch.Add(cx, 15 * 10, cx, 15 * 20);
      batch.Add(cx + 3, 15 * (21 + gap), cx + 2, 15 * 30);
      batch.Add(cx, 15 * (9 - gap), cx + 1, 15 * 5);
    }
  }
  EXPECT_EQ(merged.Image(), plain.Image());
  EXPECT_GT(CountColour(merged.Image(), 0x00FF00) + CountColour(merged.Image(), 0x00FFFF), 1000);
}

// The same for a polyline handed over in stretches, in two colours, some of
// them repeating the previous stretch's last point and some not.
TEST(PictureTest, JoinedStretchesDrawTheSamePixelsAsSingleLines) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> jitter(-40, 40);
  std::uniform_int_distribution<int> pick(0, 99);
  std::vector<double> px(3000), py(3000);
  for (size_t i = 0; i < px.size(); ++i) {
    px[i] = 15 * 20 + i * 0.9;
    py[i] = 15 * 60 + jitter(rng) * (i % 600 < 300 ? 20 : 1.2);
  }
  Picture merged(200, 120), plain(200, 120);
  plain.SetMergeRuns(false);
  for (Picture* p : {&merged, &plain}) {
    std::mt19937 local = rng;
    Picture::LineBatch batch(*p);
    for (size_t at = 0; at + 1 < px.size();) {
      const size_t len = std::min<size_t>(2 + pick(local) / 10, px.size() - at);
      p->SetForeColor(pick(local) < 20 ? 0x00FF00 : 0xFF00FF);
      batch.AddJoined(px.data() + at, py.data() + at, len);
      at += len - (pick(local) < 50 ? 1 : 0);
    }
    // Stretches in one column apart by no, one and two pixels.
    p->SetForeColor(0xFFFFFF);
    for (int gap = 0; gap <= 2; ++gap) {
      const double cx = 15 * (150 + 5 * gap) + 7;
      const double a[] = {cx, cx + 1, cx + 2}, ay[] = {15 * 10, 15 * 15, 15 * 20};
      const double b[] = {cx + 3, cx + 4}, by[] = {15.0 * (21 + gap), 15 * 30};
      const double c[] = {cx + 5, cx + 6}, cy[] = {15.0 * (9 - gap), 15 * 2};
      batch.AddJoined(a, ay, 3);
      batch.AddJoined(b, by, 2);
      batch.AddJoined(c, cy, 2);
    }
  }
  EXPECT_EQ(merged.Image(), plain.Image());
}

}  // namespace
