// The dialog service and its default backend over QMessageBox and the form's modal loop. Qt's
// own dialogs get Qt's Russian texts before the first of them is made, whatever program
// loaded the library, and a held Enter or Escape acts in none of them (they are made here, so
// that the held keys are watched in them and in no dialog of the host's).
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

// Runs `dialog`, made once Qt's texts are Russian: whether it was accepted.
bool Run(QDialog &dialog) {
  WatchHeldKeysIn(&dialog);
  return dialog.exec() == QDialog::Accepted;
}

class WindowDialogs : public DialogBackend {
 public:
  void MessageBox(QWidget *owner, const QString &text, const QString &caption) override {
    UseRussianQtTexts();
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    Run(box);
  }
  int RunModal(Form &form) override { return form.ExecModal(); }
  std::optional<QColor> ChooseColor(QWidget *owner, const QColor &initial) override {
    UseRussianQtTexts();
    QColorDialog dialog(initial, owner);
    if (!Run(dialog) || !dialog.selectedColor().isValid()) return std::nullopt;
    return dialog.selectedColor();
  }
  std::optional<QString> ChooseFolder(QWidget *owner, const QString &title, const QString &start) override {
    UseRussianQtTexts();
    QFileDialog dialog(owner, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QString chosen = Run(dialog) ? dialog.selectedFiles().value(0) : QString();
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
