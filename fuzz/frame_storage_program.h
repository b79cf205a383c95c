// The little program of calls that the recording buffer's targets run, one or two input
// bytes each: geometry, sample width, packing, two calls the target chooses (ops 4 and 5),
// reset, frames added and frames read back by index. Every frame read is compared with what
// was written (less the bits that packing drops), and the buffer's count with the frames
// kept; a setter drops the frames exactly when it changes what a stored frame is.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "frame_storage.h"
#include "fuzz_env.h"
#include "vm_disk.h"
#include "vm_memory.h"

using TStorageFrame = std::vector<uint8_t>;

// Small figures for the whole run, so that memory mode takes 2 MiB and disk mode a few MiB
// of file in the target's folder.
inline void UseSmallStorageFigures() {
  constexpr uint64_t MiB = 1 << 20;
  static const plat::MemoryFigures memory{2 * MiB, 64 * MiB};
  static const plat::DiskFigures disk{4 * MiB, 64 * MiB};
  FuzzDir();
  plat::SetMemoryFiguresOverride(&memory);
  plat::SetDiskFiguresOverride(&disk);
}

// Bytes of one unpacked frame of the buffer's format.
inline size_t StorageFrameBytes(const TFrameStorage &s) {
  return size_t(s.F.Width) * size_t(s.F.Height) * size_t((s.F.Bits + 7) / 8);
}

// The largest frame a program makes: 240 x 66 samples of 24 bits.
constexpr size_t kMaxStorageFrameBytes = 240 * 66 * 3;

// A frame of the buffer's format from a seed byte: a window, which the seed places, into
// one block of pseudo-random bytes.
inline TStorageFrame MakeStorageFrame(const TFrameStorage &s, uint8_t seed) {
  constexpr size_t kStep = 131;
  static const TStorageFrame pool = [] {
    TStorageFrame bytes(kMaxStorageFrameBytes + 256 * kStep);
    uint32_t x = 1;
    for (uint8_t &b : bytes) b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
    return bytes;
  }();
  const size_t size = std::min(StorageFrameBytes(s), kMaxStorageFrameBytes);
  const auto from = pool.begin() + ptrdiff_t(seed * kStep);
  return TStorageFrame(from, from + ptrdiff_t(size));
}

// Whether `n` bytes at `p` all hold the filler 0xEE.
inline bool AllFiller(const uint8_t *p, size_t n) {
  static const TStorageFrame filler(kMaxStorageFrameBytes + 16, 0xEE);
  return n <= filler.size() && std::memcmp(p, filler.data(), n) == 0;
}

inline bool StoredPacked(const TFrameStorage &s) { return s.F.Packed && (s.F.Bits == 10 || s.F.Bits == 12); }

// What reading gives back: packing keeps only the low 10 or 12 bits of each sample.
inline TStorageFrame AsStored(const TFrameStorage &s, TStorageFrame f) {
  if (StoredPacked(s))
    for (size_t i = 1; i < f.size(); i += 2) f[i] &= uint8_t((1 << (s.F.Bits - 8)) - 1);
  return f;
}

// What a stored frame is: width, height, sample width and whether it is packed.
inline std::array<int32_t, 4> StoredFormat(const TFrameStorage &s) {
  return {s.F.Width, s.F.Height, s.F.Bits, StoredPacked(s)};
}

using TStorageCall = std::function<void(TFrameStorage &, uint8_t arg)>;

// Runs at most 64 calls of `program` on `s`.
inline void RunStorageProgram(TFrameStorage &s, const uint8_t *program, size_t size, const TStorageCall &op4,
                              const TStorageCall &op5) {
  static const int32_t kBits[] = {8, 10, 12, 24, 14, 0};
  std::vector<TStorageFrame> kept;  // what frames 0 .. Count - 1 read back as
  for (size_t pc = 0; pc + 1 < size && pc < 128; pc += 2) {
    const uint8_t op = program[pc] % 9, arg = program[pc + 1];
    const std::array<int32_t, 4> format = StoredFormat(s);
    const uint32_t count = s.F.Count;
    switch (op) {
      case 0: s.SetWidth(arg - 8); break;            // -8 .. 247
      case 1: s.SetHeight(arg % 72 - 4); break;      // -4 .. 67
      case 2: s.SetBits(kBits[arg % std::size(kBits)]); break;
      case 3: s.SetPacked(arg & 1); break;
      case 4: op4(s, arg); break;
      case 5: op5(s, arg); break;
      case 6: s.Reset(); break;
      case 7: {
        const TStorageFrame f = MakeStorageFrame(s, arg);
        const uint32_t before = s.F.Count;
        const bool added = s.AddFrame(f.data());
        FuzzCheck(s.F.Count == before + (added ? 1 : 0), "a frame counts only when added");
        FuzzCheck(!added || s.F.Count <= s.F.Capacity, "never more frames than fit");
        if (added) kept.push_back(AsStored(s, f));
        break;
      }
      case 8: {
        const int64_t index = s.F.Count == 0 ? arg : arg % (int64_t(s.F.Count) + 2) - 1;
        TStorageFrame got(StorageFrameBytes(s) + 16, 0xEE);
        const bool read = s.GetFrame(got.data(), index);
        FuzzCheck(read == (index >= 0 && index < int64_t(s.F.Count)), "a stored index reads, no other");
        if (read) {
          const TStorageFrame &want = kept[size_t(index)];
          FuzzCheck(std::equal(want.begin(), want.end(), got.begin()), "a frame reads back as it was written");
          FuzzCheck(AllFiller(got.data() + want.size(), got.size() - want.size()), "nothing is written past the frame");
        } else {
          FuzzCheck(AllFiller(got.data(), got.size()), "a refused read leaves the destination alone");
        }
        break;
      }
    }
    // A format setter drops the frames exactly when it changes what a stored frame is.
    if (op <= 3) FuzzCheck(s.F.Count == (StoredFormat(s) == format ? count : 0), "frames go only with their format");
    // Whatever dropped the frames dropped them all.
    FuzzCheck(s.F.Count == kept.size() || s.F.Count == 0, "frames are kept or all dropped");
    if (s.F.Count == 0) kept.clear();
  }
}
