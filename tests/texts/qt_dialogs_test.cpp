// Qt's own dialogs, as the windows open them through the dialog service, speak Russian: the
// standard button of a message box, the colour dialog and the folder browser. A host that
// translated Qt's texts itself keeps its translation. The windows' own controls use Qt's texts too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <functional>

#include "main_window_env.h"
#include "test_files.h"
#include "vm_dialogs.h"
#include "vm_qt_texts.h"

namespace {

// Runs `look` on the modal dialog of type D that `open` shows, then lets `close` end it.
template <class D>
void WhileShown(const std::function<void()> &open, const std::function<void(D &)> &look,
                const std::function<void(D &)> &close) {
  bool seen = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll.stop();
    seen = true;
    look(*dialog);
    close(*dialog);
  });
  poll.start();
  open();
  EXPECT_TRUE(seen);
}

// Button texts of a dialog's button boxes, without their shortcut marks.
QStringList ButtonTexts(QWidget &dialog) {
  QStringList texts;
  for (const QDialogButtonBox *box : dialog.findChildren<QDialogButtonBox *>())
    for (const QAbstractButton *b : box->buttons()) texts << QString(b->text()).remove('&');
  return texts;
}

void ChooseColor() { EXPECT_FALSE(plat::ChooseColor(nullptr, Qt::red)); }
void Reject(QDialog &dialog) { dialog.reject(); }

class QtDialogs : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = plat::SetDialogBackend(nullptr); }  // the real windows
  void TearDown() override { plat::SetDialogBackend(previous_); }
  plat::DialogBackend *previous_ = nullptr;
};

// Qt's Russian has "OK" for OK; its "Cancel" shows that the translation is in place.
TEST_F(QtDialogs, AMessageBoxHasQtsRussianTexts) {
  WhileShown<QMessageBox>(
      [] { plat::MessageBox(nullptr, "Видеосигнал не поддерживается !", "Vidmora"); },
      [](QMessageBox &box) {
        EXPECT_EQ(box.text(), "Видеосигнал не поддерживается !");
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Отмена");
      },
      [](QMessageBox &box) { box.button(QMessageBox::Ok)->click(); });
}

TEST_F(QtDialogs, TheColourDialogSpeaksRussian) {
  WhileShown<QColorDialog>(
      ChooseColor,
      [](QColorDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Выбор цвета");
        EXPECT_EQ(ButtonTexts(dialog), QStringList({"OK", "Отмена"}));
      },
      Reject);
}

TEST_F(QtDialogs, TheFolderBrowserSpeaksRussian) {
  const TempDir dir;
  WhileShown<QFileDialog>(
      [&] {
        const auto chosen = plat::ChooseFolder(nullptr, "Выбор папки для сохранения видеозаписи",
                                               QString::fromStdString(dir.path()));
        EXPECT_FALSE(chosen);
      },
      [](QFileDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Выбор папки для сохранения видеозаписи");
        const QStringList texts = ButtonTexts(dialog);
        EXPECT_TRUE(texts.contains("Выбрать")) << texts.join(", ").toStdString();
        EXPECT_TRUE(texts.contains("Отмена")) << texts.join(", ").toStdString();
      },
      Reject);
}

// The edit menus of the windows' fields are Qt's too: they speak Russian from the moment the
// library's windows exist, before any dialog has opened.
TEST_F(QtDialogs, TheWindowsControlsSpeakRussianFromTheStart) {
  ASSERT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), "&Undo");
  const TempDir dir;
  StartWithSimulatedDevice(dir);
  EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Undo"), "&Undo");
  FreeMainWindow();
}

// A host's own translation of Qt's texts, German here.
class HostTranslation : public QTranslator {
 public:
  QString translate(const char *context, const char *source, const char *, int) const override {
    const QByteArray key = QByteArray(context) + '/' + source;
    if (key == "QPlatformTheme/Cancel") return "Abbrechen";
    if (key == "QColorDialog/Select Color") return "Farbe auswählen";
    return QString();
  }
  bool isEmpty() const override { return false; }
};

TEST_F(QtDialogs, AHostsOwnTranslationOfQtsTextsIsKept) {
  HostTranslation host;
  ASSERT_TRUE(QCoreApplication::installTranslator(&host));
  EXPECT_TRUE(plat::QtTextsTranslated());
  WhileShown<QColorDialog>(
      ChooseColor,
      [](QColorDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Farbe auswählen");
        EXPECT_TRUE(ButtonTexts(dialog).contains("Abbrechen"));
      },
      Reject);
  QCoreApplication::removeTranslator(&host);
}

}  // namespace
