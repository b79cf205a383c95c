// The device's frame callback allocates nothing: this program counts every heap allocation
// (operator new, malloc, calloc, realloc) while frames go to the host's callback and the
// recording buffer, in memory and in its file on disk.
#include <gtest/gtest.h>

#include "count_allocations.h"

#include "frame_storage.h"
#include "main_form.h"
#include "recording_dialogs.h"
#include "test_files.h"
#include "vm_disk.h"
#include "vm_memory.h"
#include "zy_proxy.h"

namespace {
int gFrames = 0;
void VM_CALL HostFrame(void *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t *) { ++gFrames; }
}  // namespace

namespace {

TEST(FrameReady, AllocatesNothingPerFrame) {
  const struct {
    const char *name, *storage;
    uint8_t allocation;
  } modes[] = {
      {"memory", "Allocation=2\nMemorySpaceReserved=4\n", StorageMemory},
      {"disk", "Allocation=1\nDiskSpaceReserved=0\n", StorageFile},
  };
  // Room for the frames of each mode, whatever the machine has.
  const plat::MemoryFigures memory{64ull << 20, 1ull << 32};
  const plat::DiskFigures disk{64ull << 20, 1ull << 32};
  plat::SetMemoryFiguresOverride(&memory);
  plat::SetDiskFiguresOverride(&disk);
  for (const auto &mode : modes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    RecordingDialogs dialogs;
    SetModulePath(dir.file("Vidmora.so"));
    WriteFileBytes(dir.file("Vidmora.ini"),
                   "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
                   "[StorageDialog]\nTempDir=" + dir.path() + "\n" + mode.storage);
    TMain *m = plat::CreateForm<TMain>(0);
    ASSERT_NE(m->DeviceProxy, nullptr);
    ASSERT_EQ(m->FrameStorage->F.Allocation, mode.allocation);
    m->FrameCallback = &HostFrame;
    m->FrameStorage->SetWidth(m->DeviceProxy->Width());
    m->FrameStorage->SetHeight(m->DeviceProxy->Height());
    m->FrameStorage->SetBits(m->DeviceProxy->ADCBits());
    m->FrameStatuses.assign(m->FrameStorage->F.Capacity, 0);
    ASSERT_GE(m->FrameStorage->F.Capacity, 20u);
    m->RecStatus = VM_REC_RECORDING;
    m->ButPlayClick();
    gFrames = 0;
    uint8_t proceed = 0;
    FrameReady(0, 0, &proceed);  // anything made once on first use is made here
    const int64_t before = gAllocations;
    for (int i = 0; i < 20; ++i) FrameReady(0, 0, &proceed);
    EXPECT_EQ(gAllocations - before, 0);
    EXPECT_EQ(gFrames, 21);
    EXPECT_EQ(m->FrameStorage->F.Count, 21u);
    EXPECT_EQ(proceed, 1);
    m->CloseMode = 2;
    plat::FreeForm(m);
    SetModulePath("");
  }
  plat::SetMemoryFiguresOverride(nullptr);
  plat::SetDiskFiguresOverride(nullptr);
}

}  // namespace
