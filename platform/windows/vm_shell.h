// Opening a document or address with the system's own program (web pages in the browser,
// "mailto:" addresses in the mail program). Tests replace the opener so nothing starts.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace plat {

using ShellOpener = std::function<bool(QWidget *owner, const QString &target)>;

// Opens `target` ("open" verb); true when the system took it.
bool ShellOpen(QWidget *owner, const QString &target);
// Installs `opener` in place of the system's (an empty one restores it).
void SetShellOpener(ShellOpener opener);

}  // namespace plat
