// The recording buffer driven by a little program of calls (frame_storage_program.h), in
// which op 4 chooses the allocation (disk, memory or none) and op 5 the file name; each
// input starts a new buffer.
#include "frame_storage_program.h"
#include "fuzz_env.h"
#include "vm_disk.h"
#include "vm_memory.h"

namespace {
constexpr uint64_t MiB = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzDir();
  // Small figures, so that memory mode takes 2 MiB and disk mode a few MiB of file.
  static const plat::MemoryFigures memory{2 * MiB, 64 * MiB};
  static const plat::DiskFigures disk{4 * MiB, 64 * MiB};
  plat::SetMemoryFiguresOverride(&memory);
  plat::SetDiskFiguresOverride(&disk);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TFrameStorage s;
  s.SetTempDir(FuzzDir().path());
  RunStorageProgram(
      s, data, size, [](TFrameStorage &st, uint8_t arg) { st.SetAllocation(arg % 3); },
      [](TFrameStorage &st, uint8_t arg) { st.SetTempFile(arg & 1 ? "other.tmp" : ""); });
  return 0;
}
