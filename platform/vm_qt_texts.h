// Qt's own texts in Russian: the standard buttons of message boxes, the colour dialog and the
// folder browser read their captions from Qt's translations (Debian qt6-translations-l10n).
#pragma once

namespace plat {

// True when the application already shows Qt's own texts in some language other than Qt's
// English: a host that chose a translation of them has installed it.
bool QtTextsTranslated();

// Installs Qt's Russian translation into the application, once, unless QtTextsTranslated
// (a host's own choice is kept). Without an application or without the translation files it
// does nothing and Qt's dialogs keep their English texts. True when this call or an earlier
// one installed it.
bool UseRussianQtTexts();

}  // namespace plat
