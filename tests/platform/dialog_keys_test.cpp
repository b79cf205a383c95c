// The dialog keys of forms, typed into the focused control of a shown form: Enter and
// Escape press the default, focused or cancel button only when neither OnKeyDown (with and
// without key preview) nor the control took them; without a cancel button Escape closes
// the form; a held key acts once, also in a message box that follows, and each real press
// acts, however it follows the one before; the host's own dialog gets every key; the default
// frame follows the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "recording_dialogs.h"
#include "typed_keys.h"
#include "vm_dialogs.h"
#include "vm_form.h"
#include "vm_held_keys.h"
#include "vm_x11_keyboard.h"

// Xlib's and XCB's macros clash with Qt's names: their headers come last.
#include <xcb/xcb.h>

using namespace plat;

namespace {

// An edit that takes Enter itself, as the library's folder and number edits do.
class EnterEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  int entered = 0;

 protected:
  void keyPressEvent(QKeyEvent *e) override {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return QLineEdit::keyPressEvent(e);
    ++entered;
    e->accept();
  }
};

// A dialog with a plain edit, an edit that takes Enter, and three push buttons: the default
// "Ok", the cancel "Cancel" and another, "Other". Each press is recorded by button name.
struct DialogForm : Form {
  QLineEdit *edit = new QLineEdit(this);
  EnterEdit *enterEdit = new EnterEdit(this);
  QPushButton *ok = new QPushButton("OK", this), *cancel = new QPushButton("Cancel", this),
              *other = new QPushButton("Other", this);
  std::string pressed;
  std::vector<int> keysSeen;
  int consumeKey = 0;  // OnKeyDown consumes this virtual key

  DialogForm() {
    setObjectName("DialogForm");
    edit->setObjectName("Edit");
    enterEdit->setObjectName("EnterEdit");
    enterEdit->move(0, 30);
    int x = 0;
    for (QPushButton *b : {ok, cancel, other}) {
      b->setObjectName(b->text());
      b->setGeometry(x, 60, 60, 25);
      x += 70;
      connect(b, &QPushButton::clicked, this, [this, b] { pressed += b->objectName().toStdString() + ";"; });
    }
    OnKeyDown = [this](Form *, int &key, ShiftState) {
      keysSeen.push_back(key);
      if (key == consumeKey) key = 0;
    };
    SetDialogButtons(ok, cancel);
  }

  enum class Control { Edit, EnterEdit, Ok, Cancel, Other };
  QWidget *ControlOf(Control c) const {
    QWidget *const controls[] = {edit, enterEdit, ok, cancel, other};
    return controls[static_cast<int>(c)];
  }

  // Shown, active, with the focus on `control`.
  void ShowWithFocusOn(QWidget *control) {
    show();
    ASSERT_TRUE(FocusedIn(*this));
    control->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), control);
  }
};

TEST(DialogKeys, EnterAndEscapeReachTheirButtonsOnlyWhenNothingElseTookThem) {
  using Control = DialogForm::Control;
  const struct {
    const char *what;
    Control focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool keyPreview;
    int consumeKey;
    const char *pressed;
  } rows[] = {
      {"Enter in an edit: the default button", Control::Edit, Qt::Key_Return, {}, false, 0, "OK;"},
      {"keypad Enter", Control::Edit, Qt::Key_Enter, Qt::KeypadModifier, false, 0, "OK;"},
      {"Escape in an edit: the cancel button", Control::Edit, Qt::Key_Escape, {}, false, 0, "Cancel;"},
      {"Enter on another push button: that one", Control::Other, Qt::Key_Return, {}, false, 0, "Other;"},
      {"Enter on the cancel button: cancel", Control::Cancel, Qt::Key_Return, {}, true, 0, "Cancel;"},
      {"Escape on the default button: cancel", Control::Ok, Qt::Key_Escape, {}, false, 0, "Cancel;"},
      {"an edit that takes Enter keeps it", Control::EnterEdit, Qt::Key_Return, {}, true, 0, ""},
      {"Ctrl+Enter is no dialog key", Control::Edit, Qt::Key_Return, Qt::ControlModifier, false, 0, ""},
      {"Shift+Escape is no dialog key", Control::Edit, Qt::Key_Escape, Qt::ShiftModifier, false, 0, ""},
      {"OnKeyDown consumed Enter, with key preview", Control::Edit, Qt::Key_Return, {}, true, 13, ""},
      {"OnKeyDown consumed Escape, without key preview", Control::Edit, Qt::Key_Escape, {}, false, 27, ""},
      {"OnKeyDown consumed Enter on a button, with key preview", Control::Other, Qt::Key_Return, {}, true, 13, ""},
      {"OnKeyDown saw Enter and left it", Control::Edit, Qt::Key_Return, {}, true, 27, "OK;"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    auto f = std::make_unique<DialogForm>();
    f->SetKeyPreview(r.keyPreview);
    f->consumeKey = r.consumeKey;
    f->ShowWithFocusOn(f->ControlOf(r.focus));
    TypeKey(*f, r.key, r.modifiers);
    EXPECT_EQ(f->pressed, r.pressed);
    EXPECT_TRUE(f->isVisible()) << "buttons that close nothing leave the form open";
    // Without key preview OnKeyDown sees only what the control left.
    EXPECT_LE(f->keysSeen.size(), 1u) << "OnKeyDown sees a key at most once";
    if (r.keyPreview) {
      EXPECT_EQ(f->keysSeen.size(), 1u);
    }
    EXPECT_EQ(f->enterEdit->entered, r.focus == Control::EnterEdit ? 1 : 0);
  }
}

// The X key code of `key` on a PC keyboard.
uint8_t XKeyCode(Qt::Key key) { return key == Qt::Key_Escape ? 9 : 36; }

// A press or a release of `key` at `at` (the window system's time, ms) to the focused control of
// `window`; `autoRepeat`: marked as the keyboard's repeat.
void SendKey(QWidget &window, QEvent::Type type, Qt::Key key, quint64 at, bool autoRepeat = false) {
  QWidget *target = FocusedIn(window);
  if (!target) {
    ADD_FAILURE() << "a key for a window that is not shown";
    return;
  }
  QKeyEvent e(type, key, {}, XKeyCode(key), 0, 0, KeyText(key, {}), autoRepeat);
  e.setTimestamp(at);
  QApplication::sendEvent(target, &e);
}

// How the keyboard's repeats of a held key reach the program: as a release and a press that
// Qt marks as a repeat, on any window system or on X; or on X unmarked, as Qt gives a pair of
// one moment that it read apart (a busy program), where the keyboard repeats a key no sooner
// than 660 ms after it went down.
struct Reports {
  const char *what;
  KeyRepeats keyboard;
  bool marked;
};
const Reports kReports[] = {
    {"marked by Qt", {}, true},
    {"marked by Qt, on X", {true, 660}, true},
    {"on X, unmarked", {true, 660}, false},
};

// The keyboard as `reports` has it for as long as it lives.
struct KeyboardAs {
  explicit KeyboardAs(const Reports &reports) { SetKeyRepeatsForTest(reports.keyboard); }
  ~KeyboardAs() { SetKeyRepeatsForTest(std::nullopt); }
};

// The repeats of `key`, held down since `at`, into `window`; the key stays down.
void Repeat(QWidget &window, Qt::Key key, quint64 at, const Reports &reports) {
  for (quint64 t = at + 660; t <= at + 780; t += 40) {
    SendKey(window, QEvent::KeyRelease, key, t, reports.marked);
    SendKey(window, QEvent::KeyPress, key, t, reports.marked);
  }
}

// A held Enter or Escape acts once, where it was pressed: its repeats press nothing, also
// where a focused button takes Enter itself, with key preview and without, and they reach
// no control (an edit that takes Enter sees none). Let go and pressed again, it acts again.
TEST(DialogKeys, AHeldDialogKeyActsOnce) {
  using Control = DialogForm::Control;
  const struct {
    Control focus;
    Qt::Key key;
    const char *pressed;  // by one press
    int entered;          // by one press
  } rows[] = {
      {Control::Edit, Qt::Key_Return, "OK;", 0},      {Control::Edit, Qt::Key_Escape, "Cancel;", 0},
      {Control::Ok, Qt::Key_Return, "OK;", 0},        {Control::Ok, Qt::Key_Escape, "Cancel;", 0},
      {Control::Other, Qt::Key_Return, "Other;", 0},  {Control::Other, Qt::Key_Escape, "Cancel;", 0},
      {Control::EnterEdit, Qt::Key_Return, "", 1},    {Control::EnterEdit, Qt::Key_Escape, "Cancel;", 0},
  };
  for (const auto &r : rows)
    for (bool keyPreview : {false, true})
      for (const Reports &reports : kReports) {
        SCOPED_TRACE(::testing::Message() << "control " << int(r.focus) << ", key " << r.key << ", preview "
                                          << keyPreview << ", repeats " << reports.what);
        const KeyboardAs keyboard(reports);
        auto f = std::make_unique<DialogForm>();
        f->SetKeyPreview(keyPreview);
        f->ShowWithFocusOn(f->ControlOf(r.focus));
        SendKey(*f, QEvent::KeyPress, r.key, 1000);
        Repeat(*f, r.key, 1000, reports);
        SendKey(*f, QEvent::KeyRelease, r.key, 2000);
        EXPECT_EQ(f->pressed, r.pressed) << "held";
        EXPECT_EQ(f->enterEdit->entered, r.entered) << "held";
        SendKey(*f, QEvent::KeyPress, r.key, 2025);
        SendKey(*f, QEvent::KeyRelease, r.key, 2035);
        EXPECT_EQ(f->pressed, std::string(r.pressed) + r.pressed) << "pressed again";
        EXPECT_EQ(f->enterEdit->entered, 2 * r.entered) << "pressed again";
      }
}

// Each press acts, however it follows the one before: pressed twice at once (the first
// release and the second press of one moment, as automated input gives them, which Qt may
// mark as a repeat), or pressed again after a release that never came (dropped for a window
// that a modal dialog blocks, or sent to a window that has gone).
TEST(DialogKeys, EachPressOfADialogKeyActs) {
  const struct {
    const char *what;
    bool released;        // the first press's release reached the form
    quint64 secondAt;     // the second press, after the first at 1000
    bool secondMarked;    // Qt marked the second press as a repeat
  } rows[] = {
      {"twice at once", true, 1001, false},
      {"twice at once, marked", true, 1001, true},
      {"after a release that never came", false, 1300, false},
      {"after a release that never came, past the repeat delay", false, 2500, false},
  };
  for (const auto &r : rows)
    for (const Reports &reports : kReports)
      for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(::testing::Message() << r.what << ", repeats " << reports.what << ", key " << key);
        if (r.secondMarked && !reports.keyboard.pairsOfOneMoment) continue;  // only X marks a quick pair
        const KeyboardAs keyboard(reports);
        DialogForm f;
        f.ShowWithFocusOn(f.edit);
        SendKey(f, QEvent::KeyPress, key, 1000);
        if (r.released) SendKey(f, QEvent::KeyRelease, key, r.secondAt, r.secondMarked);
        SendKey(f, QEvent::KeyPress, key, r.secondAt, r.secondMarked);
        SendKey(f, QEvent::KeyRelease, key, r.secondAt + 1);
        const std::string once = key == Qt::Key_Return ? "OK;" : "Cancel;";
        EXPECT_EQ(f.pressed, once + once);
      }
}

// A held key goes on into no message box: Enter or Escape pressed in a form presses a button
// that shows a message, and the key's repeats leave the message box open; let go and pressed
// again, the key closes it.
TEST(DialogKeys, AHeldDialogKeyActsInNoMessageBoxThatFollows) {
  const struct {
    Qt::Key key;
    QPushButton *DialogForm::*button;
  } rows[] = {{Qt::Key_Return, &DialogForm::ok}, {Qt::Key_Escape, &DialogForm::cancel}};
  for (const auto &r : rows)
    for (const Reports &reports : kReports) {
      SCOPED_TRACE(::testing::Message() << "key " << r.key << ", repeats " << reports.what);
      const KeyboardAs keyboard(reports);
      DialogForm f;
      f.ShowWithFocusOn(f.edit);
      int boxes = 0;
      bool stayedOpen = false, closedByTheKey = false;
      QObject::connect(f.*r.button, &QPushButton::clicked, &f, [&] {
        ++boxes;
        QTimer::singleShot(0, &f, [&] {
          auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
          ASSERT_NE(box, nullptr) << "no message box shown";
          Repeat(*box, r.key, 1000, reports);
          stayedOpen = box->isVisible();
          SendKey(*box, QEvent::KeyRelease, r.key, 2000);
          SendKey(*box, QEvent::KeyPress, r.key, 2025);
          closedByTheKey = !box->isVisible();
          if (!closedByTheKey) box->done(0);
          SendKey(f, QEvent::KeyRelease, r.key, 2035);
        });
        ShowMessage("message");
      });
      SendKey(f, QEvent::KeyPress, r.key, 1000);
      EXPECT_EQ(boxes, 1);
      EXPECT_TRUE(stayedOpen) << "the held key's repeats closed the message box";
      EXPECT_TRUE(closedByTheKey);
    }
}

// The focus of `window` as the X server reports it to the program: its focus-in event and, with
// `keymap`, the keymap event that follows it, with `down` the only key down.
void FocusOnX(QWidget &window, bool keymap, std::optional<Qt::Key> down = std::nullopt) {
  xcb_focus_in_event_t focus{};
  focus.response_type = XCB_FOCUS_IN;
  focus.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
  focus.event = static_cast<xcb_window_t>(window.winId());
  x11::SeeEventForTest(&focus);
  if (!keymap) return;
  xcb_keymap_notify_event_t keys{};
  keys.response_type = XCB_KEYMAP_NOTIFY;
  if (down) keys.keys[XKeyCode(*down) / 8 - 1] |= uint8_t(1u << (XKeyCode(*down) % 8));
  x11::SeeEventForTest(&keys);
}

// A key held down in the host's window as a dialog of the library's opens: its repeats press
// nothing in the dialog. The keys down at an earlier focus of another of the library's windows
// (the key up then) say nothing of the dialog's focus, whose keys the server may not report
// (the dialog asked for them only once mapped, and the window manager was quicker). Let go
// and pressed again, the key acts in the dialog.
TEST(DialogKeys, AKeyHeldAsADialogOpensActsInItOnlyWhenPressedAgain) {
  const struct {
    const char *what;
    bool keymap;  // the server reported the keys down at the dialog's focus
  } rows[] = {{"the dialog's focus without its keys", false}, {"the held key down at the dialog's focus", true}};
  quint64 at = 100000;  // past the times of the cases before
  for (const auto &r : rows)
    for (const Reports &reports : kReports)
      for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        if (!reports.keyboard.pairsOfOneMoment) continue;  // only X reports the keys at a focus
        SCOPED_TRACE(::testing::Message() << r.what << ", repeats " << reports.what << ", key " << key);
        const KeyboardAs keyboard(reports);
        at += 10000;
        {
          DialogForm before;  // focused with no key down, then closed
          before.ShowWithFocusOn(before.edit);
          FocusOnX(before, true);
        }
        QDialog host;
        host.show();
        ASSERT_NE(FocusedIn(host), nullptr);
        SendKey(host, QEvent::KeyPress, key, at);
        DialogForm dialog;
        dialog.ShowWithFocusOn(dialog.edit);
        FocusOnX(dialog, r.keymap, key);
        Repeat(dialog, key, at, reports);
        EXPECT_EQ(dialog.pressed, "") << "the held key's repeats pressed a button";
        SendKey(dialog, QEvent::KeyRelease, key, at + 1000);
        SendKey(dialog, QEvent::KeyPress, key, at + 1025);
        SendKey(dialog, QEvent::KeyRelease, key, at + 1035);
        EXPECT_EQ(dialog.pressed, key == Qt::Key_Return ? "OK;" : "Cancel;") << "pressed again";
      }
}

// A key let go in another program leaves Qt's repeat mark on the key's next press in the
// library's window; the keys down at that window's focus say the key went up, so the press acts.
TEST(DialogKeys, APressMarkedAfterAReleaseElsewhereActsWhenTheFocusSaysTheKeyWentUp) {
  const KeyboardAs keyboard(kReports[1]);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    DialogForm f;
    f.ShowWithFocusOn(f.edit);
    FocusOnX(f, true);
    SendKey(f, QEvent::KeyPress, key, 200000, true);
    SendKey(f, QEvent::KeyRelease, key, 200010);
    EXPECT_EQ(f.pressed, key == Qt::Key_Return ? "OK;" : "Cancel;");
  }
}

// The host's own windows get every key as Qt gives it while the library's windows are there:
// each repeat of a held Enter reaches a text box in a dialog of the host's.
TEST(DialogKeys, TheHostsOwnDialogGetsEveryRepeat) {
  DialogForm library;
  library.ShowWithFocusOn(library.edit);
  QMessageBox libraryBox;  // and a message box of the library's dialogs
  WatchHeldKeysIn(&libraryBox);
  QDialog host;
  auto *text = new QPlainTextEdit(&host);
  for (const Reports &reports : kReports) {
    SCOPED_TRACE(reports.what);
    const KeyboardAs keyboard(reports);
    text->clear();
    host.show();
    text->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(FocusedIn(host), text);
    SendKey(host, QEvent::KeyPress, Qt::Key_Return, 1000);
    Repeat(host, Qt::Key_Return, 1000, reports);  // four repeats
    SendKey(host, QEvent::KeyRelease, Qt::Key_Return, 2000);
    EXPECT_EQ(text->blockCount(), 6) << "five new lines";
  }
  EXPECT_EQ(library.pressed, "") << "no key went to the library's form";
}

TEST(DialogKeys, AButtonThatCannotBePressedTakesNoKey) {
  DialogForm f;
  f.ShowWithFocusOn(f.edit);
  f.ok->setEnabled(false);
  f.cancel->hide();
  TypeKey(f, Qt::Key_Return);
  TypeKey(f, Qt::Key_Escape);
  EXPECT_EQ(f.pressed, "");
  EXPECT_TRUE(f.isVisible()) << "a form with a cancel button is not closed by Escape";
}

TEST(DialogKeys, WithoutACancelButtonEscapeClosesTheFormAsItsCloseBoxDoes) {
  RecordingDialogs dialogs;
  DialogForm f;
  f.SetDialogButtons(f.ok, nullptr);
  QObject::connect(f.ok, &QPushButton::clicked, &f, [&f] { f.SetModalResult(mrOk); });
  const struct {
    const char *what;
    Qt::Key key;
    int result;
  } rows[] = {{"Enter", Qt::Key_Return, mrOk}, {"Escape", Qt::Key_Escape, mrCancel}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    dialogs.scripts["DialogForm"] = [&](Form &) { TypeKey(f, r.key); };
    EXPECT_EQ(f.ShowModal(), r.result);
    EXPECT_FALSE(f.isVisible());
  }
  EXPECT_EQ(f.pressed, "OK;") << "Escape pressed no button";

  int closes = 0;
  f.OnClose = [&](Form *, CloseAction &action) {
    ++closes;
    action = CloseAction::None;
  };
  f.ShowWithFocusOn(f.edit);
  TypeKey(f, Qt::Key_Escape);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(f.isVisible()) << "OnClose refused";
}

TEST(DialogKeys, TheDefaultFrameIsOnTheButtonThatEnterPresses) {
  DialogForm f;
  EXPECT_TRUE(f.ok->isDefault()) << "before the form is shown";
  f.ShowWithFocusOn(f.other);
  EXPECT_TRUE(f.other->isDefault());
  EXPECT_FALSE(f.ok->isDefault());
  f.edit->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(f.ok->isDefault());
  EXPECT_FALSE(f.other->isDefault());
  EXPECT_FALSE(f.cancel->isDefault());

  // The focus in another window leaves this one's frame where it was.
  DialogForm second;
  second.ShowWithFocusOn(second.cancel);
  EXPECT_TRUE(f.ok->isDefault());
  EXPECT_TRUE(second.cancel->isDefault());

  // A form without a default button draws none, and Enter presses only a focused button.
  f.SetDialogButtons(nullptr, f.cancel);
  f.ShowWithFocusOn(f.edit);
  EXPECT_FALSE(f.ok->isDefault());
  TypeKey(f, Qt::Key_Return);
  EXPECT_EQ(f.pressed, "");
}

}  // namespace
