// The host's message boxes, through one replaceable service: tests install a handler that
// records the text and answers at once, so nothing blocks.
#pragma once

#include <QString>
#include <functional>

class QWidget;

using MessageBoxHandler = std::function<void(QWidget *owner, const QString &text, const QString &caption)>;

// A message box with `text`, `caption` and an OK button; returns once it is dismissed.
void ShowMessageBox(QWidget *owner, const QString &text, const QString &caption);
// Installs `handler` (empty: back to real message boxes) and returns the one it replaces.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
