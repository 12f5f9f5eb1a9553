#pragma once
// Driving real widgets as a user would: key presses that type text, mouse
// buttons going down and up on a widget.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <string>

// Types the text into the widget with the focus it would have (key presses
// carrying the characters).
inline void Type(QWidget* w, const std::string& text) {
  for (char ch : text) {
    const QString t(QChar::fromLatin1(ch));
    const int key = (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : static_cast<unsigned char>(ch);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
    QApplication::sendEvent(w, &release);
  }
}

// A mouse button pressed and released in the middle of the widget.
inline void MouseClick(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  const QPointF global = w->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, mods);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, mods);
  QApplication::sendEvent(w, &release);
}
