#pragma once
// Drives panel widgets the way a user does, through Qt events: picking a
// list entry from the open drop-down, typing into a box, clicking, and
// pressing and releasing the mouse on a spin.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/widgets.h"
#include "support/picture_folder.h"

namespace paneltest {

// Opens the drop-down, moves to the entry and presses Return.
inline void Pick(QComboBox* combo, int index) {
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  view->setCurrentIndex(view->model()->index(index, 0));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(view, &enter);
}

// Replaces the box's text key by key, as typing over a selection does.
inline void Type(QLineEdit* box, const std::string& text) {
  box->setFocus();
  box->selectAll();
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(box, &del);
  for (QChar ch : QString::fromStdString(text)) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(box, &key);
  }
}

inline void Press(QWidget* w, QEvent::Type type) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A click of the mouse on a widget: press, then release.
inline void MouseClick(QWidget* w) {
  Press(w, QEvent::MouseButtonPress);
  Press(w, QEvent::MouseButtonRelease);
}

// Types a value into the spin, then lets the mouse button go over it.
inline void SpinTo(platform::SpinEdit* spin, const std::string& text) {
  Type(spin->edit(), text);
  MouseClick(spin->edit());
}

// One step of a spin arrow with the mouse.
inline void SpinStep(platform::SpinEdit* spin, bool up) { MouseClick(up ? spin->upButton() : spin->downButton()); }

inline std::string TextOf(const QLineEdit* box) { return box->text().toStdString(); }

// Renders a widget to a PNG in the test's picture folder.
inline std::string SaveShot(QWidget& w, const std::string& name) {
  w.adjustSize();
  QImage img = w.grab().toImage();
  const QString path = PicturePath(name);
  img.save(path);
  return path.toStdString();
}

// The lines received from from on, without the error drain's queries and,
// unless asked for, without any query (the read-backs' traffic).
inline std::vector<std::string> Since(const std::vector<std::string>& all, size_t from, bool queries = false) {
  std::vector<std::string> out;
  for (size_t i = from; i < all.size(); ++i) {
    if (all[i] == ":SYSTem:ERRor?") continue;
    if (!queries && !all[i].empty() && all[i].back() == '?') continue;
    out.push_back(all[i]);
  }
  return out;
}

// The lines with every run of queries from first through last (a full
// read-back) put as the one line marker; a run that stops short of last, or
// is broken by a command, stays as it was received.
inline std::vector<std::string> Folded(const std::vector<std::string>& lines, const std::string& first,
                                       const std::string& last, const std::string& marker) {
  auto query = [](const std::string& l) { return !l.empty() && l.back() == '?'; };
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == first) {
      size_t j = i;
      while (j < lines.size() && query(lines[j]) && lines[j] != last) ++j;
      if (j < lines.size() && lines[j] == last) {
        out.push_back(marker);
        i = j;
        continue;
      }
    }
    out.push_back(lines[i]);
  }
  return out;
}

}  // namespace paneltest
