#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "display/cursors.h"
#include "display/layout.h"
#include "display/screen.h"
#include "platform/colors.h"
#include "display/surfaces.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"

namespace frmKeysight {

namespace {

// The form's button codes: 1 left, 2 right, 4 middle (a move passes the sum
// of the buttons held); shift 1, control 2, alt 4.
int16_t ButtonCode(Qt::MouseButtons b) {
  return static_cast<int16_t>((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
                              (b & Qt::MiddleButton ? 4 : 0));
}
int16_t ShiftCode(Qt::KeyboardModifiers m) {
  return static_cast<int16_t>((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                              (m & Qt::AltModifier ? 4 : 0));
}

// Shows one picture surface; the surface takes the widget's size. The
// screen's view also hands its mouse events, in twips, to the cursors.
class PictureView : public QWidget {
 public:
  PictureView(platform::Picture& picture, bool isScreen, QWidget* parent)
      : QWidget(parent), picture_(picture), redrawOnResize_(isScreen), mouse_(isScreen) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button reach the handler too, as on the form.
    setMouseTracking(mouse_);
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
    if (!redrawOnResize_) return;
    // The empty graticule (start-up, a closed link) is drawn again at once:
    // the window's first frame comes after its first resize and must not
    // show the black surface the graticule was drawn on before it had a size.
    if (display::EmptyGraticuleView)
      display::DrawScreen(false, *display::EmptyGraticuleView);
    else
      redraw_.start();
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (!mouse_) return QWidget::mousePressEvent(e);
    const QPointF p = Twips(e);
    display::picScreen_MouseDown(ButtonCode(e->button()), ShiftCode(e->modifiers()), p.x(), p.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!mouse_) return QWidget::mouseMoveEvent(e);
    const QPointF p = Twips(e);
    display::picScreen_MouseMove(ButtonCode(e->buttons()), ShiftCode(e->modifiers()), p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!mouse_) return QWidget::mouseReleaseEvent(e);
    const QPointF p = Twips(e);
    display::picScreen_MouseUp(ButtonCode(e->button()), ShiftCode(e->modifiers()), p.x(), p.y());
  }

 private:
  platform::Picture& picture_;
  static QPointF Twips(const QMouseEvent* e) { return e->position() * platform::kTwipsPerPixel; }
  bool redrawOnResize_;
  bool mouse_;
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
