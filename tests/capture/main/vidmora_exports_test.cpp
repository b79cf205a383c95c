// The capture library's exports as a host uses them, loaded from a copy in a temporary
// folder with the real Zy310vx.so as the device. Modal windows the library shows on its own
// are answered by closing them from the event loop.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "vidmora_library.h"
#include "wait_for.h"

namespace {

// What the host callbacks saw; callbacks carry no user data, so this is global.
struct Seen {
  int frameCalls = 0, getFrameCalls = 0;
  std::vector<uint8_t> firstRecorded;  // samples of the first frame seen while recording
  int32_t firstRecordedStatus = -1;
  int32_t width = 0, height = 0, bits = 0, status = -1, recStatus = -1, keep = -1;
  std::vector<uint8_t> got;
  std::vector<int32_t> hidden;  // index * 10 + reserved, per window callback
} seen;

// Bytes a frame takes, with each sample rounded up to whole bytes: 10-bit samples take 2 bytes, so
// a 13 x 3 frame of 10 bits is 13 * 3 * 2 = 78 bytes. The size_t casts keep the product from
// overflowing int32_t.
size_t FrameBytes(int32_t w, int32_t h, int32_t bits) { return size_t(w) * size_t(h) * size_t((bits + 7) / 8); }

// Live frame callback. It copies only the first frame that arrives while recording with a nonzero
// keep flag, so RecordAndReadBackFrames can compare read-back frame 1 with it.
void VM_CALL OnFrame(void *data, int32_t w, int32_t h, int32_t bits, int32_t status, int32_t rec, int32_t *keep) {
  ++seen.frameCalls;
  if (rec == VM_REC_RECORDING && *keep != 0 && seen.firstRecorded.empty()) {
    const auto *p = static_cast<const uint8_t *>(data);
    seen.firstRecorded.assign(p, p + FrameBytes(w, h, bits));
    seen.firstRecordedStatus = status;
  }
}

// Read-back callback. Each call overwrites every field, so after several GetFrame calls the fields
// describe only the last frame; the -1 starting values show a field was never set.
void VM_CALL OnGetFrame(void *data, int32_t w, int32_t h, int32_t bits, int32_t status, int32_t rec, int32_t *keep) {
  ++seen.getFrameCalls;
  seen.width = w, seen.height = h, seen.bits = bits, seen.status = status, seen.recStatus = rec, seen.keep = *keep;
  const auto *p = static_cast<const uint8_t *>(data);
  seen.got.assign(p, p + FrameBytes(w, h, bits));
}

// The code packs both arguments into one int: a hide of window 3 with reserved 0 is recorded as
// 30.
void VM_CALL OnHidden(int32_t index, int32_t reserved) { seen.hidden.push_back(index * 10 + reserved); }

class VidmoraExports : public LoadedVidmora {
 protected:
  // seen is global and outlives each test, so it is reset before every test.
  void SetUp() override {
    LoadedVidmora::SetUp();
    seen = Seen{};
  }
};

// Lists the dynamic symbols the built library defines and compares them as a set with the host's
// table, so any extra or missing export fails.
TEST(VidmoraLibrary, ExportsExactlyTheTwentyOneNames) {
  FILE *p = popen(("nm -D --defined-only " + BinPath("Vidmora.so")).c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> exported;
  char addr[64], type[8], name[400];
  while (fscanf(p, "%63s %7s %399s", addr, type, name) == 3) exported.insert(name);
  pclose(p);
  // The size check catches a duplicate name in the table, which the set would silently fold into
  // one.
  const std::set<std::string> table(std::begin(VidmoraFunctionNames), std::end(VidmoraFunctionNames));
  EXPECT_EQ(table.size(), 21u);
  EXPECT_EQ(exported, table);
}

TEST_F(VidmoraExports, VersionsOfTheLibrary) {
  // An empty device setting is enough here, because the versions need no device.
  Load("");
  EXPECT_EQ(api_.InterfaceVersion(), 0x01000000u);
  EXPECT_EQ(api_.LibraryVersion(), 0x01000000u);
}

TEST_F(VidmoraExports, LibraryVersionIsZeroWithoutAVersionRecord) {
  const std::string stripped = dir_.file("stripped.so");
  // Makes a copy without the .vm_version section; only the library version then reads 0, while the
  // interface version stays unchanged.
  const std::string cmd = "objcopy --remove-section=.vm_version " + BinPath("Vidmora.so") + " " + stripped;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  Load("", stripped);
  EXPECT_EQ(api_.InterfaceVersion(), 0x01000000u);
  EXPECT_EQ(api_.LibraryVersion(), 0u);
}

TEST_F(VidmoraExports, WithoutADeviceCaptureAnswersNoDevice) {
  // With no device, open fails with a message box; ModalCloser answers it and records its text.
  Load("");  // no settings: no device to open
  ModalCloser closer;
  EXPECT_EQ(Open(), Vidmora_NoDevice);
  EXPECT_EQ(closer.messages, std::vector<QString>{"Не правильное имя устройства или библиотеки !"});
  EXPECT_EQ(api_.StartCapture(&OnFrame, &OnFrame), Vidmora_NoDevice);
  // StartRec reports the missing callback rather than the missing device, because the failed
  // StartCapture stored nothing.
  EXPECT_EQ(api_.StartRec(), Vidmora_NoCallback);  // no callback was stored
  EXPECT_EQ(api_.StopCapture(), Vidmora_NoDevice);
  EXPECT_EQ(api_.GetCapacity(), 0);
  EXPECT_EQ(api_.ShowWindow(VM_WINDOW_DEVICE_SETUP, 0, &OnHidden), Vidmora_NoDevice);
  EXPECT_EQ(api_.HideWindow(VM_WINDOW_DEVICE_SETUP), Vidmora_NoDevice);
  // The chooser, closed without a choice: still no device.
  EXPECT_EQ(api_.ShowWindow(VM_WINDOW_DEVICE_DIALOG, 0, &OnHidden), 0);
  EXPECT_EQ(closer.modalWindows, std::vector<QString>{"DeviceDialog"});
  // One report from the chooser: window 3, reserved 0.
  EXPECT_EQ(seen.hidden, std::vector<int32_t>{30});
}

TEST_F(VidmoraExports, RecordingStatusCodes) {
  Load(kZyDevice);
  ASSERT_EQ(Open(), Vidmora_Ok);
  EXPECT_EQ(api_.PauseRec(), Vidmora_NotRecording);
  EXPECT_EQ(api_.ContinueRec(), Vidmora_NotRecording);
  EXPECT_EQ(api_.StartRec(), Vidmora_NoCallback);
  // Capture starts with null callbacks, but StartRec still refuses, so recording needs a stored
  // frame callback; StopRec with nothing recording still answers Ok.
  EXPECT_EQ(api_.StartCapture(nullptr, nullptr), Vidmora_Ok);
  EXPECT_EQ(api_.StartRec(), Vidmora_NoCallback);
  EXPECT_EQ(api_.GetRecStatus(), VM_REC_STOPPED);
  EXPECT_EQ(api_.StopRec(), Vidmora_Ok);
  EXPECT_EQ(api_.StopCapture(), Vidmora_Ok);
  EXPECT_GT(api_.GetCapacity(), 0);
}

TEST_F(VidmoraExports, RecordAndReadBackFrames) {
  Load(kZyDevice);
  ASSERT_EQ(Open(), Vidmora_Ok);
  ASSERT_EQ(api_.StartCapture(&OnFrame, nullptr), Vidmora_Ok);
  ASSERT_EQ(api_.StartRec(), Vidmora_Ok);
  EXPECT_EQ(api_.GetRecStatus(), VM_REC_RECORDING);
  EXPECT_EQ(api_.PauseRec(), Vidmora_Ok);
  EXPECT_EQ(api_.GetRecStatus(), VM_REC_PAUSED);
  EXPECT_EQ(api_.ContinueRec(), Vidmora_Ok);
  // A long timeout, because frames come from the real device.
  ASSERT_TRUE(WaitFor([&] { return api_.GetCountFrames() >= 2; }, 20000));
  EXPECT_EQ(api_.StopRec(), Vidmora_Ok);
  EXPECT_EQ(api_.GetRecStatus(), VM_REC_STOPPED);
  EXPECT_EQ(api_.StopCapture(), Vidmora_Ok);
  const int32_t count = api_.GetCountFrames();
  ASSERT_FALSE(seen.firstRecorded.empty());

  // Out-of-range indexes and a null callback all return Ok without calling back; only
  // getFrameCalls staying 0 shows that nothing was delivered.
  for (int32_t bad : {0, -1, count + 1}) EXPECT_EQ(api_.GetFrame(bad, &OnGetFrame), Vidmora_Ok) << bad;
  EXPECT_EQ(api_.GetFrame(1, nullptr), Vidmora_Ok);
  EXPECT_EQ(seen.getFrameCalls, 0);

  EXPECT_EQ(api_.GetFrame(1, &OnGetFrame), Vidmora_Ok);
  EXPECT_EQ(seen.getFrameCalls, 1);  // inside the call
  EXPECT_EQ(seen.recStatus, VM_REC_STOPPED);
  // A read-back frame reports stopped recording and keep 0, whatever was reported live, yet
  // carries the live frame's status and samples.
  EXPECT_EQ(seen.keep, 0);
  EXPECT_EQ(seen.status, seen.firstRecordedStatus);
  EXPECT_GT(seen.width, 0);
  EXPECT_GT(seen.height, 0);
  EXPECT_EQ(seen.got, seen.firstRecorded);
  // Recorded frames stay readable, the last one too.
  EXPECT_EQ(api_.GetFrame(count, &OnGetFrame), Vidmora_Ok);
  EXPECT_EQ(seen.getFrameCalls, 2);
}

TEST_F(VidmoraExports, BadWindowIndexes) {
  Load(kZyDevice);
  ASSERT_EQ(Open(), Vidmora_Ok);
  int32_t left = 1234, top = 5678;
  // For these bad indexes, the window exports leave left and top as they were, and nothing is
  // reported hidden.
  for (int32_t bad : {-1, 5, 7}) {
    EXPECT_EQ(api_.ShowWindow(bad, 0, &OnHidden), Vidmora_BadWindowIndex) << bad;
    EXPECT_EQ(api_.SetWindowPos(bad, 10, 10), Vidmora_BadWindowIndex) << bad;
    EXPECT_EQ(api_.GetWindowPos(bad, &left, &top), Vidmora_BadWindowIndex) << bad;
    // HideWindow answers plain 1 here rather than Vidmora_BadWindowIndex.
    EXPECT_EQ(api_.HideWindow(bad), 1) << bad;
  }
  EXPECT_EQ(left, 1234);
  EXPECT_EQ(top, 5678);
  EXPECT_TRUE(seen.hidden.empty());
}

TEST_F(VidmoraExports, WindowCallbackOncePerHideUntilCleared) {
  Load(kZyDevice);
  ASSERT_EQ(Open(), Vidmora_Ok);
  for (int32_t index : {VM_WINDOW_MAIN, VM_WINDOW_DEVICE_SETUP, VM_WINDOW_HISTOGRAM}) {
    seen.hidden.clear();
    ASSERT_EQ(api_.ShowWindow(index, 0, &OnHidden), Vidmora_Ok) << index;
    EXPECT_EQ(api_.HideWindow(index), Vidmora_Ok);
    EXPECT_EQ(api_.HideWindow(index), Vidmora_Ok);  // already hidden: no second report
    EXPECT_EQ(seen.hidden, std::vector<int32_t>{index * 10}) << index;
    // Showing again with a null callback replaces the stored one, so the next hide reports
    // nothing.
    ASSERT_EQ(api_.ShowWindow(index, 0, nullptr), Vidmora_Ok);
    EXPECT_EQ(api_.HideWindow(index), Vidmora_Ok);
    EXPECT_EQ(seen.hidden, std::vector<int32_t>{index * 10}) << index;
  }
}

TEST_F(VidmoraExports, StayOnTopFollowsTheFlag) {
  Load(kZyDevice);
  ASSERT_EQ(Open(), Vidmora_Ok);
  // The flag sets the stay-on-top hint; showing the same widget again with 0 clears it.
  ASSERT_EQ(api_.ShowWindow(VM_WINDOW_HISTOGRAM, VM_SHOW_STAY_ON_TOP, nullptr), Vidmora_Ok);
  QWidget *histogram = TopLevel("Histogram");
  ASSERT_NE(histogram, nullptr);
  EXPECT_TRUE(histogram->isVisible());
  EXPECT_TRUE(histogram->windowFlags() & Qt::WindowStaysOnTopHint);
  ASSERT_EQ(api_.ShowWindow(VM_WINDOW_HISTOGRAM, 0, nullptr), Vidmora_Ok);
  EXPECT_TRUE(histogram->isVisible());
  EXPECT_FALSE(histogram->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(VidmoraExports, ModalHistogramReturnsWhenClosedAndIsNotLeftMarkedShown) {
  Load(kZyDevice);
  ASSERT_EQ(Open(), Vidmora_Ok);
  ModalCloser closer;
  // A modal show returns only after ModalCloser has closed the histogram; its hide is reported as
  // 20.
  ASSERT_EQ(api_.ShowWindow(VM_WINDOW_HISTOGRAM, VM_SHOW_MODAL, &OnHidden), Vidmora_Ok);
  EXPECT_EQ(closer.modalWindows, std::vector<QString>{"Histogram"});
  EXPECT_EQ(seen.hidden, std::vector<int32_t>{20});
  QWidget *main = TopLevel("Main");
  ASSERT_NE(main, nullptr);
  auto *butHist = main->findChild<QAbstractButton *>("ButHist");
  ASSERT_NE(butHist, nullptr);
  // The main window's histogram button must not stay checked or pressed after the modal window has
  // gone.
  EXPECT_FALSE(butHist->isChecked() || butHist->isDown());
}

TEST_F(VidmoraExports, WindowPositionsRoundTrip) {
  Load(kZyDevice);
  ASSERT_EQ(Open(), Vidmora_Ok);
  for (int32_t index = 0; index < VM_WINDOW_COUNT; ++index) {
    // Each window gets a distinct position, so positions mixed up between windows would show.
    ASSERT_EQ(api_.SetWindowPos(index, 40 + index, 60 + 2 * index), Vidmora_Ok) << index;
    int32_t left = -99, top = -99;
    ASSERT_EQ(api_.GetWindowPos(index, &left, &top), Vidmora_Ok);
    EXPECT_EQ(left, 40 + index) << index;
    EXPECT_EQ(top, 60 + 2 * index) << index;
  }
}

TEST_F(VidmoraExports, OneHostBitmapSizedToTheFrame) {
  Load(kZyDevice);
  ASSERT_EQ(Open(), Vidmora_Ok);
  // 13 x 3 10-bit frame: sample (x, y) = 4 * (10 * y + x), so reduced it reads 10 * y + x.
  const int32_t w = 13, h = 3;
  std::vector<uint16_t> frame(size_t(w * h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) frame[size_t(y * w + x)] = uint16_t(4 * (10 * y + x));
  for (VmBool flip : {0u, 1u}) {
    TVmBitmap *bitmap = api_.FrameToHBITMAP(frame.data(), w, h, 10, flip);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width, w);
    EXPECT_EQ(bitmap->Height, h);
    EXPECT_EQ(bitmap->BitsPerPixel, 8);
    // Rows of 13 one-byte pixels are padded to 16 bytes, so pixels are indexed by RowPitch, not by
    // width.
    EXPECT_EQ(bitmap->RowPitch, 16);
    EXPECT_EQ(bitmap->Palette[200].Blue, 200);  // gray
    EXPECT_EQ(bitmap->Palette[200].Green, 200);
    EXPECT_EQ(bitmap->Palette[200].Red, 200);
    EXPECT_EQ(bitmap->Palette[200].Reserved, 0);
    for (int32_t memoryRow = 0; memoryRow < h; ++memoryRow) {
      // With flip, memory row 0 holds the last frame row: for h = 3, memory row 0 holds frame row
      // 2, so the pixel at x reads 20 + x.
      const int32_t frameRow = flip ? h - 1 - memoryRow : memoryRow;
      for (int32_t x = 0; x < w; ++x)
        EXPECT_EQ(bitmap->Pixels[memoryRow * bitmap->RowPitch + x], 10 * frameRow + x)
            << "flip " << flip << " row " << memoryRow << " x " << x;
    }
  }
  const std::vector<uint8_t> small(8 * 2, 7), large(40 * 30, 9);
  TVmBitmap *first = api_.FrameToHBITMAP(small.data(), 8, 2, 8, 0);
  TVmBitmap *second = api_.FrameToHBITMAP(large.data(), 40, 30, 8, 1);
  // Both conversions return the same bitmap, which is resized to the latest frame rather than
  // allocated anew.
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->Width, 40);
  EXPECT_EQ(second->Height, 30);
  // The last pixel, row 29 and column 39, shows the reused bitmap grew to hold all 40 x 30 bytes.
  EXPECT_EQ(second->Pixels[29 * second->RowPitch + 39], 9);
  TVmDeviceContext *dc = api_.FrameToHDC(small.data(), 8, 2, 8, 0);
  ASSERT_NE(dc, nullptr);
  // The device context wraps that same bitmap, now shrunk back to 8 x 2, and a repeated call
  // returns the same context.
  EXPECT_EQ(dc->Bitmap, first);
  EXPECT_EQ(dc->Bitmap->Width, 8);
  EXPECT_EQ(dc->Bitmap->Height, 2);
  EXPECT_EQ(api_.FrameToHDC(small.data(), 8, 2, 8, 0), dc);
}

TEST_F(VidmoraExports, CopyFrameReducesAndFlips) {
  Load("");
  // 2 x 3 frame of 10-bit samples, rows {0, 4}, {8, 1023}, {4095, 65535}.
  const uint16_t wide[] = {0, 4, 8, 1023, 4095, 65535};
  struct Row {
    int32_t to8, flip;
    std::vector<uint8_t> want;
  } rows[] = {
      {1, 0, {0, 1, 2, 255, 255, 255}},
      {1, 1, {255, 255, 2, 255, 0, 1}},
  };
  for (const Row &r : rows) {
    // The 0xAA fill shows up in the result for any byte the copy did not write.
    std::vector<uint8_t> out(6, 0xAA);
    api_.CopyFrame(wide, out.data(), 2, 3, 10, r.to8, r.flip);
    EXPECT_EQ(out, r.want) << r.to8 << r.flip;
  }
  // Wide samples kept, rows reversed.
  uint16_t kept[6] = {};
  // With To8Bit 0, the 16-bit samples stay whole and only the row order changes.
  api_.CopyFrame(wide, kept, 2, 3, 10, 0, 1);
  const uint16_t wantKept[] = {4095, 65535, 8, 1023, 0, 4};
  EXPECT_EQ(std::memcmp(kept, wantKept, sizeof kept), 0);
  // Bytes: To8Bit changes nothing, Flip reverses the rows.
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  uint8_t out8[6] = {};
  // A 3 x 2 byte frame has two rows, so the flip swaps them.
  api_.CopyFrame(bytes, out8, 3, 2, 8, 1, 1);
  const uint8_t want8[] = {4, 5, 6, 1, 2, 3};
  EXPECT_EQ(std::memcmp(out8, want8, 6), 0);
  // Nothing to copy from or to: nothing happens.
  api_.CopyFrame(nullptr, out8, 3, 2, 8, 0, 0);
  api_.CopyFrame(bytes, nullptr, 3, 2, 8, 0, 0);
  api_.CopyFrame(bytes, out8, 3, 2, 0, 0, 0);
  EXPECT_EQ(std::memcmp(out8, want8, 6), 0);
}

}  // namespace
