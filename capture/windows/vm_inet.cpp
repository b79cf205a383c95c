// Web page and mail links through the system's "open" of an address.
#include "vm_inet.h"

#include "vm_shell.h"

bool OpenUrl(QWidget *Window, const QString &Url) { return plat::ShellOpen(Window, Url); }

bool SendMail(QWidget *Window, const QString &Address) { return plat::ShellOpen(Window, "mailto:" + Address); }
