// A host draws every frame through the library without allocating: this program counts every
// heap allocation (operator new, malloc, calloc, realloc) while frames of an unchanged size
// are copied, converted into the host bitmap and read back from the recording buffer.
#include <gtest/gtest.h>

#include "count_allocations.h"

#include <vector>

#include "frame_storage.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "vidmora_api_impl.h"
#include "vm_memory.h"

namespace {

int gRead = 0;
void VM_CALL Read(void *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t *) { ++gRead; }

TEST(HostDrawing, FramesOfOneSizeAllocateNothing) {
  TempDir dir;
  RecordingDialogs dialogs;
  FreshMainWindowSettings(dir);
  WriteFileBytes(dir.file("Vidmora.ini"), "[StorageDialog]\nAllocation=2\nMemorySpaceReserved=4\n");
  const plat::MemoryFigures figures{64ull << 20, 1ull << 32};  // a buffer in memory
  plat::SetMemoryFiguresOverride(&figures);
  vmapi::OpenDevice(0);
  ASSERT_NE(Main, nullptr);
  constexpr int32_t w = 768, h = 576;
  TFrameStorage &storage = *Main->FrameStorage;
  storage.SetWidth(w);
  storage.SetHeight(h);
  storage.SetBits(10);
  std::vector<uint16_t> wide(size_t(w) * h, 700);
  std::vector<uint8_t> bytes(size_t(w) * h);
  ASSERT_TRUE(storage.AddFrame(wide.data()));
  const auto drawOnce = [&] {
    vmapi::CopyFrame(wide.data(), bytes.data(), w, h, 10, 1, 1);
    vmapi::FrameToHBITMAP(bytes.data(), w, h, 8, 0);
    vmapi::FrameToHDC(wide.data(), w, h, 10, 1);
    vmapi::GetFrame(1, &Read);
  };
  drawOnce();  // the host bitmap takes the frame's size here
  const int64_t before = gAllocations.load();
  for (int i = 0; i < 5; ++i) drawOnce();
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_EQ(gRead, 6);
  EXPECT_EQ(bytes[0], 700 >> 2);
  vmapi::CloseDevice();
  plat::SetMemoryFiguresOverride(nullptr);
  SetModulePath("");
}

}  // namespace
