/*
 * Builds the main window, checks its two tabs by caption and by the widget the first one holds,
 * then shows it at two sizes and compares the drawing surface with the live screen widget.
 */
#include <QApplication>
#include <QTabWidget>

#include "display/layout.h"
#include "main_window/frmKeysight.h"
#include "support/screen_fixture.h"

namespace {

TEST_F(ScreenTest, ScreenTabsAndTheSurfaceFollowingTheWindow) {
  FillChannels(1000, 1);
  frmKeysight::Window w;
  auto* tabs = w.findChild<QTabWidget*>("SSActiveTabs1");
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "Oscilloscope");
  EXPECT_EQ(tabs->tabText(1), "ScreenShoot");
  QWidget* screen = w.findChild<QWidget*>("picScreen");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(tabs->widget(0), screen);
  EXPECT_NE(w.findChild<QWidget*>("picKeysight"), nullptr);

  // A surface that kept its first size would pass one round but fail the other.
  for (QSize size : {QSize(1000, 700), QSize(1300, 900)}) {
    w.resize(size);
    w.show();
    // The second call handles events posted while the first ran.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(frmKeysight::picScreen.PixelWidth(), screen->width());
    EXPECT_EQ(frmKeysight::picScreen.PixelHeight(), screen->height());
    // The time view was redrawn for the new size, and the cache with it.
    EXPECT_DOUBLE_EQ(display::GridRight - display::GridLeft, frmKeysight::picScreen.Width() * 15.5 / 19);
    EXPECT_EQ(frmKeysight::picTemp.Image().size(), frmKeysight::picScreen.Image().size());
  }
  w.hide();
}

}  // namespace
