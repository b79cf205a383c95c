// Opening documents and addresses through the desktop's URL handlers.
#include "vm_shell.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

namespace plat {

namespace {
ShellOpener installedOpener;
}

bool ShellOpen(QWidget *owner, const QString &target) {
  if (installedOpener) return installedOpener(owner, target);
  return QDesktopServices::openUrl(QUrl(target));
}

void SetShellOpener(ShellOpener opener) { installedOpener = std::move(opener); }

}  // namespace plat
