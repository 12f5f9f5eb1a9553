// An imported screen image as the main window shows it on its "ScreenShoot"
// tab. Set VELTRANE_SHOT_DIR to keep the PNG (for looking at it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>

#include "acquisition/screen_image.h"
#include "display/surfaces.h"
#include "instrument/link.h"
#include "main_window/window_helpers.h"
#include "support/main_window_fixture.h"
#include "support/sim_link.h"

namespace {

class ScreenImageShot : public MainWindowTest {
 protected:
  void TearDown() override {
    link.Stop();
    MainWindowTest::TearDown();
  }
  SimLink link;
};

TEST_F(ScreenImageShot, TheScreenShootTabShowsTheImportedImage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  mainwin::DataFolder = dir.path().toStdString();
  window->resize(1100, 700);
  window->show();
  auto* tabs = window->findChild<QTabWidget*>("SSActiveTabs1");
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(1);
  QApplication::processEvents();
  EXPECT_EQ(tabs->tabText(1), "ScreenShoot");

  link.Start();
  instrument::OpenInstrument();
  ASSERT_TRUE(instrument::Connected);
  acquisition::ImportScreenImage();
  QApplication::processEvents();

  auto* shot = window->findChild<QWidget*>("picKeysight");
  ASSERT_NE(shot, nullptr);
  ASSERT_GE(shot->width(), 800);
  ASSERT_GE(shot->height(), 480);
  const QImage file(dir.filePath("screen.bmp"));
  ASSERT_EQ(file.size(), QSize(800, 480));
  // What the widget paints is the file's picture at its top-left corner.
  const QImage painted = shot->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(painted.copy(0, 0, 800, 480), file.convertToFormat(QImage::Format_RGB32));

  if (const char* keep = std::getenv("VELTRANE_SHOT_DIR"))
    window->grab().toImage().save(QDir(keep).filePath("screen_image_tab.png"));
}

}  // namespace
