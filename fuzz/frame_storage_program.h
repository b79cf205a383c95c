// The little program of calls that the recording buffer's targets run, one or two input
// bytes each: geometry, sample width, packing, two calls the target chooses (ops 4 and 5),
// reset, frames added and frames read back by index. Every frame read is compared with what
// was written (less the bits that packing drops), and the buffer's count with the frames
// kept.
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "frame_storage.h"
#include "fuzz_env.h"

using TStorageFrame = std::vector<uint8_t>;

// A frame of the buffer's format from a seed byte.
inline TStorageFrame MakeStorageFrame(const TFrameStorage &s, uint8_t seed) {
  TStorageFrame f(size_t(s.F.Width) * size_t(s.F.Height) * size_t((s.F.Bits + 7) / 8));
  uint32_t x = seed * 2654435761u + 1;
  for (uint8_t &b : f) b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
  return f;
}

// What reading gives back: packing keeps only the low 10 or 12 bits of each sample.
inline TStorageFrame AsStored(const TFrameStorage &s, TStorageFrame f) {
  if (s.F.Packed && (s.F.Bits == 10 || s.F.Bits == 12))
    for (size_t i = 1; i < f.size(); i += 2) f[i] &= uint8_t((1 << (s.F.Bits - 8)) - 1);
  return f;
}

using TStorageCall = std::function<void(TFrameStorage &, uint8_t arg)>;

// Runs at most 64 calls of `program` on `s`.
inline void RunStorageProgram(TFrameStorage &s, const uint8_t *program, size_t size, const TStorageCall &op4,
                              const TStorageCall &op5) {
  static const int32_t kBits[] = {8, 10, 12, 24, 14, 0};
  std::vector<TStorageFrame> kept;  // what frames 0 .. Count - 1 read back as
  for (size_t pc = 0; pc + 1 < size && pc < 128; pc += 2) {
    const uint8_t op = program[pc] % 9, arg = program[pc + 1];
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
        TStorageFrame got(MakeStorageFrame(s, 0).size() + 16, 0xEE);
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
    // Whatever dropped the frames dropped them all.
    FuzzCheck(s.F.Count == kept.size() || s.F.Count == 0, "frames are kept or all dropped");
    if (s.F.Count == 0) kept.clear();
  }
}
