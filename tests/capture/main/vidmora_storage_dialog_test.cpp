// The recording buffer dialog after a recording, as a host and its operator meet it through
// the exports of the loaded Vidmora.so: looked at and closed with "ОК" or with the window's
// close, it keeps the count and every recorded frame; once the device's capture window is
// narrower, the same look sizes the buffer to the new frame and the old frames are gone;
// a new recording starts empty either way.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <vector>

#include "vidmora_library.h"
#include "wait_for.h"

namespace {

using Frame = std::vector<uint8_t>;

// What the read-back callback got; callbacks carry no user data, so this is global.
struct ReadBack {
  int calls = 0;
  int32_t width = 0, height = 0, bits = 0;
  Frame frame;
} got;

void VM_CALL OnFrame(void *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t *) {}

void VM_CALL OnGetFrame(void *data, int32_t w, int32_t h, int32_t bits, int32_t, int32_t, int32_t *) {
  ++got.calls;
  got.width = w, got.height = h, got.bits = bits;
  const auto *p = static_cast<const uint8_t *>(data);
  got.frame.assign(p, p + size_t(w) * size_t(h) * size_t((bits + 7) / 8));
}

std::vector<int32_t> hidden;  // index * 10 + reserved, per window callback
void VM_CALL OnHidden(int32_t index, int32_t reserved) { hidden.push_back(index * 10 + reserved); }

enum class CloseBy { Ok, WindowClose };

void PrintTo(CloseBy c, std::ostream *os) { *os << (c == CloseBy::Ok ? "ОК" : "the window's close"); }

class StorageDialogAfterRecording : public LoadedVidmora, public ::testing::WithParamInterface<CloseBy> {
 protected:
  void SetUp() override {
    LoadedVidmora::SetUp();
    got = ReadBack{};
    hidden.clear();
    Load(kZyDevice);
    ASSERT_EQ(Open(), Vidmora_Ok);
  }

  // Records at least `n` frames and stops.
  void Record(int32_t n) {
    ASSERT_EQ(api_.StartCapture(&OnFrame, nullptr), Vidmora_Ok);
    ASSERT_EQ(api_.StartRec(), Vidmora_Ok);
    ASSERT_TRUE(WaitFor([&] { return api_.GetCountFrames() >= n; }, 20000));
    ASSERT_EQ(api_.StopRec(), Vidmora_Ok);
    ASSERT_EQ(api_.StopCapture(), Vidmora_Ok);
  }

  // Every recorded frame, read back as the host reads it.
  std::vector<Frame> ReadAll() {
    std::vector<Frame> frames;
    for (int32_t i = 1; i <= api_.GetCountFrames(); ++i) {
      const int calls = got.calls;
      EXPECT_EQ(api_.GetFrame(i, &OnGetFrame), Vidmora_Ok);
      EXPECT_EQ(got.calls, calls + 1) << "frame " << i;
      frames.push_back(got.frame);
    }
    return frames;
  }

  // Window 4 shown as the host shows it, and closed as the parameter says.
  void LookAtTheDialog() {
    ModalCloser closer;
    if (GetParam() == CloseBy::Ok)
      closer.answers["StorageDialog"] = [](QWidget &w) {
        auto *ok = w.findChild<QAbstractButton *>("Button1");
        ASSERT_NE(ok, nullptr);
        ASSERT_EQ(ok->text(), "ОК");
        ok->click();
      };
    hidden.clear();
    EXPECT_EQ(api_.ShowWindow(VM_WINDOW_STORAGE_DIALOG, 0, &OnHidden), Vidmora_Ok);
    EXPECT_EQ(closer.modalWindows, std::vector<QString>{"StorageDialog"});
    EXPECT_EQ(hidden, std::vector<int32_t>{40});
  }

  // The operator types a width into the settings window's capture window and presses Enter;
  // the width the device kept.
  int32_t TypeCaptureWidth(int32_t width) {
    EXPECT_EQ(api_.ShowWindow(VM_WINDOW_DEVICE_SETUP, 0, nullptr), Vidmora_Ok);
    QWidget *setup = TopLevel("DeviceSetup");
    auto *edit = setup ? setup->findChild<QLineEdit *>("EditWidth") : nullptr;
    EXPECT_NE(edit, nullptr);
    if (!edit) return 0;
    edit->setText(QString::number(width));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(api_.HideWindow(VM_WINDOW_DEVICE_SETUP), Vidmora_Ok);
    return edit->text().toInt();
  }
};

TEST_P(StorageDialogAfterRecording, AnUnchangedLookKeepsEveryFrame) {
  Record(30);
  const int32_t count = api_.GetCountFrames();
  const std::vector<Frame> before = ReadAll();
  ASSERT_EQ(before.size(), size_t(count));
  const int32_t width = got.width, height = got.height, bits = got.bits;

  LookAtTheDialog();
  EXPECT_EQ(api_.GetCountFrames(), count);
  EXPECT_EQ(ReadAll(), before);
  EXPECT_EQ(got.width, width);
  EXPECT_EQ(got.height, height);
  EXPECT_EQ(got.bits, bits);

  // A second look keeps them too; a new recording then starts empty.
  LookAtTheDialog();
  EXPECT_EQ(ReadAll(), before);
  ASSERT_EQ(api_.StartCapture(&OnFrame, nullptr), Vidmora_Ok);
  ASSERT_EQ(api_.StartRec(), Vidmora_Ok);
  EXPECT_EQ(api_.GetCountFrames(), 0);
  EXPECT_EQ(api_.StopRec(), Vidmora_Ok);
  EXPECT_EQ(api_.StopCapture(), Vidmora_Ok);
}

TEST_P(StorageDialogAfterRecording, ANarrowerCaptureWindowDropsTheFrames) {
  Record(3);
  const int32_t count = api_.GetCountFrames();
  ASSERT_EQ(ReadAll().size(), size_t(count));
  const int32_t width = got.width;
  const int32_t narrower = TypeCaptureWidth(width - 64);
  ASSERT_GT(narrower, 0);
  ASSERT_LT(narrower, width);
  // The device's window alone leaves the recording as it was; the buffer learns of the new
  // frame when the dialog sizes it.
  EXPECT_EQ(api_.GetCountFrames(), count);

  LookAtTheDialog();
  EXPECT_EQ(api_.GetCountFrames(), 0);
  const int calls = got.calls;
  EXPECT_EQ(api_.GetFrame(1, &OnGetFrame), Vidmora_Ok);
  EXPECT_EQ(got.calls, calls) << "no frame to hand out";

  // The next recording is one of the narrower frame.
  Record(2);
  ReadAll();
  EXPECT_EQ(got.width, narrower / 8 * 8);
}

INSTANTIATE_TEST_SUITE_P(ClosedBy, StorageDialogAfterRecording, ::testing::Values(CloseBy::Ok, CloseBy::WindowClose));

}  // namespace
