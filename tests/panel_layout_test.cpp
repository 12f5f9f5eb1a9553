// How the FFT panel, the math panel and the macro buttons lay out their
// controls: every frequency box with its unit or caption beside it, and ten
// macro buttons of one width whatever their captions. Each layout is also
// rendered to a picture for a look.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

#include "dialogs/math_form.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "support/main_window_fixture.h"
#include "support/picture_folder.h"

namespace {

// The geometry of w in the coordinates of top.
QRect In(const QWidget* w, const QWidget* top) { return QRect(w->mapTo(top, QPoint(0, 0)), w->size()); }

// The labels of top with this text, in top's coordinates.
std::vector<QRect> Labels(const QWidget* top, const QString& text) {
  std::vector<QRect> out;
  for (const QLabel* l : top->findChildren<QLabel*>())
    if (l->text() == text && l->isVisibleTo(top)) out.push_back(In(l, top));
  return out;
}

// A label that starts right of the box (within a few pixels) on the box's row.
bool UnitBeside(const QRect& box, const std::vector<QRect>& labels) {
  for (const QRect& l : labels)
    if (l.left() > box.right() && l.left() - box.right() <= 12 && l.center().y() >= box.top() &&
        l.center().y() <= box.bottom())
      return true;
  return false;
}

class PanelLayoutTest : public MainWindowTest {
 protected:
  QWidget* Find(const char* name) const { return window->findChild<QWidget*>(name); }
};

TEST_F(PanelLayoutTest, EveryFftPanelBoxShowsItsUnit) {
  window->resize(972, 784);  // the designed size
  window->show();
  frmKeysight::fraFFT.SetVisible(true);
  frmKeysight::fraVISA.SetVisible(false);
  auto* fft = window->findChild<QGroupBox*>("fraFFT");
  ASSERT_NE(fft, nullptr);
  const auto units = Labels(fft, "MHz");
  for (const char* name : {"txtMHz(0)", "txtMHz(1)", "txtMHz(2)"}) {
    QWidget* box = Find(name);
    ASSERT_NE(box, nullptr) << name;
    EXPECT_TRUE(UnitBeside(In(box, fft), units)) << name;
  }
  fft->grab().save(PicturePath("panels-fft.png"));
  window->grab().save(PicturePath("panels-main-fft.png"));
}

TEST_F(PanelLayoutTest, MathFrequencyLabelsSitOnTheirBoxes) {
  instrument::MathFftCenter = 25e6;
  instrument::MathFftSpan = 50e6;
  dialogs::frmMath form;
  form.show();
  form.grab().save(PicturePath("panels-math.png"));
  auto labelHeight = [&form](const char* text) {
    for (const QLabel* l : form.findChildren<QLabel*>())
      if (l->text() == text) return l->sizeHint().height();
    return 0;
  };
  const char* captions[] = {"Center (MHz)", "Span (MHz)", "BW Limit"};
  for (int i = 0; i < 3; ++i) {
    const QRect box = In(form.txtMHz[static_cast<size_t>(i)], &form);
    const auto labels = Labels(&form, captions[i]);
    ASSERT_EQ(labels.size(), 1u) << captions[i];
    const QRect label = labels[0];
    EXPECT_LE(label.bottom(), box.top()) << captions[i];
    // Right above it, not floating: no more room than between the other
    // captions and their boxes, and the caption not stretched tall.
    EXPECT_LE(box.top() - label.bottom(), 8) << captions[i];
    EXPECT_LE(label.height(), labelHeight(captions[i]) + 2) << captions[i];
    EXPECT_EQ(label.left(), box.left()) << captions[i];
  }
  // The scale boxes likewise.
  const char* scales[] = {"Offset", "Range", "Reference"};
  for (int i = 0; i < 3; ++i) {
    const QRect box = In(form.txtScale[static_cast<size_t>(i)], &form);
    const QRect label = Labels(&form, scales[i]).at(0);
    EXPECT_LE(box.top() - label.bottom(), 8) << scales[i];
    EXPECT_LE(label.height(), labelHeight(scales[i]) + 2) << scales[i];
  }
}

TEST_F(PanelLayoutTest, ALongMacroCaptionNeitherWidensItsButtonNorIsCutAtBothEnds) {
  window->resize(900, 700);
  window->show();
  const std::string caption = "Measure all four channels and store";
  frmKeysight::cmdMac[2].SetCaption(caption);
  QCoreApplication::processEvents();
  std::vector<QPushButton*> buttons;
  for (int i = 0; i < 10; ++i)
    buttons.push_back(window->findChild<QPushButton*>(QString("cmdMac(%1)").arg(i)));
  for (auto* b : buttons) ASSERT_NE(b, nullptr);
  const int width = buttons[0]->width();
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(buttons[static_cast<size_t>(i)]->width(), width, 1) << i;
  // The caption is kept whole; the button shows its start and an ellipsis.
  EXPECT_EQ(buttons[2]->text().toStdString(), caption);
  EXPECT_EQ(buttons[2]->toolTip().toStdString(), caption);
  window->findChild<QGroupBox*>("fraVISA")->grab().save(PicturePath("panels-macros.png"));
}

}  // namespace
