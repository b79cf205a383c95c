// A host that closes the capture library from inside the library's calls to it: its frame
// callback, its draw callback, its window callbacks and the read-back callback, while
// recording or not. The close ends delivery at once (no frame and no draw after it), and a
// later open brings frames again. Run under the sanitizers, a touch of freed state fails.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <filesystem>

#include "vidmora_library.h"
#include "wait_for.h"

namespace {

enum class CloseIn { Frame, Draw, Window, ReadBack };

// What the host's callbacks saw and do; callbacks carry no user data, so this is global.
struct Host {
  const VidmoraApi *api = nullptr;
  CloseIn closeIn = CloseIn::Frame;
  bool armed = false;      // the next call of that callback closes the library
  bool reopen = false;     // and opens it again at once, still inside the callback
  bool closed = false;
  int32_t reopened = -1;   // what that open answered
  int frames = 0, draws = 0, windows = 0;
  int afterClose = 0;      // frame and draw callbacks after the close
} host;

void CloseFromHere(CloseIn where) {
  if (!host.armed || host.closeIn != where) return;
  host.armed = false;
  host.api->CloseDevice();
  host.closed = true;
  if (host.reopen) host.reopened = host.api->OpenDevice(0);
}

void VM_CALL OnFrame(void *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t *) {
  ++host.frames;
  if (host.closed) ++host.afterClose;
  CloseFromHere(CloseIn::Frame);
}
void VM_CALL OnDraw(void *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t *) {
  ++host.draws;
  if (host.closed) ++host.afterClose;
  CloseFromHere(CloseIn::Draw);
}
void VM_CALL OnHidden(int32_t, int32_t) {
  ++host.windows;
  CloseFromHere(CloseIn::Window);
}
void VM_CALL OnReadBack(void *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t *) {
  CloseFromHere(CloseIn::ReadBack);
}

class CloseInCallback : public LoadedVidmora {
 protected:
  void SetUp() override {
    LoadedVidmora::SetUp();
    host = Host{};
    host.api = &api_;
    Load(kZyDevice);
  }

  // Opens and starts capture with both callbacks, until frames and draws arrive.
  void Capture(bool recording) {
    ASSERT_EQ(Open(), Vidmora_Ok);
    ASSERT_EQ(api_.StartCapture(&OnFrame, &OnDraw), Vidmora_Ok);
    if (recording) {
      ASSERT_EQ(api_.StartRec(), Vidmora_Ok);
    }
    const int frames = host.frames, draws = host.draws;
    ASSERT_TRUE(WaitFor([&] { return host.frames >= frames + 3 && host.draws >= draws + 3; }));
  }

  // Waits for the close from inside the callback; afterwards nothing more reaches the
  // host, no window of the library shows and its exports find no device.
  void ExpectClosedForGood() {
    ASSERT_TRUE(WaitFor([] { return host.closed; }));
    opened_ = false;
    WaitFor([] { return false; }, 300);  // live frames would keep coming here
    EXPECT_EQ(host.afterClose, 0);
    for (QWidget *w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_EQ(api_.StartCapture(&OnFrame, &OnDraw), Vidmora_NoDevice);
    EXPECT_EQ(api_.GetCountFrames(), 0);
  }

  // A later open works, and frames flow again; the closed window has gone by then.
  void ExpectOpensAgain() {
    host.closed = false;
    Capture(false);
    int mains = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) mains += w->objectName() == "Main";
    EXPECT_EQ(mains, 1);
    EXPECT_EQ(api_.StopCapture(), Vidmora_Ok);
  }
};

struct Case {
  const char *name;
  CloseIn in;
  bool recording, mainShown;
};
const Case kCases[] = {
    {"FrameCallback", CloseIn::Frame, false, false},
    {"FrameCallbackWhileRecording", CloseIn::Frame, true, false},
    {"FrameCallbackWithTheWindowShown", CloseIn::Frame, true, true},
    {"DrawCallback", CloseIn::Draw, false, false},
    {"DrawCallbackWhileRecording", CloseIn::Draw, true, false},
    {"DrawCallbackWithTheWindowShown", CloseIn::Draw, true, true},
    {"WindowCallbackOfTheMainWindowTheUserCloses", CloseIn::Window, true, true},
};

class CloseInCallbackCases : public CloseInCallback, public ::testing::WithParamInterface<Case> {};

TEST_P(CloseInCallbackCases, EndsDeliveryAndALaterOpenWorks) {
  const Case &c = GetParam();
  Capture(c.recording);
  if (c.mainShown) {
    ASSERT_EQ(api_.ShowWindow(VM_WINDOW_MAIN, 0, &OnHidden), Vidmora_Ok);
  }
  if (c.recording) {
    ASSERT_TRUE(WaitFor([&] { return api_.GetCountFrames() >= 2; }));
  }
  host.closeIn = c.in;
  host.armed = true;
  if (c.in == CloseIn::Window) {  // with the window's frame: the tool bar is off while recording
    QWidget *main = TopLevel("Main");
    ASSERT_NE(main, nullptr);
    main->close();
  }
  ExpectClosedForGood();
  ExpectOpensAgain();
}

INSTANTIATE_TEST_SUITE_P(Hosts, CloseInCallbackCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// The main window's window callback runs inside the close that hides the window; a host
// that closes there as well gets one close.
TEST_F(CloseInCallback, WindowCallbackFiredByTheCloseItself) {
  Capture(true);
  ASSERT_EQ(api_.ShowWindow(VM_WINDOW_MAIN, 0, &OnHidden), Vidmora_Ok);
  host.closeIn = CloseIn::Window;
  host.armed = true;
  api_.CloseDevice();
  EXPECT_EQ(host.windows, 1);
  ExpectClosedForGood();
  ExpectOpensAgain();
}

// The chooser, asked for by the host, first closes the shown settings window; the host
// closes the library in that window's callback, and the chooser never comes up.
TEST_F(CloseInCallback, WindowCallbackOfTheSettingsWindowTheChooserCloses) {
  Capture(false);
  ASSERT_EQ(api_.ShowWindow(VM_WINDOW_DEVICE_SETUP, 0, &OnHidden), Vidmora_Ok);
  host.closeIn = CloseIn::Window;
  host.armed = true;
  const ModalCloser closer;
  EXPECT_EQ(api_.ShowWindow(VM_WINDOW_DEVICE_DIALOG, 0, nullptr), 0) << "no device is open afterwards";
  EXPECT_EQ(host.windows, 1);
  EXPECT_TRUE(closer.modalWindows.empty());
  ExpectClosedForGood();
  ExpectOpensAgain();
}

// A choice in the chooser closes the open device, whose settings window the host showed
// again when the chooser went; the host closes the library in that window's callback, which
// the device's close calls. Nothing is opened in the closed library afterwards.
void VM_CALL OnChooserOrSetupHidden(int32_t index, int32_t) {
  ++host.windows;
  if (index == VM_WINDOW_DEVICE_DIALOG)
    host.api->ShowWindow(VM_WINDOW_DEVICE_SETUP, 0, &OnChooserOrSetupHidden);
  else if (index == VM_WINDOW_DEVICE_SETUP)
    CloseFromHere(CloseIn::Window);
}

TEST_F(CloseInCallback, WindowCallbackOfTheSettingsWindowTheChoiceCloses) {
  std::filesystem::copy_file(BinPath("Zy310vx.so"), dir_.file("Zy310vx.so"));  // listed by the chooser
  Capture(false);
  host.closeIn = CloseIn::Window;
  host.armed = true;
  QTimer chooser;
  chooser.setInterval(10);
  bool chosen = false;
  QObject::connect(&chooser, &QTimer::timeout, [&chosen] {
    QWidget *w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || w->objectName() != "DeviceDialog") return;
    auto *tree = w->findChild<QTreeWidget *>();
    auto *ok = w->findChild<QAbstractButton *>("ButOk");
    if (!tree || !ok) return;
    const QList<QTreeWidgetItem *> zy = tree->findItems("ZY310VX0", Qt::MatchExactly);
    if (zy.isEmpty()) return;
    tree->setCurrentItem(zy.first());
    chosen = true;
    ok->click();
  });
  chooser.start();
  EXPECT_EQ(api_.ShowWindow(VM_WINDOW_DEVICE_DIALOG, 0, &OnChooserOrSetupHidden), 0);
  chooser.stop();
  EXPECT_TRUE(chosen);
  EXPECT_EQ(host.windows, 2) << "the chooser, then the settings window";
  ExpectClosedForGood();
  ExpectOpensAgain();
}

// Recorded frames read back: the host closes inside the read-back callback.
TEST_F(CloseInCallback, ReadBackCallback) {
  Capture(true);
  ASSERT_TRUE(WaitFor([&] { return api_.GetCountFrames() >= 2; }));
  ASSERT_EQ(api_.StopRec(), Vidmora_Ok);
  ASSERT_EQ(api_.StopCapture(), Vidmora_Ok);
  host.closeIn = CloseIn::ReadBack;
  host.armed = true;
  EXPECT_EQ(api_.GetFrame(1, &OnReadBack), Vidmora_Ok);
  ExpectClosedForGood();
  ExpectOpensAgain();
}

// Opened again inside the frame callback, the library answers "no device" and makes no
// window: the closed device goes only once its delivery has returned. Then it opens.
TEST_F(CloseInCallback, ReopeningInsideTheFrameCallbackWaitsForTheDeliveryToReturn) {
  Capture(false);
  host.closeIn = CloseIn::Frame;
  host.reopen = true;
  host.armed = true;
  ExpectClosedForGood();
  EXPECT_EQ(host.reopened, Vidmora_NoDevice);
  ExpectOpensAgain();
}

}  // namespace
