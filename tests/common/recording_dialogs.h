// A dialog backend for tests: records every message box and modal show, answers each
// modal form with a script of the test (by objectName), and never blocks.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "vm_dialogs.h"
#include "vm_form.h"

class RecordingDialogs : public plat::DialogBackend {
 public:
  struct Shown {
    QString text, caption;
  };
  struct FolderAsk {
    QString title, start;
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

  // The colour and folder dialogs record what they were asked and give the scripted answer
  // (nothing: cancelled).
  std::optional<QColor> ChooseColor(QWidget *, const QColor &initial) override {
    colorAsked.push_back(initial);
    return colorAnswer;
  }
  std::optional<QString> ChooseFolder(QWidget *, const QString &title, const QString &start) override {
    folderAsked.push_back({title, start});
    return folderAnswer;
  }

  std::vector<QString> texts() const {
    std::vector<QString> t;
    for (const Shown &m : messages) t.push_back(m.text);
    return t;
  }

  std::vector<Shown> messages;
  std::vector<QString> modalForms;
  std::map<QString, Script> scripts;
  std::vector<QColor> colorAsked;
  std::optional<QColor> colorAnswer;
  std::vector<FolderAsk> folderAsked;
  std::optional<QString> folderAnswer;

 private:
  plat::DialogBackend *previous_;
};
