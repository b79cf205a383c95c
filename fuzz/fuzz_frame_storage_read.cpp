// The recording buffer's program of calls (frame_storage_program.h) on a buffer made once
// for the whole run in each allocation: the first input byte picks none, the file on disk
// (opened once, in the target's folder) or the memory block; the rest is the program. Each
// input starts from the buffer's first geometry, with no frames. Op 4 compares the capacity
// of a geometry with the frames that fit into the buffer's bytes, op 5 the size of a stored
// frame with what its geometry and packing give.
#include "frame_storage_program.h"
#include "fuzz_env.h"

namespace {
TFrameStorage *buffers[3];  // by allocation mode

uint64_t StoredBytes(int64_t w, int64_t h, int32_t bits, bool packed) {
  if (w <= 0 || h <= 0 || bits <= 0) return 0;
  const uint64_t samples = uint64_t(w) * uint64_t(h);
  if (packed && (bits == 10 || bits == 12)) return samples * uint64_t(bits) / 8;
  return samples * uint64_t((bits + 7) / 8);
}

void CheckCapacity(TFrameStorage &s, uint8_t arg) {
  const int32_t w = 8 * (arg & 15), h = 2 * (arg >> 4 & 7), bits = arg & 0x80 ? 12 : 8;
  const uint64_t slot = (StoredBytes(w, h, bits, s.F.Packed) + 15) / 16 * 16;
  const uint64_t fit = s.F.Allocation == StorageNone || slot == 0 ? 0 : s.F.CapacityBytes / slot;
  FuzzCheck(s.CalcCapacity(w, h, bits) == fit, "a geometry's capacity is the frames that fit");
}

void CheckFrameSize(TFrameStorage &s, uint8_t) {
  FuzzCheck(s.F.FrameSize == StoredBytes(s.F.Width, s.F.Height, s.F.Bits, s.F.Packed) || s.F.Allocation == StorageNone,
            "a stored frame takes what its geometry and packing give");
}
}  // namespace

FUZZ_ASAN_OPTIONS(FUZZ_FAST_ASAN_OPTIONS)

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  UseSmallStorageFigures();
  for (uint8_t mode : {StorageNone, StorageFile, StorageMemory}) {
    buffers[mode] = new TFrameStorage;
    buffers[mode]->SetTempDir(FuzzDir().path());
    buffers[mode]->SetAllocation(mode);
    FuzzCheck(buffers[mode]->F.Allocation == mode, "the buffer takes its allocation");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  TFrameStorage &s = *buffers[data[0] % 3];
  s.SetWidth(16);
  s.SetHeight(16);
  s.SetBits(8);
  s.SetPacked(false);
  s.Reset();  // as a recording starts
  FuzzCheck(s.F.Count == 0, "each input starts without frames");
  RunStorageProgram(s, data + 1, size - 1, CheckCapacity, CheckFrameSize);
  return 0;
}
