// The one service through which message boxes and modal dialogs are shown. Tests install
// a backend of their own that records what is shown and answers without blocking.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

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
  // The colour dialog preset to `initial`: the chosen colour, or nothing when cancelled.
  virtual std::optional<QColor> ChooseColor(QWidget *owner, const QColor &initial) = 0;
  // The folder browser titled `title`, starting at `start` (empty: nowhere in particular):
  // the chosen folder, or nothing when cancelled.
  virtual std::optional<QString> ChooseFolder(QWidget *owner, const QString &title, const QString &start) = 0;
};

// The backend in use: the installed one, else the one that shows real windows.
DialogBackend &Dialogs();
// Installs `backend` (nullptr: back to the real windows) and returns the one it replaces.
DialogBackend *SetDialogBackend(DialogBackend *backend);

void MessageBox(QWidget *owner, const QString &text, const QString &caption);
std::optional<QColor> ChooseColor(QWidget *owner, const QColor &initial);
std::optional<QString> ChooseFolder(QWidget *owner, const QString &title, const QString &start);
// A message box captioned with the application's name.
void ShowMessage(const QString &text);

}  // namespace plat
