// The dialog keys of forms: Enter presses the focused or the default push button, Escape the
// cancel button or closes the form, a held one acting once; the default frame moves to a push
// button with the focus.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "vm_form.h"

namespace plat {

void Form::SetDialogButtons(QPushButton *defaultButton, QAbstractButton *cancelButton) {
  defaultButton_ = defaultButton;
  cancelButton_ = cancelButton;
  if (!dialogKeys_ && qApp) {
    connect(qApp, &QApplication::focusChanged, &focusWatch_,
            [this](QWidget *, QWidget *now) { ShowDefaultButton(now); });
    qApp->installEventFilter(this);  // held keys, before a focused button takes them
  }
  dialogKeys_ = true;
  ShowDefaultButton(focusWidget() ? focusWidget() : this);
}

// As on a desktop dialog, the button that Enter would press is the one drawn as the default.
void Form::ShowDefaultButton(QWidget *focused) {
  if (!focused || focused->window() != this) return;  // the focus went to another window
  auto *focusedButton = qobject_cast<QPushButton *>(focused);
  QPushButton *shown = focusedButton ? focusedButton : defaultButton_.data();
  for (QPushButton *b : findChildren<QPushButton *>())
    if (b->window() == this) b->setDefault(b == shown);
}

namespace {
// The last key released in the program, with the window system's time of the release.
struct {
  int key = 0;
  quint64 timestamp = 0;
} lastRelease;

bool DialogKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }
}  // namespace

void Form::NoteKeyRelease(const QKeyEvent *e) { lastRelease = {e->key(), e->timestamp()}; }

// The keyboard repeats a held key as a release and a press of the same moment. Qt marks the
// pair as a repeat only when it finds both waiting at once; a busy program may read the
// press later, and it then comes as a new one.
bool Form::HeldDialogKey(const QKeyEvent *e) const {
  if (!dialogKeys_ || !DialogKey(e->key())) return false;
  return e->isAutoRepeat() || (e->timestamp() != 0 && lastRelease.key == e->key() && lastRelease.timestamp == e->timestamp());
}

bool Form::PressDialogButton(const QKeyEvent *e) {
  if (!dialogKeys_ || Muted() || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  QAbstractButton *button = nullptr;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    button = focused ? focused : defaultButton_.data();
  } else if (e->key() == Qt::Key_Escape) {
    if (!cancelButton_) {
      Close();
      return true;
    }
    button = cancelButton_;
  }
  if (!button || !button->isEnabled() || !button->isVisibleTo(this)) return false;
  button->click();
  return true;
}

}  // namespace plat
