// The about box: its texts with and without a version record, the authors line, the links
// handed to the system's opener, and closing it from the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <vector>

#include "about_form.h"
#include "recording_dialogs.h"
#include "test_paths.h"
#include "typed_keys.h"
#include "vm_shell.h"

namespace {

// Each test gets a fresh about box. Scripts stored in dialogs_ under a form name run against that
// form while Execute shows it modally, and dialogs_ records which forms were shown modally and
// which messages appeared.
class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { box_ = plat::CreateForm<TAboutBox>(nullptr); }
  // The shell opener is reset to an empty function after every test because a test's opener
  // captures its local vector by reference, and that opener must not outlive the test.
  void TearDown() override {
    plat::FreeForm(box_);
    plat::SetShellOpener({});
  }
  // Only a release is sent, with no press before it, at the label's centre, so the tests rely on
  // the link labels acting on the release alone.
  static void Click(QLabel *label) {
    const QPointF at(label->width() / 2.0, label->height() / 2.0);
    QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(label, &release);
  }

  RecordingDialogs dialogs_;
  TAboutBox *box_ = nullptr;
};

TEST_F(AboutBoxTest, VersionOfTheLibraryFile) {
  box_->SetVersionFrom(BinPath("Vidmora.so"));
  // The script runs while Execute has the box up; clicking OK must leave mrOk as the modal result
  // before the box closes.
  dialogs_.scripts["AboutBox"] = [](plat::Form &f) {
    f.findChild<QPushButton *>("OKButton")->click();
    EXPECT_EQ(f.ModalResult(), plat::mrOk);
  };
  box_->Execute();
  // The box was shown modally exactly once, under the name the scripts use.
  EXPECT_EQ(dialogs_.modalForms, std::vector<QString>{"AboutBox"});
  EXPECT_EQ(box_->Version->text(), "Версия 1.0.0.0");
  EXPECT_EQ(box_->ProductName->text(), "Библиотека Vidmora");
  // The label holds a line feed after "Автор:" where AuthorsText builds a carriage return, so the
  // box changes the line breaks when it fills the label.
  EXPECT_TRUE(box_->Authors->text().startsWith("Автор:\n")) << box_->Authors->text().toStdString();
  EXPECT_FALSE(box_->Copyright->text().isEmpty());
  for (QLabel *link : {box_->Web, box_->EMail1, box_->EMail2}) EXPECT_FALSE(link->text().isEmpty());
}

TEST_F(AboutBoxTest, WithoutAVersionRecordTheFallbackShows) {
  // A library with no version record and a file that does not exist lead to the same fallback.
  // VersionText stays empty until Execute fills in " 0.99", whose own leading blank gives two
  // blanks after "Версия".
  for (const char *file : {"fixdev_ok.so", "no-such-file.so"}) {
    box_->SetVersionFrom(BinPath(file));
    EXPECT_EQ(box_->VersionText, "") << file;
    box_->Execute();
    EXPECT_EQ(box_->Version->text(), "Версия  0.99") << file;
    EXPECT_EQ(box_->VersionText, " 0.99");
  }
}

// Empty second and third names are skipped, and the word "Автор:" turns into "Авторы:" as soon as
// one more name is present. Every name but the last is followed by a comma, and each name goes on
// its own carriage-return-separated line.
TEST(AuthorsText, OneAuthorOrSeveralOnTheirOwnLines) {
  EXPECT_EQ(AuthorsText("A", "", ""), "Автор:\rA");
  EXPECT_EQ(AuthorsText("A", "B", ""), "Авторы:\rA,\rB");
  EXPECT_EQ(AuthorsText("A", "", "C"), "Авторы:\rA,\rC");
  EXPECT_EQ(AuthorsText("A", "B", "C"), "Авторы:\rA,\rB,\rC");
}

TEST_F(AboutBoxTest, LinksOpenTheWebPageAndMailToTheSupportAddresses) {
  struct Opened {
    QWidget *owner;
    QString target;
  };
  std::vector<Opened> opened;
  // The opener records which widget asked and what target it was given, so the test can check both
  // the owner and the exact link text.
  plat::SetShellOpener([&](QWidget *owner, const QString &target) {
    opened.push_back({owner, target});
    return false;  // a link the shell cannot open changes nothing
  });
  box_->Execute();
  Click(box_->Web);
  Click(box_->EMail1);
  Click(box_->EMail2);
  // ASSERT rather than EXPECT, so that the indexing below stays within the vector.
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].target, box_->Web->text());
  EXPECT_TRUE(opened[0].target.startsWith("https://"));
  // The e-mail labels show bare addresses; "mailto:" is put in front only when they are handed to
  // the opener.
  EXPECT_EQ(opened[1].target, "mailto:" + box_->EMail1->text());
  EXPECT_EQ(opened[2].target, "mailto:" + box_->EMail2->text());
  for (const Opened &o : opened) EXPECT_EQ(o.owner, box_);
  // A link the opener reports as not opened still raises no message box.
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(AboutBoxTest, EnterIsOkAndEscapeClosesTheBox) {
  const struct {
    Qt::Key key;
    int result;
  } rows[] = {{Qt::Key_Return, plat::mrOk}, {Qt::Key_Enter, plat::mrOk}, {Qt::Key_Escape, plat::mrCancel}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.key);
    // The value starts at -1 so that a script that never ran cannot pass as either result.
    int result = -1;
    dialogs_.scripts["AboutBox"] = [&](plat::Form &f) {
      EXPECT_TRUE(f.findChild<QPushButton *>("OKButton")->isDefault());
      TypeKey(f, r.key, r.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      result = f.ModalResult();
    };
    box_->Execute();
    EXPECT_EQ(result, r.result);
    // After each row the box is hidden, so the next Execute in the loop starts from a closed box.
    EXPECT_FALSE(box_->isVisible());
  }
}

}  // namespace
