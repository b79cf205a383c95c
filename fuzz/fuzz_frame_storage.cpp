// The recording buffer driven by a little program of calls (frame_storage_program.h), in
// which op 4 chooses the allocation (disk, memory or none) and op 5 the file name; each
// input starts a new buffer.
#include "frame_storage_program.h"
#include "fuzz_env.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  UseSmallStorageFigures();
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
