// The one service through which message boxes and modal dialogs are shown. Tests install
// a backend of their own that records what is shown and answers without blocking.
#pragma once

#include <QString>

class QWidget;

namespace plat {

class Form;

class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  // A message box with `text`, `caption` and an OK button; returns once it is dismissed.
  virtual void MessageBox(QWidget *owner, const QString &text, const QString &caption) = 0;
  // Shows `form` modally and returns its modal result.
  virtual int RunModal(Form &form) = 0;
};

// The backend in use: the installed one, else the one that shows real windows.
DialogBackend &Dialogs();
// Installs `backend` (nullptr: back to the real windows) and returns the one it replaces.
DialogBackend *SetDialogBackend(DialogBackend *backend);

void MessageBox(QWidget *owner, const QString &text, const QString &caption);
// A message box captioned with the application's name.
void ShowMessage(const QString &text);

}  // namespace plat
