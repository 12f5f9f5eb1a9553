// The screen the main window shows before anything has been acquired: the
// black screen with the white-bordered 8 x 10 graticule, from the first frame
// on, after a resize, and after a data file has been opened. Set
// VELTRANE_SHOT_DIR to keep the PNGs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "main_window/csv_file.h"
#include "main_window/startup.h"
#include "platform/numbers.h"
#include "support/startup_fixture.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFF, kGridGrey = 0x404040;

struct Run {
  int first, last;
  QRgb colour;
};

// The non-black stretches of one pixel row.
std::vector<Run> RowRuns(const QImage& img, int y) {
  std::vector<Run> runs;
  for (int x = 0; x < img.width(); ++x) {
    const QRgb c = img.pixel(x, y) & 0xFFFFFF;
    if (c == 0) continue;
    if (!runs.empty() && runs.back().last == x - 1 && runs.back().colour == c)
      runs.back().last = x;
    else
      runs.push_back({x, x, c});
  }
  return runs;
}

// Half a division below the grid line 6 of 8, where neither the centre-line
// ticks, the trace of a record above the centre nor the right-hand column's
// panels lie, the row crosses the white border twice and the nine grey
// division lines between, at the places the time view's layout gives them:
// the graticule 15.5/19 of the width wide from 0.45/19 of it, the band from
// 0.45/11.5 of the height 9.2/11.5 of it high.
void ExpectGraticule(const QImage& img) {
  ASSERT_FALSE(img.isNull());
  const double w = img.width(), h = img.height();
  const double left = w / 19 * 0.45, right = left + w * 15.5 / 19;
  const double top = h / 11.5 * 0.45, bottom = top + h * 9.2 / 11.5;
  const int y = static_cast<int>(std::lround(top + (bottom - top) * 6.5 / 8));
  std::vector<Run> runs = RowRuns(img, y);
  ASSERT_EQ(runs.size(), 11u) << "row " << y << " of " << img.width() << " x " << img.height();
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    const double x = left + static_cast<double>(i) * (right - left) / 10;
    EXPECT_LE(std::abs(runs[i].first - x), 1.0);
    EXPECT_LE(runs[i].last - runs[i].first, 1);
    EXPECT_EQ(runs[i].colour, (i == 0 || i == 10) ? kWhite : kGridGrey);
  }
}

class StartupScreen : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    mainwin::Form_Initialize();
    ASSERT_TRUE(mainwin::Form_Load(*window));
  }
  // The screen as it is painted now, without letting queued events run.
  QImage Screen(const char* name) {
    QImage img = window->findChild<QWidget*>("picScreen")->grab().toImage();
    if (const char* dir = std::getenv("VELTRANE_SHOT_DIR")) img.save(QDir(dir).filePath(name));
    return img;
  }
  void WriteRamp(const std::string& path) {
    // Channel 1 at 0.5 V/div and 100 us/div, 1000 samples 1 us apart from
    // -0.5 ms: a ramp from 0 to 0.99 V, ten times over.
    std::string t = "1;1000000;.5;1E-04;0;-5E-04;1E-06\r\n";
    for (int i = 0; i < 1000; ++i)
      t += platform::FormatNumber(i * 1e-6 - 5e-4) + ";" + platform::FormatNumber((i % 100) / 100.0) + "\r\n";
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(t.data(), static_cast<qint64>(t.size())), static_cast<qint64>(t.size()));
  }
};

TEST_F(StartupScreen, TheEmptyGraticuleShowsFromTheFirstFrame) {
  window->show();
  ExpectGraticule(Screen("startup_first_frame.png"));
  QApplication::processEvents();
  ExpectGraticule(Screen("startup_shown.png"));
}

TEST_F(StartupScreen, TheEmptyGraticuleFollowsAResize) {
  window->show();
  QApplication::processEvents();
  for (QSize size : {QSize(900, 600), QSize(1300, 820)}) {
    SCOPED_TRACE(size.width());
    window->resize(size);
    QApplication::processEvents();
    const QImage img = Screen(("startup_resized_" + std::to_string(size.width()) + ".png").c_str());
    ExpectGraticule(img);
    // Nothing in the right-hand column: no title, no panels, no read-out.
    const int x0 = static_cast<int>(std::ceil(img.width() * (0.45 + 15.5) / 19)) + 2;
    for (int y = 0; y < img.height(); ++y)
      for (int x = x0; x < img.width(); ++x) ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
  }
}

TEST_F(StartupScreen, TheGraticuleStaysUnderAnOpenedDataFile) {
  window->show();
  QApplication::processEvents();
  const std::string path = home.filePath("ramp.csv").toStdString();
  WriteRamp(path);
  ui.fileAnswers = {path};
  mainwin::OpenCsv();
  QApplication::processEvents();
  ExpectGraticule(Screen("startup_opened_file.png"));
  window->resize(1100, 700);
  QApplication::processEvents();
  ExpectGraticule(Screen("startup_opened_file_resized.png"));
}

}  // namespace
