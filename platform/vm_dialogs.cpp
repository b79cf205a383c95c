// The dialog service and its default backend over QMessageBox and the form's modal loop.
#include "vm_dialogs.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "vm_form.h"

namespace plat {

namespace {

// The backend Dialogs falls back to when none is installed; both calls block until the user closes
// the window.
class WindowDialogs : public DialogBackend {
 public:
  void MessageBox(QWidget *owner, const QString &text, const QString &caption) override {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
  }
  int RunModal(Form &form) override { return form.ExecModal(); }
};

WindowDialogs windowDialogs;
// Null means none is installed, so Dialogs returns windowDialogs; the pointer is only stored,
// never deleted.
DialogBackend *installed = nullptr;

}  // namespace

DialogBackend &Dialogs() { return installed ? *installed : windowDialogs; }

DialogBackend *SetDialogBackend(DialogBackend *backend) {
  // The replaced backend is handed back so that a test can install it again when it is done.
  DialogBackend *old = installed;
  installed = backend;
  return old;
}

void MessageBox(QWidget *owner, const QString &text, const QString &caption) {
  Dialogs().MessageBox(owner, text, caption);
}

void ShowMessage(const QString &text) {
  MessageBox(nullptr, text, QCoreApplication::applicationName());
}

}  // namespace plat
