// The export bodies in process, where the main window's state can be looked at: the read
// buffer of recorded frames grows to a frame larger than its first size and never shrinks,
// and host capture and recording lock the user's buttons and free them again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame_storage.h"
#include "main_window_env.h"
#include "main_form.h"
#include "recording_dialogs.h"
#include "test_env.h"
#include "vidmora_api_impl.h"
#include "vm_cfg.h"
#include "vm_controls.h"
#include "wait_for.h"

namespace {

std::vector<uint8_t> got;
void VM_CALL Take(void *data, int32_t w, int32_t h, int32_t bits, int32_t, int32_t, int32_t *) {
  const auto *p = static_cast<const uint8_t *>(data);
  got.assign(p, p + size_t(w) * size_t(h) * size_t((bits + 7) / 8));
}

TEST(VidmoraApiImpl, ReadBufferGrowsForALargerFrameAndNeverShrinks) {
  const ScopedTempFolder folder;
  const TempDir &dir = folder.Dir();
  SetModulePath(dir.file("Vidmora.so"));
  MainConfig = TMainConfig{};
  CfgStore() = TCfgStore();
  RecordingDialogs dialogs;
  vmapi::OpenDevice(0);
  ASSERT_NE(Main, nullptr);
  EXPECT_EQ(Main->StoredFrameBuffer.size(), size_t(kCopyBufferBytes));

  TFrameStorage &s = *Main->FrameStorage;
  s.Reset();
  s.SetWidth(2048);
  s.SetHeight(1024);
  s.SetBits(10);  // 4 MiB a frame
  const size_t bytes = 2048u * 1024u * 2u;
  std::vector<uint8_t> frame(bytes);
  for (size_t i = 0; i < bytes; ++i) frame[i] = uint8_t(i * 7 + i / 4096);
  if (!s.AddFrame(frame.data())) {
    vmapi::CloseDevice();
    GTEST_SKIP() << "no room for a 4 MiB frame here";
  }
  Main->FrameStatuses.assign(1, VM_INPUT_NO_SIGNAL);
  EXPECT_EQ(vmapi::GetFrame(1, &Take), Vidmora_Ok);
  EXPECT_EQ(got, frame);
  EXPECT_GE(Main->StoredFrameBuffer.size(), bytes);

  s.Reset();
  s.SetWidth(16);
  s.SetHeight(16);
  s.SetBits(8);
  const std::vector<uint8_t> small(256, 3);
  ASSERT_TRUE(s.AddFrame(small.data()));
  EXPECT_EQ(vmapi::GetFrame(1, &Take), Vidmora_Ok);
  EXPECT_EQ(got, small);
  EXPECT_GE(Main->StoredFrameBuffer.size(), bytes);
  vmapi::CloseDevice();
  EXPECT_EQ(Main, nullptr);
  SetModulePath("");
}

int hostFrames = 0;
void VM_CALL CountFrame(void *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t *) { ++hostFrames; }
std::vector<int32_t> hidden;
void VM_CALL Hidden(int32_t index, int32_t reserved) { hidden.push_back(index * 10 + reserved); }

// While the host captures, the user can neither stop capture nor switch the device; while
// it records, the whole tool bar is off. Closing the library reports the shown window.
TEST(VidmoraApiImpl, HostCaptureAndRecordingLockTheUserControls) {
  const ScopedTempFolder folder;
  const TempDir &dir = folder.Dir();
  FreshMainWindowSettings(dir);
  WriteFileBytes(dir.file("Vidmora.ini"),
                 "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n");
  RecordingDialogs dialogs;
  ASSERT_EQ(vmapi::OpenDevice(0), Vidmora_Ok);
  TMain &m = *Main;
  const auto locked = [&m] {
    std::vector<bool> enabled;
    for (plat::ToolButton *b : {m.ButPlay, m.ButPause, m.ButNext, m.ButSelectDevice, m.ButSetup, m.ButHist})
      enabled.push_back(b->isEnabled());
    return enabled;
  };
  const std::vector<bool> free = locked();
  EXPECT_EQ(free, std::vector<bool>(6, true));

  hostFrames = 0;
  ASSERT_EQ(vmapi::StartCapture(&CountFrame, nullptr), Vidmora_Ok);
  EXPECT_EQ(m.ViewMode, ViewLive);
  EXPECT_EQ(locked(), (std::vector<bool>{false, false, false, false, true, true}));
  ASSERT_TRUE(WaitFor([] { return hostFrames >= 2; }));

  ASSERT_EQ(vmapi::StartRec(), Vidmora_Ok);
  EXPECT_FALSE(m.ToolBar->isEnabled());
  EXPECT_EQ(m.FrameStatuses.size(), size_t(m.FrameStorage->F.Capacity));
  ASSERT_TRUE(WaitFor([] { return vmapi::GetCountFrames() >= 1; }));
  EXPECT_EQ(vmapi::StopRec(), Vidmora_Ok);
  EXPECT_TRUE(m.ToolBar->isEnabled());

  EXPECT_EQ(vmapi::StopCapture(), Vidmora_Ok);
  EXPECT_EQ(m.FrameCallback, nullptr);
  EXPECT_EQ(locked(), free);

  hidden.clear();
  ASSERT_EQ(vmapi::ShowWindow(VM_WINDOW_MAIN, 0, &Hidden), Vidmora_Ok);
  vmapi::CloseDevice();
  EXPECT_EQ(Main, nullptr);
  EXPECT_EQ(hidden, std::vector<int32_t>{0});
  SetModulePath("");
}

}  // namespace
