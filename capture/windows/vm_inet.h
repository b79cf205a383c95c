// Module VidmInet: the about box's links, opened in the system's browser or mail program.
#pragma once

#include <QString>

class QWidget;

// Opens `Url` in the browser; the result is whether the system took it.
bool OpenUrl(QWidget *Window, const QString &Url);
// Starts a message to `Address` ("mailto:" + Address) in the mail program.
bool SendMail(QWidget *Window, const QString &Address);
