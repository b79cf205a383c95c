// The message box service and its default, a modal QMessageBox.
#include "message_box.h"

#include <QMessageBox>
#include <utility>

namespace {
MessageBoxHandler installed;
}

void ShowMessageBox(QWidget *owner, const QString &text, const QString &caption) {
  if (installed) return installed(owner, text, caption);
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
  box.exec();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) { return std::exchange(installed, std::move(handler)); }
