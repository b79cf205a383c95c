// Keys typed as the keyboard types them: a press and a release sent to the control that has
// the focus in a shown window (the window itself when none has), so that key preview, the
// control and the window's own handling all see them in their usual order.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// The text a key press carries, as the X keyboard gives it: with Ctrl a letter is a control
// character.
inline QString KeyText(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier && key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar(key - 64));
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\r";
    case Qt::Key_Escape: return QString(QChar(27));
    case Qt::Key_Space: return " ";
    default: return key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key)).toLower() : QString();
  }
}

// The control of `window` that has the focus, or the window itself; nothing when the window
// is not shown. The offscreen platform activates a window only at its first show, so one
// shown again is made active here, as a window manager would make it.
inline QWidget *FocusedIn(QWidget &window) {
  if (!window.isVisible()) return nullptr;
  if (QApplication::activeWindow() != &window) QApplication::setActiveWindow(&window);
  QWidget *focused = QApplication::focusWidget();
  return focused && focused->window() == &window ? focused : &window;
}

// `autoRepeat`: a repeat that the keyboard sends while the key is held.
inline void TypeKey(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    bool autoRepeat = false) {
  QWidget *target = FocusedIn(window);
  if (!target) {
    ADD_FAILURE() << "a key for " << window.objectName().toStdString() << ", which is not shown";
    return;
  }
  const QString text = KeyText(key, modifiers);
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
  QApplication::sendEvent(target, &press);
  // The press may have closed the window or moved the focus: the release goes where the
  // keyboard's would, to the control focused now.
  QWidget *now = QApplication::focusWidget();
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
  QApplication::sendEvent(now ? now : target, &release);
}
