// The host's own widgets beside the capture library, on a real display: the library loaded and
// its device open in the test's own process, which is the host, and keys held down through the
// X server (xdotool) in a dialog of the host's. The host gets its keys as without the library:
// the server reports each repeat with its release, Qt marks repeats, a text box gets a new line
// for every Enter the server sent, and a shortcut without auto-repeat acts for fewer presses
// than the server sent. Counts are compared in one run, before the library is loaded, while
// its device is open and after it is closed. The keyboard's repeat delay, which tells a held
// key from two quick presses in the library's windows, is the server's.
#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>

#include "vidmora_library.h"
#include "vm_x11_keyboard.h"
#include "wait_for.h"
#include "x_windows.h"

#include <xcb/xcb.h>
#include <X11/XKBlib.h>
// Xlib's names of the key events clash with Qt's.
#undef KeyPress
#undef KeyRelease

namespace {

// The key presses and releases that the X server sent to the test program, by X key code.
class ServerKeys : public QAbstractNativeEventFilter {
 public:
  ServerKeys() { qApp->installNativeEventFilter(this); }
  ~ServerKeys() override { qApp->removeNativeEventFilter(this); }
  bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
    if (type != "xcb_generic_event_t") return false;
    const auto *e = static_cast<const xcb_key_press_event_t *>(message);
    if ((e->response_type & 0x7f) == XCB_KEY_PRESS) ++presses[e->detail];
    if ((e->response_type & 0x7f) == XCB_KEY_RELEASE) ++releases[e->detail];
    return false;
  }
  std::map<unsigned, int> presses, releases;
};

// What the host's widgets got of one held key, and what the server sent of it.
struct Held {
  int serverPresses = 0, serverReleases = 0;
  int presses = 0, marked = 0;  // the presses that reached the text box; those marked as repeats
  int newLines = 0, shortcuts = 0;
};
std::ostream &operator<<(std::ostream &os, const Held &h) {
  return os << "the server sent " << h.serverPresses << " presses and " << h.serverReleases << " releases; "
            << h.presses << " presses reached the text box (" << h.marked << " marked as repeats), " << h.newLines
            << " new lines, the shortcut acted " << h.shortcuts << " times";
}

// A dialog of the host's own: a text box with the focus and the shortcut Ctrl+K without
// auto-repeat. Its text box counts the keys it gets.
class HostDialog : public QDialog {
 public:
  HostDialog() {
    setWindowTitle("host dialog");
    resize(300, 200);
    move(700, 500);  // away from the library's main window
    text->resize(300, 200);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, [this] { ++shortcuts; });
    text->installEventFilter(this);
  }

  // Holds `key` (xdotool's name) down in the dialog well past the keyboard's repeat delay, then
  // lets it go; once its release has reached the text box, what came of it.
  ::testing::AssertionResult Hold(const std::string &key, Qt::Key qtKey, Held &held) {
    const std::string id = std::to_string(winId());
    text->clear();
    presses = marked = shortcuts = 0;
    released = false;
    code = 0;
    held_ = qtKey;
    const ServerKeys server;
    ::testing::AssertionResult done = XDoOn(id, {"keydown", key});
    if (!done) return done;
    QElapsedTimer down;
    down.start();
    while (down.elapsed() < 1500) RunEventsBriefly();  // the host's events run while the key is held
    done = XDo({"xdotool", "keyup", key});
    if (done) done = Await("the release of " + key + " in the text box", [&] { return released; });
    const auto count = [this](const std::map<unsigned, int> &counts) {
      const auto it = counts.find(code);
      return it == counts.end() ? 0 : it->second;
    };
    held = {count(server.presses), count(server.releases), presses, marked, text->blockCount() - 1, shortcuts};
    return done;
  }

 private:
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    auto *k = static_cast<QKeyEvent *>(e);
    if (k->key() != held_) return false;
    code = k->nativeScanCode();
    if (e->type() == QEvent::KeyRelease) {
      released = released || !k->isAutoRepeat();
    } else {
      ++presses;
      if (k->isAutoRepeat()) ++marked;
    }
    return false;
  }

  QPlainTextEdit *text = new QPlainTextEdit(this);
  QShortcut *shortcut = new QShortcut(QKeySequence("Ctrl+K"), this);
  int presses = 0, marked = 0, shortcuts = 0;
  bool released = false;
  Qt::Key held_ = Qt::Key_unknown;  // the key held
  unsigned code = 0;                // its X key code
};

class HostWidgetsBesideTheLibrary : public LoadedVidmora {
 protected:
  // Holds Enter and then Ctrl+K in the host's dialog and checks what came of them: `when` says
  // where the library is.
  void HoldKeys(const char *when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(Await("the host's dialog framed", [&] { return !FrameArea(std::to_string(dialog.winId())).isEmpty(); }));
    Held enter, k;
    ASSERT_TRUE(dialog.Hold("Return", Qt::Key_Return, enter));
    ASSERT_TRUE(dialog.Hold("ctrl+k", Qt::Key_K, k));
    // Held past the repeat delay, the server repeats the keys; each repeat comes with its
    // release, and Qt marks repeats (it may miss some when busy). A busy server once sent one
    // release more than presses (23 and 22), so the counts may be one apart; with detectable
    // auto-repeat there would be one release in all.
    EXPECT_GT(enter.serverPresses, 1) << enter;
    EXPECT_LE(std::abs(enter.serverReleases - enter.serverPresses), 1) << enter;
    EXPECT_LE(std::abs(k.serverReleases - k.serverPresses), 1) << k;
    EXPECT_GT(enter.marked, 0) << enter;
    // Every Enter reaches the text box, as a new line.
    EXPECT_EQ(enter.presses, enter.serverPresses) << enter;
    EXPECT_EQ(enter.newLines, enter.serverPresses) << enter;
    // The shortcut acts for the presses that Qt did not mark: fewer than the server sent.
    EXPECT_GE(k.shortcuts, 1) << k;
    EXPECT_LT(k.shortcuts, k.serverPresses) << k;
  }

  HostDialog dialog;
};

TEST_F(HostWidgetsBesideTheLibrary, GetTheirKeysAsWithoutIt) {
  dialog.show();
  HoldKeys("before the library is loaded");
  Load(kZyDevice);
  ASSERT_EQ(Open(), 0);
  ASSERT_NE(TopLevel("Main"), nullptr) << "the library's main window";
  HoldKeys("with the library's device open");
  api_.CloseDevice();
  opened_ = false;
  HoldKeys("after the library's device is closed");
}

// The delay is read from the server each time: set on the test's own server to another
// value, it is that value; then it is set back.
TEST(KeyboardRepeat, TheDelayIsTheServers) {
  Display *display = qApp->nativeInterface<QNativeInterface::QX11Application>()->display();
  ASSERT_NE(display, nullptr);
  unsigned delay = 0, interval = 0;
  ASSERT_TRUE(XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval));
  EXPECT_EQ(plat::x11::RepeatDelay(), static_cast<int>(delay));
  const unsigned other = delay == 400 ? 500 : 400;
  ASSERT_TRUE(XkbSetAutoRepeatRate(display, XkbUseCoreKbd, other, interval));
  EXPECT_EQ(plat::x11::RepeatDelay(), static_cast<int>(other));
  EXPECT_TRUE(XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delay, interval));
  EXPECT_EQ(plat::x11::RepeatDelay(), static_cast<int>(delay));
}

}  // namespace
