// The main window with its bars and an open menu, rendered to an image. Set
// VELTRANE_SHOT_DIR to keep the PNGs (for looking at them, e.g. under Xvfb).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <cstdlib>

#include "instrument/state.h"
#include "main_window/toolbar_setup.h"
#include "support/main_window_fixture.h"

namespace {

class MainWindowShot : public MainWindowTest {
 protected:
  // The window with the menu painted where it opened.
  QImage Shot(QMenu* menu) {
    QImage img = window->grab().toImage();
    QPainter p(&img);
    QPoint at = window->mapFromGlobal(menu->pos());
    p.drawPixmap(at, menu->grab());
    p.end();
    return img;
  }
  void Keep(const QImage& img, const char* name) {
    if (const char* dir = std::getenv("VELTRANE_SHOT_DIR")) img.save(QDir(dir).filePath(name));
  }
};

TEST_F(MainWindowShot, ShowsTheBarsAndAnOpenMenu) {
  instrument::DvmOption = instrument::WgenOption = true;
  mainwin::SetToolbar();
  frmKeysight::SSActiveToolBars1.SetListIndex("ID_TB", 20);
  frmKeysight::SSActiveToolBars1.SetListIndex("ID_AVG", 2);
  window->resize(1360, 560);
  window->show();
  QApplication::processEvents();

  QList<QToolBar*> bars = window->findChildren<QToolBar*>();
  EXPECT_EQ(bars.size(), 5);
  for (QToolBar* b : bars) EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();

  QMenu* fft = Menu("mnu_FFT");
  QAction* entry = fft->menuAction();
  QRect r = window->menuBar()->actionGeometry(entry);
  fft->popup(window->menuBar()->mapToGlobal(r.bottomLeft()));
  QApplication::processEvents();
  ASSERT_TRUE(fft->isVisible());
  QImage img = Shot(fft);
  EXPECT_GT(img.width(), 0);
  Keep(img, "main_window_fft_menu.png");
  fft->hide();

  QMenu* trig = Menu("mnu_Trigger");
  r = window->menuBar()->actionGeometry(trig->menuAction());
  trig->popup(window->menuBar()->mapToGlobal(r.bottomLeft()));
  QApplication::processEvents();
  Keep(Shot(trig), "main_window_trigger_menu.png");
  trig->hide();
}

}  // namespace
