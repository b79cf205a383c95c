// A dialog backend for tests: records every message box and modal show, answers each
// modal form with a script of the test (by objectName), and never blocks.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "vm_dialogs.h"
#include "vm_form.h"

class RecordingDialogs : public plat::DialogBackend {
 public:
  struct Shown {
    QString text, caption;
  };
  using Script = std::function<void(plat::Form &)>;

  RecordingDialogs() : previous_(plat::SetDialogBackend(this)) {}
  ~RecordingDialogs() override { plat::SetDialogBackend(previous_); }

  void MessageBox(QWidget *, const QString &text, const QString &caption) override {
    messages.push_back({text, caption});
  }

  // The form is really shown modally; its script runs inside the modal loop, and a show
  // that the script leaves open ends as cancelled.
  int RunModal(plat::Form &form) override {
    modalForms.push_back(form.objectName());
    auto it = scripts.find(form.objectName());
    Script script = it == scripts.end() ? Script() : it->second;
    return form.ExecModal([script](plat::Form &f) {
      if (script) script(f);
      if (f.InModalShow() && f.ModalResult() == plat::mrNone) f.SetModalResult(plat::mrCancel);
    });
  }

  std::vector<QString> texts() const {
    std::vector<QString> t;
    for (const Shown &m : messages) t.push_back(m.text);
    return t;
  }

  std::vector<Shown> messages;
  std::vector<QString> modalForms;
  std::map<QString, Script> scripts;

 private:
  plat::DialogBackend *previous_;
};
