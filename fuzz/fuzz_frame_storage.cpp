// The recording buffer driven by a little program of calls, one or two input bytes each:
// geometry, sample width, packing, allocation (disk, memory or none), file name, reset,
// frames added and frames read back by index. Every frame read is compared with what was
// written (less the bits that packing drops), and the buffer's count with the frames kept;
// a setter drops the frames exactly when it changes what a stored frame is.
#include <algorithm>
#include <array>
#include <vector>

#include "frame_storage.h"
#include "fuzz_env.h"
#include "vm_disk.h"
#include "vm_memory.h"

namespace {
constexpr uint64_t MiB = 1 << 20;
using Frame = std::vector<uint8_t>;

// A frame of the buffer's format from a seed byte.
Frame MakeFrame(const TFrameStorage &s, uint8_t seed) {
  Frame f(size_t(s.F.Width) * size_t(s.F.Height) * size_t((s.F.Bits + 7) / 8));
  uint32_t x = seed * 2654435761u + 1;
  for (uint8_t &b : f) b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
  return f;
}

bool StoredPacked(const TFrameStorage &s) { return s.F.Packed && (s.F.Bits == 10 || s.F.Bits == 12); }

// What reading gives back: packing keeps only the low 10 or 12 bits of each sample.
Frame AsRead(const TFrameStorage &s, Frame f) {
  if (StoredPacked(s))
    for (size_t i = 1; i < f.size(); i += 2) f[i] &= uint8_t((1 << (s.F.Bits - 8)) - 1);
  return f;
}

// What a stored frame is: width, height, sample width and whether it is packed.
std::array<int32_t, 4> StoredFormat(const TFrameStorage &s) {
  return {s.F.Width, s.F.Height, s.F.Bits, StoredPacked(s)};
}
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
  static const int32_t kBits[] = {8, 10, 12, 24, 14, 0};
  TFrameStorage s;
  s.SetTempDir(FuzzDir().path());
  std::vector<Frame> kept;  // what frames 0 .. Count - 1 read back as
  for (size_t pc = 0; pc + 1 < size && pc < 128; pc += 2) {
    const uint8_t op = data[pc] % 9, arg = data[pc + 1];
    const std::array<int32_t, 4> format = StoredFormat(s);
    const uint32_t count = s.F.Count;
    switch (op) {
      case 0: s.SetWidth(arg - 8); break;            // -8 .. 247
      case 1: s.SetHeight(arg % 72 - 4); break;      // -4 .. 67
      case 2: s.SetBits(kBits[arg % std::size(kBits)]); break;
      case 3: s.SetPacked(arg & 1); break;
      case 4: s.SetAllocation(arg % 3); break;
      case 5: s.SetTempFile(arg & 1 ? "other.tmp" : ""); break;
      case 6: s.Reset(); break;
      case 7: {
        const Frame f = MakeFrame(s, arg);
        const uint32_t before = s.F.Count;
        const bool added = s.AddFrame(f.data());
        FuzzCheck(s.F.Count == before + (added ? 1 : 0), "a frame counts only when added");
        FuzzCheck(!added || s.F.Count <= s.F.Capacity, "never more frames than fit");
        if (added) kept.push_back(AsRead(s, f));
        break;
      }
      case 8: {
        const int64_t index = s.F.Count == 0 ? arg : arg % (int64_t(s.F.Count) + 2) - 1;
        Frame got(MakeFrame(s, 0).size() + 16, 0xEE);
        const bool read = s.GetFrame(got.data(), index);
        FuzzCheck(read == (index >= 0 && index < int64_t(s.F.Count)), "a stored index reads, no other");
        if (read) {
          FuzzCheck(std::equal(kept[size_t(index)].begin(), kept[size_t(index)].end(), got.begin()),
                    "a frame reads back as it was written");
          FuzzCheck(std::all_of(got.begin() + ptrdiff_t(kept[size_t(index)].size()), got.end(),
                                [](uint8_t b) { return b == 0xEE; }),
                    "nothing is written past the frame");
        } else {
          FuzzCheck(std::all_of(got.begin(), got.end(), [](uint8_t b) { return b == 0xEE; }),
                    "a refused read leaves the destination alone");
        }
        break;
      }
    }
    // A format setter drops the frames exactly when it changes what a stored frame is.
    if (op <= 3) {
      FuzzCheck(s.F.Count == (StoredFormat(s) == format ? count : 0), "frames go only with their format");
    }
    // Whatever dropped the frames dropped them all.
    FuzzCheck(s.F.Count == kept.size() || s.F.Count == 0, "frames are kept or all dropped");
    if (s.F.Count == 0) kept.clear();
  }
  return 0;
}
