// The dialog service and its default backend over QMessageBox and the form's modal loop. Qt's
// own dialogs get Qt's Russian texts before the first of them is made, whatever program
// loaded the library, and a held Enter or Escape acts in none of them.
#include "vm_dialogs.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "vm_form.h"
#include "vm_held_keys.h"
#include "vm_qt_texts.h"

namespace plat {

namespace {

void BeforeQtDialog() {
  UseRussianQtTexts();
  WatchHeldKeys();
}

class WindowDialogs : public DialogBackend {
 public:
  void MessageBox(QWidget *owner, const QString &text, const QString &caption) override {
    BeforeQtDialog();
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
  }
  int RunModal(Form &form) override { return form.ExecModal(); }
  std::optional<QColor> ChooseColor(QWidget *owner, const QColor &initial) override {
    BeforeQtDialog();
    const QColor chosen = QColorDialog::getColor(initial, owner);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
  }
  std::optional<QString> ChooseFolder(QWidget *owner, const QString &title, const QString &start) override {
    BeforeQtDialog();
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, start);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
  }
};

WindowDialogs windowDialogs;
DialogBackend *installed = nullptr;

}  // namespace

DialogBackend &Dialogs() { return installed ? *installed : windowDialogs; }

DialogBackend *SetDialogBackend(DialogBackend *backend) {
  DialogBackend *old = installed;
  installed = backend;
  return old;
}

void MessageBox(QWidget *owner, const QString &text, const QString &caption) {
  Dialogs().MessageBox(owner, text, caption);
}

std::optional<QColor> ChooseColor(QWidget *owner, const QColor &initial) {
  return Dialogs().ChooseColor(owner, initial);
}

std::optional<QString> ChooseFolder(QWidget *owner, const QString &title, const QString &start) {
  return Dialogs().ChooseFolder(owner, title, start);
}

void ShowMessage(const QString &text) {
  MessageBox(nullptr, text, QCoreApplication::applicationName());
}

}  // namespace plat
