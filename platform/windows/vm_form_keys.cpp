// The dialog keys of forms: Enter presses the focused or the default push button, Escape the
// cancel button or closes the form, a held one acting once; the default frame moves to a push
// button with the focus.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "vm_form.h"
#include "vm_held_keys.h"

namespace plat {

void Form::SetDialogButtons(QPushButton *defaultButton, QAbstractButton *cancelButton) {
  defaultButton_ = defaultButton;
  cancelButton_ = cancelButton;
  WatchHeldKeysIn(this);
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
