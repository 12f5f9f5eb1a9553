#include <QPainter>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "display/screen.h"
#include "platform/colors.h"
#include "display/surfaces.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"

namespace frmKeysight {

namespace {

// Shows one picture surface; the surface takes the widget's size.
class PictureView : public QWidget {
 public:
  PictureView(platform::Picture& picture, bool redrawOnResize, QWidget* parent)
      : QWidget(parent), picture_(picture), redrawOnResize_(redrawOnResize) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_.onChanged = [this] { update(); };
    redraw_.setSingleShot(true);
    redraw_.setInterval(0);
    connect(&redraw_, &QTimer::timeout, this, [] {
      // A new size takes effect at the next redraw; give the time view one.
      if (instrument::ScopeView) display::RefreshScreen();
    });
  }
  ~PictureView() override { picture_.onChanged = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), platform::ToQColor(picture_.BackColor()));
    p.drawImage(0, 0, picture_.Image());
  }
  void resizeEvent(QResizeEvent* e) override {
    picture_.Resize(e->size().width(), e->size().height());
    if (redrawOnResize_) redraw_.start();
  }

 private:
  platform::Picture& picture_;
  bool redrawOnResize_;
  QTimer redraw_;
};

}  // namespace

void BuildScreenView(Window& w) {
  auto* tabs = new QTabWidget(&w);
  tabs->setObjectName("SSActiveTabs1");
  auto* screen = new PictureView(picScreen, true, tabs);
  screen->setObjectName("picScreen");
  screen->setMinimumSize(320, 200);
  tabs->addTab(screen, "Oscilloscope");
  auto* shot = new PictureView(picKeysight, false, tabs);
  shot->setObjectName("picKeysight");
  tabs->addTab(shot, "ScreenShoot");
  w.body()->addWidget(tabs, 1);
}

}  // namespace frmKeysight
