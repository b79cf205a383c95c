// Qt's Russian translation, installed once into the application that runs the windows.
#include "vm_qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace plat {

namespace {

// A text of Qt's own that every translation of Qt's base module carries.
constexpr char kProbeContext[] = "QPlatformTheme", kProbeText[] = "Cancel";

// The translation this copy of the platform layer installed; the application owns it.
QPointer<QTranslator> installed;

}  // namespace

bool QtTextsTranslated() {
  return QCoreApplication::translate(kProbeContext, kProbeText) != QLatin1String(kProbeText);
}

bool UseRussianQtTexts() {
  QCoreApplication *app = QCoreApplication::instance();
  if (!app) return false;
  if (installed) return true;
  if (QtTextsTranslated()) return false;
  auto *russian = new QTranslator(app);
  if (!russian->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(russian)) {
    delete russian;
    return false;
  }
  installed = russian;
  return true;
}

}  // namespace plat
