// LutHist kernels: the frame conversion slots, flips, window copies, look-up table drawing
// and histograms against small models, and every vector kernel against the reference.
#include "lut_hist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "lut_hist_rows.h"
#include "page_end_buffer.h"
#include "picture_kinds.h"

namespace {

// A frame in the kernels' layout: bytes for 8 bits, little-endian words otherwise.
struct Frame {
  // w and h count samples. Bits 8 means one byte per sample; any other depth means two.
  int w = 0, h = 0;
  uint32_t bits = 8;
  std::vector<uint8_t> bytes;

  Frame(int width, int height, uint32_t sampleBits)
      : w(width), h(height), bits(sampleBits), bytes(size_t(width) * height * SampleBytes()) {}
  size_t SampleBytes() const { return bits == 8 ? 1 : 2; }
  // Returns the raw stored value, without masking to bits.
  uint32_t At(int x, int y) const {
    const size_t i = size_t(y) * w + x;
    if (bits == 8) return bytes[i];
    uint16_t v;
    std::memcpy(&v, &bytes[2 * i], 2);
    return v;
  }
  void Set(int x, int y, uint32_t v) {
    const size_t i = size_t(y) * w + x;
    if (bits == 8)
      bytes[i] = uint8_t(v);
    else
      std::memcpy(&bytes[2 * i], &v, 2);  // little-endian
  }
};

// Wide frames get any 16-bit value, so that clamps and masks are exercised.
Frame RandomFrame(int w, int h, uint32_t bits, uint32_t seed) {
  Frame f(w, h, bits);
  // A fixed seed, so the same arguments always give the same frame.
  std::mt19937 rng(seed);
  for (auto &b : f.bytes) b = uint8_t(rng());
  return f;
}

// Sample i of a little-endian word buffer: low byte first.
uint32_t Word(const std::vector<uint8_t> &bytes, size_t i) {
  return bytes[2 * i] | bytes[2 * i + 1] << 8;
}

// Selects an instruction set for the life of the object and restores the previous one.
class IsaScope {
 public:
  // previous_ is declared before ok_, so it is initialised first and records the set in use before
  // LutHistSelect changes it. With the fields reversed, the destructor would put back the newly
  // selected set.
  explicit IsaScope(TKernelIsa isa) : previous_(LutHistCurrent()), ok_(LutHistSelect(isa)) {}
  // Restores the recorded set whether or not the selection succeeded.
  ~IsaScope() { LutHistSelect(previous_); }
  bool ok() const { return ok_; }

 private:
  TKernelIsa previous_;
  bool ok_;
};

// Each temporary scope selects a set and restores the previous one at the end of its statement.
// The result lists only the sets LutHistSelect accepts on this host, and the current set is
// unchanged afterwards. The reference is not included; callers add it.
std::vector<TKernelIsa> VectorIsas() {
  std::vector<TKernelIsa> out;
  for (TKernelIsa isa : {TKernelIsa::Sse2, TKernelIsa::Avx2})
    if (IsaScope(isa).ok()) out.push_back(isa);
  return out;
}

// ---- ConvertFrame -----------------------------------------------------------------------

struct Converted {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> hist;
};

// What a slot produces, written pixel by pixel from the mode bits.
Converted ConvertModel(uint32_t mode, const Frame &f) {
  // Mode bits: 1 halves, 2 counts a histogram, 4 reduces wide samples to a byte (and means nothing
  // at 8 bits), 8 reverses the output rows.
  const bool wide = f.bits != 8, half = mode & 1, count = mode & 2, reduce = wide && (mode & 4),
             reverse = mode & 8;
  // Odd sizes truncate: a 35 x 5 frame halves to 17 x 2, and a 1 x 1 frame to nothing.
  const int ow = half ? f.w / 2 : f.w, oh = half ? f.h / 2 : f.h;
  const size_t outBytes = wide && !reduce ? 2 : 1;
  // The reduction shift is bits - 8, capped at 16: 2 for 10 bits, 4 for 12, 8 for 16.
  const unsigned shift = wide ? std::min(f.bits - 8, 16u) : 0;
  Converted c{std::vector<uint8_t>(size_t(ow) * oh * outBytes), {}};
  for (int oy = 0; oy < oh; ++oy)
    for (int ox = 0; ox < ow; ++ox) {
      // A half-size output (ox, oy) reads source (2ox + 1, 2oy): the odd column of each even row.
      uint32_t v = half ? f.At(2 * ox + 1, 2 * oy) : f.At(ox, oy);
      // When reducing at 12 bits, 4095 >> 4 = 255 and 4096 >> 4 = 256, which clamps to 255.
      // Unreduced wide half-size samples clamp to 32767; full-size ones pass through unchanged.
      if (reduce)
        v = std::min(v >> shift, 255u);
      else if (wide && half)
        v = std::min(v, 32767u);
      // With reversal, output row oy is written at row oh - 1 - oy.
      const size_t i = size_t(reverse ? oh - 1 - oy : oy) * ow + ox;
      if (outBytes == 1)
        c.bytes[i] = uint8_t(v);
      else
        std::memcpy(&c.bytes[2 * i], &v, 2);
    }
  // Counting covers every source sample, not only those a half-size output keeps. Wide samples are
  // masked to 12 bits, so 4101 falls in bin 5; 8-bit samples fall in bins 0..255.
  if (count) {
    c.hist.assign(kConvertHistogramBins, 0);
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) ++c.hist[wide ? f.At(x, y) & 0xFFF : f.At(x, y)];
  }
  return c;
}

// The bytes the kernel writes: one per output sample, or two when a wide sample is kept unreduced.
// At 8 bits `wide` is false, so mode 4 changes nothing here either.
size_t OutputBytes(uint32_t mode, const Frame &f) {
  const bool half = mode & 1, reduce = mode & 4, wide = f.bits != 8;
  const size_t samples = half ? size_t(f.w / 2) * (f.h / 2) : size_t(f.w) * f.h;
  return samples * (wide && !reduce ? 2 : 1);
}

// Runs ConvertFrame with the source, destination and histogram each at the end of a page.
Converted RunConvert(uint32_t mode, const Frame &f) {
  // Source and destination each end at their buffer's end, so a read or write past them faults.
  // Each buffer gets at least 2 bytes even when the data is empty.
  PageEndBuffer src(std::max<size_t>(f.bytes.size(), 2)),
      dst(std::max<size_t>(OutputBytes(mode, f), 2));
  PageEndBuffer hist(kConvertHistogramBins * 4);
  uint8_t *source = src.data() + src.size() - f.bytes.size();
  std::memcpy(source, f.bytes.data(), f.bytes.size());
  dst.fill(0xA5);
  // With every byte 0xFF, the result matches the model, which counts from zero, only if the kernel
  // clears each bin itself.
  hist.fill(0xFF);
  // Arguments are histogram, mode, bits, height, width, destination, source. The histogram is null
  // when the mode lacks bit 2.
  ConvertFrame((mode & 2) ? hist.as<uint32_t>() : nullptr, mode, f.bits, f.h, f.w,
               dst.data() + dst.size() - OutputBytes(mode, f), source);
  Converted c;
  // Only the output's own bytes are kept, not the destination's unused leading bytes.
  c.bytes.assign(dst.data() + dst.size() - OutputBytes(mode, f), dst.data() + dst.size());
  if (mode & 2) c.hist.assign(hist.as<uint32_t>(), hist.as<uint32_t>() + kConvertHistogramBins);
  return c;
}

// Slots 0..31: the low four bits are the mode. A slot with 16 set uses a wide frame whose depth
// follows slot % 3, so slot 21 is 10 bits with mode 5, half-size and reduced.
TEST(ConvertFrame, EverySlotMatchesTheModelOnEveryIsa) {
  // Widths 35 and 257, a 1 x 1 frame and odd heights leave remainders after halving and after
  // whole vector runs.
  const struct { int w, h; } sizes[] = {{48, 6}, {16, 2}, {35, 5}, {1, 1}, {3, 2}, {257, 3}};
  std::vector<TKernelIsa> isas = VectorIsas();
  isas.push_back(TKernelIsa::Reference);
  // The reference runs too, so it is held to the model as well.
  for (TKernelIsa isa : isas) {
    IsaScope scope(isa);
    for (uint32_t slot = 0; slot < 32; ++slot)
      for (auto [w, h] : sizes) {
        const uint32_t bits = slot & 16 ? (slot % 3 == 0 ? 10 : slot % 3 == 1 ? 12 : 16) : 8;
        // The seed differs for each slot and width.
        const Frame f = RandomFrame(w, h, bits, slot * 131 + w);
        const Converted want = ConvertModel(slot & 15, f), got = RunConvert(slot & 15, f);
        EXPECT_EQ(got.bytes, want.bytes)
            << KernelIsaName(isa) << " slot " << slot << " " << w << "x" << h;
        EXPECT_EQ(got.hist, want.hist)
            << KernelIsaName(isa) << " slot " << slot << " " << w << "x" << h;
      }
  }
}

TEST(ConvertFrame, VectorKernelsMatchTheReferenceOnLargeFrames) {
  const struct {
    int w, h;
    uint32_t bits;
  } frames[] = {{768, 576, 8}, {768, 576, 10}, {944, 625, 12}, {1023, 33, 16}, {720, 481, 14}};
  for (auto [w, h, bits] : frames) {
    const Frame f = RandomFrame(w, h, bits, uint32_t(w * h));
    for (uint32_t mode = 0; mode < 16; ++mode) {
      // The reference result is taken in its own scope, which puts the previous set back before
      // the vector sets run.
      Converted ref;
      {
        IsaScope scope(TKernelIsa::Reference);
        ref = RunConvert(mode, f);
      }
      for (TKernelIsa isa : VectorIsas()) {
        IsaScope scope(isa);
        const Converted got = RunConvert(mode, f);
        EXPECT_TRUE(got.bytes == ref.bytes && got.hist == ref.hist)
            << KernelIsaName(isa) << " mode " << mode << " " << w << "x" << h << "x" << bits;
      }
    }
  }
}

TEST(ConvertFrame, EightBitFramesIgnoreReduce) {
  const Frame f = RandomFrame(32, 4, 8, 7);
  for (uint32_t mode : {0u, 8u, 1u, 9u})
    EXPECT_EQ(RunConvert(mode | 4, f).bytes, RunConvert(mode, f).bytes) << mode;
  // Mode 4 on an 8-bit frame is an exact copy.
  EXPECT_EQ(RunConvert(4, f).bytes, f.bytes);
}

// 10-bit: 512 >> 2 = 128, 3 >> 2 = 0, and 1100 >> 2 = 275, which clamps to 255. 16-bit: 0x1234 >>
// 8 = 0x12. 14-bit: 0x3FFF >> 6 = 255.
TEST(ConvertFrame, ReduceShiftsAndClamps) {
  const struct {
    uint32_t bits, in, out;
  } cases[] = {{10, 1023, 255},    {10, 1100, 255},    {10, 512, 128},
               {10, 3, 0},         {12, 4095, 255},    {12, 4096, 255},
               {16, 0x1234, 0x12}, {16, 0xFFFF, 0xFF}, {14, 0x3FFF, 255}};
  for (auto [bits, in, out] : cases) {
    Frame f(16, 2, bits);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 16; ++x) f.Set(x, y, in);
    // Every sample is equal, so the reversed (12) and half-size (5) outputs must hold the same
    // byte everywhere.
    for (uint32_t mode : {4u, 12u, 5u}) {
      const Converted c = RunConvert(mode, f);
      EXPECT_TRUE(std::all_of(c.bytes.begin(), c.bytes.end(), [&](uint8_t b) { return b == out; }))
          << bits << " " << in << " mode " << mode;
    }
  }
}

// 16 x 2 halves to 8 x 1 words, 16 bytes. Word k reads column 2k + 1 of row 0: 40000 clamps to
// 32767, 32767 and 123 pass, and column 7 is 0. Mode 5 reduces first, giving 40000 >> 8 = 156.
TEST(ConvertFrame, WideHalfSizeKeepsOddSamplesUpTo32767) {
  Frame f(16, 2, 16);
  f.Set(1, 0, 40000);
  f.Set(3, 0, 32767);
  f.Set(5, 0, 123);
  f.Set(4, 0, 50000);  // even column: dropped
  f.Set(1, 1, 60000);  // odd row: dropped
  const Converted c = RunConvert(1, f);
  ASSERT_EQ(c.bytes.size(), 16u);
  EXPECT_EQ(Word(c.bytes, 0), 32767u);
  EXPECT_EQ(Word(c.bytes, 1), 32767u);
  EXPECT_EQ(Word(c.bytes, 2), 123u);
  EXPECT_EQ(Word(c.bytes, 3), 0u);
  EXPECT_EQ(RunConvert(5, f).bytes[0], 40000 >> 8);  // reduced half size is not limited
}

TEST(ConvertFrame, ReverseRowOrder) {
  Frame two(16, 2, 8);
  for (int x = 0; x < 16; ++x) two.Set(x, 0, 1), two.Set(x, 1, 2);
  const Converted swapped = RunConvert(8, two);
  EXPECT_EQ(swapped.bytes[0], 2);
  EXPECT_EQ(swapped.bytes[16], 1);

  Frame four(16, 4, 8);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) four.Set(x, y, uint32_t(y * 16 + x));
  // Half-size and reversed: 16 x 4 becomes 8 x 2, built from the odd columns of rows 0 and 2 and
  // written in reverse order.
  const Converted half = RunConvert(8 + 1, four);
  ASSERT_EQ(half.bytes.size(), 16u);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(half.bytes[x], 2 * 16 + 2 * x + 1) << "output row 0 holds source row 2";
    EXPECT_EQ(half.bytes[8 + x], 2 * x + 1) << "output row 1 holds source row 0";
  }
}

// 4101 masks to bin 5; the other 31 of the 16 x 2 samples are zero.
TEST(ConvertFrame, HistogramIsZeroedAndCoversEverySourceRow) {
  Frame wide(16, 2, 12);
  wide.Set(0, 0, 4101);
  const Converted w = RunConvert(2, wide);
  EXPECT_EQ(w.hist[5], 1u);
  EXPECT_EQ(w.hist[0], 31u);

  const Frame f = RandomFrame(32, 5, 8, 3);  // odd height: the last row is counted too
  // Modes 2, 3 and 11 add half size and reversal. The total stays 32 * 5 = 160, and no 8-bit
  // sample reaches bin 256.
  for (uint32_t mode : {2u, 3u, 11u}) {
    const Converted c = RunConvert(mode, f);
    EXPECT_TRUE(std::all_of(c.hist.begin() + 256, c.hist.end(), [](uint32_t n) { return n == 0; }));
    uint64_t total = 0;
    for (uint32_t n : c.hist) total += n;
    EXPECT_EQ(total, 32u * 5) << mode;
  }
}

// Width or height zero or negative: the bins are still cleared, and the destination keeps its 9.
TEST(ConvertFrame, EmptyFramesWriteNothingButStillClearTheHistogram) {
  uint8_t dst[4] = {9, 9, 9, 9};
  const uint8_t src[4] = {};
  std::vector<uint32_t> hist(kConvertHistogramBins, 7);
  for (auto [w, h] : {std::pair{0, 2}, {16, 0}, {-16, 2}, {16, -2}}) {
    ConvertFrame(hist.data(), 2, 8, h, w, dst, src);
    EXPECT_EQ(std::count(hist.begin(), hist.end(), 0u), kConvertHistogramBins);
    EXPECT_EQ(dst[0], 9);
  }
}

// ---- row kernels --------------------------------------------------------------------------

const std::pair<TKernelIsa, const LutRowKernels *> kVectorTables[] = {{TKernelIsa::Sse2, &kLutRowsSse2},
                                                                  {TKernelIsa::Avx2, &kLutRowsAvx2}};

// Runs one row kernel of `table` into a page-end buffer and of the reference into a vector,
// both of n samples of Out, and tells whether they wrote the same.
template <typename Out, typename Run>
bool SameRow(const LutRowKernels &table, size_t n, Run run) {
  // The vector result ends at a page. The reference result goes into an ordinary vector of the
  // same size and the same 0x5A fill, so comparing whole buffers also catches a write before the
  // run's start.
  PageEndBuffer got(std::max<size_t>(n * sizeof(Out), 2));
  std::vector<uint8_t> want(got.size(), 0x5A);
  got.fill(0x5A);
  // Both calls write n samples ending at their buffer's end.
  run(table, reinterpret_cast<Out *>(got.data() + got.size() - n * sizeof(Out)));
  run(kLutRowsReference, reinterpret_cast<Out *>(want.data() + want.size() - n * sizeof(Out)));
  return std::memcmp(got.data(), want.data(), want.size()) == 0;
}

TEST(RowKernels, VectorTablesMatchTheReferenceAtEveryLength) {
  std::mt19937 rng(5);
  for (auto [isa, k] : kVectorTables) {
    // The temporary scope only checks that the host can run this set; the kernels are then called
    // through the table directly.
    if (!IsaScope(isa).ok()) continue;
    for (size_t n = 0; n <= 140; ++n) {
      // The word buffer holds 2n words, and the byte buffer gets the first 2n of those same random
      // bytes.
      PageEndBuffer bytes(std::max<size_t>(2 * n, 2)), words(std::max<size_t>(4 * n, 2));
      for (size_t i = 0; i < words.size(); ++i) words.data()[i] = uint8_t(rng());
      std::memcpy(bytes.data(), words.data(), bytes.size());
      // The inputs start 2n samples before their pages end, and Reduce starts n words later, so
      // each kernel's input runs right up to a page end.
      const uint8_t *in8 = bytes.data() + bytes.size() - 2 * n;
      const uint16_t *in16 = words.as<uint16_t>() + (words.size() / 2 - 2 * n);
      // The shift is drawn from 0..16.
      const unsigned shift = unsigned(rng() % 17);
      const std::string at = std::string(KernelIsaName(isa)) + " n=" + std::to_string(n);
      EXPECT_TRUE(
          SameRow<uint8_t>(*k, n, [&](auto &t, uint8_t *o) { t.Reduce(o, in16 + n, n, shift); }))
          << "Reduce " << at;
      EXPECT_TRUE(SameRow<uint8_t>(*k, n, [&](auto &t, uint8_t *o) { t.Half8(o, in8, n); }))
          << "Half8 " << at;
      EXPECT_TRUE(SameRow<uint16_t>(*k, n, [&](auto &t, uint16_t *o) { t.Half16(o, in16, n); }))
          << "Half16 " << at;
      EXPECT_TRUE(
          SameRow<uint8_t>(*k, n, [&](auto &t, uint8_t *o) { t.HalfReduce(o, in16, n, shift); }))
          << "HalfReduce " << at;
    }
  }
}

TEST(RowKernels, VectorSwapExchangesExactlyTheRun) {
  std::mt19937 rng(9);
  for (auto [isa, k] : kVectorTables) {
    if (!IsaScope(isa).ok()) continue;
    // n = 0 must change nothing. For n of 1 or more each buffer is exactly n bytes, so the whole
    // contents swap.
    for (size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 63, 100, 4099}) {
      PageEndBuffer a(std::max<size_t>(n, 1)), b(std::max<size_t>(n, 1));
      for (size_t i = 0; i < a.size(); ++i)
        a.data()[i] = uint8_t(rng()), b.data()[i] = uint8_t(rng());
      const std::vector<uint8_t> wasA(a.data(), a.data() + a.size()),
          wasB(b.data(), b.data() + b.size());
      k->Swap(a.data() + a.size() - n, b.data() + b.size() - n, n);
      EXPECT_EQ(std::vector<uint8_t>(a.data(), a.data() + a.size()), n ? wasB : wasA) << n;
      EXPECT_EQ(std::vector<uint8_t>(b.data(), b.data() + b.size()), n ? wasA : wasB) << n;
    }
  }
}

// The banked counters only start above 8 samples per bin: sizes on both sides of that.
TEST(RowKernels, BankedCountsMatchTheReference) {
  const struct {
    size_t rows, width, stride;
  } shapes[] = {{1, 0, 0},       {1, 7, 7},       {3, 33, 40},     {1, 2047, 2047},
                {1, 2048, 2048}, {7, 4099, 4101}, {9, 4096, 4100}, {1, 70001, 70001}};
  std::mt19937 rng(11);
  for (auto [isa, k] : kVectorTables) {
    if (!IsaScope(isa).ok()) continue;
    for (auto [rows, width, stride] : shapes) {
      // The last row ends exactly at the page end. For 3 rows of 33 at stride 40 that is 2 * 40 +
      // 33 = 113 samples, and the 7 bytes between rows belong to no row.
      const size_t samples = rows ? (rows - 1) * stride + width : 0;
      PageEndBuffer bytes(std::max<size_t>(samples, 1)), words(std::max<size_t>(2 * samples, 2));
      // About one byte in five is 7, so that value repeats far more than any other.
      for (size_t i = 0; i < words.size(); ++i) words.data()[i] = uint8_t(rng() % 5 ? rng() : 7);
      std::memcpy(bytes.data(), words.data(), bytes.size());
      const uint8_t *in8 = bytes.data() + bytes.size() - samples;
      const uint16_t *in16 = words.as<uint16_t>() + (words.size() / 2 - samples);
      // Count8 runs only for masks up to 0xFF; Count16 runs for all, up to 65536 counters.
      for (uint32_t mask : {0x3Fu, 0xFFu, 0x3FFu, 0xFFFu, 0xFFFFu}) {
        // Both counter sets start at 1, so the vector kernel and the reference must handle prior
        // contents the same way.
        std::vector<uint32_t> got(mask + 1, 1), want(mask + 1, 1);
        if (mask <= 0xFF) {
          k->Count8(got.data(), in8, rows, width, stride, mask);
          kLutRowsReference.Count8(want.data(), in8, rows, width, stride, mask);
        }
        k->Count16(got.data(), in16, rows, width, stride, mask);
        kLutRowsReference.Count16(want.data(), in16, rows, width, stride, mask);
        EXPECT_EQ(got, want) << KernelIsaName(isa) << " " << rows << "x" << width << " mask " << mask;
      }
    }
  }
}

// ---- FlipImage ------------------------------------------------------------------------------

TEST(FlipImage, SwapsRowsAndKeepsAnOddMiddleRow) {
  // Heights 5, 3, 9 and 1 have a middle row that stays put, and 0 rows does nothing. Widths 7, 33
  // and 1000 are not multiples of 16 samples.
  const struct {
    uint32_t bits;
    int w, h;
  } cases[] = {{8, 16, 5}, {8, 16, 4},    {16, 16, 3}, {10, 7, 1},
               {8, 33, 2}, {12, 1000, 9}, {8, 5, 0}};
  for (TKernelIsa isa : [] {
         auto v = VectorIsas();
         v.push_back(TKernelIsa::Reference);
         return v;
       }()) {
    IsaScope scope(isa);
    for (auto [bits, w, h] : cases) {
      const Frame f = RandomFrame(w, h, bits, uint32_t(w + h));
      PageEndBuffer data(std::max<size_t>(f.bytes.size(), 2));
      uint8_t *rows = data.data() + data.size() - f.bytes.size();
      // An empty frame has no bytes, so the copy is skipped.
      if (!f.bytes.empty()) std::memcpy(rows, f.bytes.data(), f.bytes.size());
      // Arguments are bits, height, width, rows.
      FlipImage(bits, h, w, rows);
      // Row y must now hold the original row h - 1 - y.
      const size_t pitch = w * f.SampleBytes();
      for (int y = 0; y < h; ++y)
        EXPECT_EQ(0, std::memcmp(rows + y * pitch, &f.bytes[(h - 1 - y) * pitch], pitch))
            << KernelIsaName(isa) << " " << bits << "/" << w << "x" << h << " row " << y;
    }
  }
}

// ---- DrawImageRect ----------------------------------------------------------------------

constexpr uint8_t kUntouched = 0xEE;

// Source sample (x, y) of the window tests: distinct per row and column.
uint32_t Pattern(int x, int y) { return uint32_t((x * 7 + y * 31) & 0xFF); }

// Each sample is Pattern shifted up by bits - 8. Reducing by that shift gives Pattern back, and
// 8-bit frames hold it as is.
Frame PatternFrame(int w, int h, uint32_t bits) {
  Frame f(w, h, bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.Set(x, y, Pattern(x, y) << (bits - 8));
  return f;
}

TEST(DrawImageRect, PlacesTheSmallerSideWholeAndLeavesTheRestUntouched) {
  // Where the window lands: destination column, source column and copied samples per row;
  // destination row, source row and copied rows.
  const struct {
    int srcW, srcH, dstW, dstH, x, y;
    int dstCol, srcCol, copied, dstRow, srcRow, rows;
  } cases[] = {
      {640, 4, 1000, 4, 500, 0, 360, 0, 640, 0, 0, 4},  // frame narrower than the view
      {768, 2, 302, 2, 0, 0, 0, 0, 300, 0, 0, 2},       // copy width rounded down to 4
      {768, 2, 302, 2, 1000, 0, 0, 466, 300, 0, 0, 2},  // offset clamped to the last window
      {640, 2, 1000, 2, -1, 0, 360, 0, 640, 0, 0, 2},   // a negative offset is the largest
      {64, 10, 32, 4, 8, 3, 0, 8, 32, 0, 3, 4},        {64, 10, 32, 4, 8, -2, 0, 8, 32, 0, 6, 4},
      {32, 3, 40, 8, 0, 2, 0, 0, 32, 2, 0, 3},         {32, 3, 40, 8, 0, 99, 0, 0, 32, 5, 0, 3},
      {3, 2, 10, 2, 0, 0, 0, 0, 0, 0, 0, 2},  // narrower than one step: nothing copied
  };
  // On each axis the offset moves the smaller side inside the larger one, clamped to larger minus
  // smaller, and a negative offset counts as the largest. Source 768 into 302 clamps x = 1000 to
  // 768 - 302 = 466, and a 640-wide frame in a 1000-wide view sits at 1000 - 640 = 360. Rows are
  // copied whole and columns in steps of 4, so 302 gives 300 and a 3-wide frame gives 0.
  for (const auto &c : cases) {
    const Frame src = PatternFrame(c.srcW, c.srcH, 8);
    std::vector<uint8_t> dst(size_t(c.dstW) * c.dstH, kUntouched);
    // Arguments are flags, bits, y, x, then destination height, width and data, then source
    // height, width and data.
    DrawImageRect(0, 8, c.y, c.x, c.dstH, c.dstW, dst.data(), c.srcH, c.srcW, src.bytes.data());
    for (int y = 0; y < c.dstH; ++y)
      for (int x = 0; x < c.dstW; ++x) {
        const bool inside =
            x >= c.dstCol && x < c.dstCol + c.copied && y >= c.dstRow && y < c.dstRow + c.rows;
        const uint32_t want =
            inside ? Pattern(x - c.dstCol + c.srcCol, y - c.dstRow + c.srcRow) : kUntouched;
        ASSERT_EQ(dst[size_t(y) * c.dstW + x], want)
            << c.srcW << "->" << c.dstW << " at " << x << "," << y;
      }
  }
}

TEST(DrawImageRect, FlagsReduceAndReverse) {
  const Frame src = PatternFrame(21, 4, 10);
  // Reduced: 21 samples round down to 16; the rows are reversed by flag 8.
  std::vector<uint8_t> bytes(21 * 4, kUntouched);
  // Flags 4 | 8 reduce the 10-bit samples by a shift of 2 and reverse the rows.
  DrawImageRect(4 | 8, 10, 0, 0, 4, 21, bytes.data(), 4, 21, src.bytes.data());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 21; ++x)
      EXPECT_EQ(bytes[y * 21 + x], x < 16 ? Pattern(x, 3 - y) : kUntouched) << x << "," << y;
  // Kept wide: words into a 16-bit destination, 21 samples round down to 20.
  std::vector<uint16_t> words(21 * 4, 0xEEEE);
  // Without flag 4 the samples keep 10 bits, so the destination words hold Pattern << 2.
  DrawImageRect(0, 10, 0, 0, 4, 21, words.data(), 4, 21, src.bytes.data());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 21; ++x)
      EXPECT_EQ(words[y * 21 + x], x < 20 ? Pattern(x, y) << 2 : 0xEEEE) << x << "," << y;
  // Other flag bits are ignored, and an 8-bit source is never reduced.
  const Frame bytesSrc = PatternFrame(16, 2, 8);
  std::vector<uint8_t> plain(32, 0);
  DrawImageRect(0xF1 | 4, 8, 0, 0, 2, 16, plain.data(), 2, 16, bytesSrc.bytes.data());
  EXPECT_EQ(plain, bytesSrc.bytes);
}

TEST(DrawImageRect, PaddedDestinationRowsAndRefusedSizes) {
  const Frame src = PatternFrame(16, 3, 8);
  std::vector<uint8_t> dst(12 * 3, kUntouched);  // a 10-pixel-wide bitmap pads rows to 12
  // The last argument is a 12-byte destination pitch. x = 2 copies source columns 2..9, with 10
  // columns rounded down to 8, and pad bytes 8..11 stay untouched.
  DrawImageRect(0, 8, 0, 2, 3, 10, dst.data(), 3, 16, src.bytes.data(), 12);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(dst[y * 12 + x], x < 8 ? Pattern(x + 2, y) : kUntouched) << x << "," << y;
  const std::vector<uint8_t> before = dst;
  // Refused: zero destination width, negative destination height, zero source width or height, and
  // a pitch of 8 narrower than the 10-sample rows. None of these writes a byte.
  for (auto [dw, dh, sw, sh, pitch] : {std::array{0, 3, 16, 3, 0},
                                       {10, -1, 16, 3, 0},
                                       {10, 3, 0, 3, 0},
                                       {10, 3, 16, 0, 0},
                                       {10, 3, 16, 3, 8}})
    DrawImageRect(0, 8, 0, 0, dh, dw, dst.data(), sh, sw, src.bytes.data(), pitch);
  EXPECT_EQ(dst, before);
}

TEST(DrawImageRect, VectorReduceMatchesTheReference) {
  // The reference writes into an ordinary vector and each vector set into a page-end buffer, both
  // filled with 1 first. The 333 x 30 window starts at row 3 of the 781 x 37 12-bit frame, at
  // columns 0, 5, 13 and 200.
  const Frame src = RandomFrame(781, 37, 12, 21);
  for (int x : {0, 5, 13, 200}) {
    std::vector<uint8_t> want(333 * 30, 1);
    {
      IsaScope scope(TKernelIsa::Reference);
      DrawImageRect(4 | 8, 12, 3, x, 30, 333, want.data(), 37, 781, src.bytes.data());
    }
    for (TKernelIsa isa : VectorIsas()) {
      IsaScope scope(isa);
      PageEndBuffer got(want.size());
      got.fill(1);
      DrawImageRect(4 | 8, 12, 3, x, 30, 333, got.data(), 37, 781, src.bytes.data());
      EXPECT_EQ(0, std::memcmp(got.data(), want.data(), want.size()))
          << KernelIsaName(isa) << " x " << x;
    }
  }
}

// ---- DrawImageLut -----------------------------------------------------------------------

std::vector<uint16_t> TestLut(uint32_t bits) {
  // 2^bits entries of 0xA000 + 3i. Since 3 is odd, the entries stay distinct modulo 2^16 even at
  // 16 bits, and each has high bits set that an 8-bit destination drops.
  std::vector<uint16_t> lut(size_t{1} << bits);
  for (size_t i = 0; i < lut.size(); ++i) lut[i] = uint16_t(0xA000 + i * 3);
  return lut;
}

// Accepted: 8, 10, 12 or 14 bits into 8, and 10, 12 or 14 into the same depth. 16-bit sources,
// narrowing from 12 to 10, and widening are refused with no byte written.
TEST(DrawImageLut, RefusesUnsupportedPairsAndDrawsNothing) {
  const struct {
    uint32_t src, dst;
    bool ok;
  } pairs[] = {{8, 8, true},   {10, 8, true},   {12, 8, true},  {14, 8, true},   {10, 10, true},
               {12, 12, true}, {14, 14, true},  {16, 8, false}, {16, 16, false}, {10, 12, false},
               {8, 10, false}, {12, 10, false}, {9, 8, false},  {8, 16, false}};
  const std::vector<uint16_t> lut = TestLut(16);
  for (auto [srcBits, dstBits, ok] : pairs) {
    const Frame src = PatternFrame(16, 2, srcBits);
    // 64 bytes hold 16 x 2 samples of either size.
    std::vector<uint8_t> dst(16 * 2 * 2, kUntouched);
    // Arguments are table, y, x, then destination inverse, bits, height, width and data, then
    // source inverse, bits, height, width and data.
    EXPECT_EQ(DrawImageLut(lut.data(), 0, 0, true, dstBits, 2, 16, dst.data(), false, srcBits, 2,
                           16, src.bytes.data()),
              ok)
        << srcBits << "->" << dstBits;
    EXPECT_EQ(std::count(dst.begin(), dst.end(), kUntouched) == long(dst.size()), !ok)
        << srcBits << "->" << dstBits;
  }
}

// Rows map through picture order on both sides. A non-inverse 4-row source at y = 3 into an
// inverse 8-row destination sends memory row k to destination picture row 3 + k, which is memory
// row 7 - 3 - k: 4, 3, 2, 1. With an 8-row source and y = 2, the window begins at source picture
// row 2.
TEST(DrawImageLut, RowsLandOnTheSamePictureRows) {
  // Source memory rows 0..3 in ascending order, and the destination memory rows they reach.
  const struct {
    int srcH, dstH, y;
    bool srcInv, dstInv;
    int firstSrc;
    int dstRows[4];
  } cases[] = {
      {4, 8, 3, false, false, 0, {3, 4, 5, 6}}, {4, 8, 3, false, true, 0, {4, 3, 2, 1}},
      {4, 8, 3, true, true, 0, {1, 2, 3, 4}},   {4, 8, 3, true, false, 0, {6, 5, 4, 3}},
      {8, 4, 2, false, false, 2, {0, 1, 2, 3}}, {8, 4, 2, true, false, 2, {3, 2, 1, 0}},
      {8, 4, 2, true, true, 2, {0, 1, 2, 3}},   {8, 4, 2, false, true, 2, {3, 2, 1, 0}},
  };
  const std::vector<uint16_t> lut = TestLut(8);
  for (const auto &c : cases) {
    Frame src(16, c.srcH, 8);
    // y * 16 + x is unique per pixel, so each drawn entry identifies its source pixel.
    for (int y = 0; y < c.srcH; ++y)
      for (int x = 0; x < 16; ++x) src.Set(x, y, uint32_t(y * 16 + x));
    std::vector<uint8_t> dst(16 * size_t(c.dstH), kUntouched);
    ASSERT_TRUE(DrawImageLut(lut.data(), c.y, 0, c.dstInv, 8, c.dstH, 16, dst.data(), c.srcInv, 8,
                             c.srcH, 16, src.bytes.data()));
    std::vector<uint8_t> want(dst.size(), kUntouched);
    for (int k = 0; k < 4; ++k)
      for (int x = 0; x < 16; ++x)
        want[c.dstRows[k] * 16 + x] = uint8_t(lut[(c.firstSrc + k) * 16 + x]);
    EXPECT_EQ(dst, want) << c.srcH << "->" << c.dstH << " inverse " << c.srcInv << c.dstInv;
  }
}

// Row 0 holds 0x1400 | x, beyond 10 bits; masking with 0x3FF leaves x, so lut[x] is drawn. Row 1
// holds 1000 + x, which the mask leaves alone.
TEST(DrawImageLut, MasksSamplesAndRoundsTheWidth) {
  const std::vector<uint16_t> lut = TestLut(10);
  Frame src(7, 2, 10);
  for (int x = 0; x < 7; ++x)
    src.Set(x, 0, 0x1400 | uint32_t(x)), src.Set(x, 1, uint32_t(1000 + x));
  std::vector<uint8_t> bytes(14, kUntouched);
  std::vector<uint16_t> words(14, 0xEEEE);
  // 10-bit sources round 7 columns down to 6, whether drawn into bytes or into words.
  ASSERT_TRUE(DrawImageLut(lut.data(), 0, 0, false, 8, 2, 7, bytes.data(), false, 10, 2, 7,
                           src.bytes.data()));
  ASSERT_TRUE(DrawImageLut(lut.data(), 0, 0, false, 10, 2, 7, words.data(), false, 10, 2, 7,
                           src.bytes.data()));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 7; ++x) {
      // 8-bit destinations take the entry's low byte; 10-bit ones take the whole entry.
      const uint16_t entry = lut[src.At(x, y) & 0x3FF];
      EXPECT_EQ(bytes[y * 7 + x], x < 6 ? uint8_t(entry) : kUntouched) << x << "," << y;
      EXPECT_EQ(words[y * 7 + x], x < 6 ? entry : 0xEEEE) << x << "," << y;
    }
  const Frame narrow = PatternFrame(7, 2, 8);  // 8-bit rows round down to 4 samples
  std::vector<uint8_t> out(14, kUntouched);
  const std::vector<uint16_t> lut8 = TestLut(8);
  ASSERT_TRUE(DrawImageLut(lut8.data(), 0, 0, false, 8, 2, 7, out.data(), false, 8, 2, 7,
                           narrow.bytes.data()));
  for (int x = 0; x < 7; ++x)
    EXPECT_EQ(out[x], x < 4 ? uint8_t(lut8[Pattern(x, 0)]) : kUntouched) << x;
}

// 8-bit frames go through the shared table copy row: on every instruction set the same bytes
// as the reference, for windows of awkward widths at the far edges, in every pair of row
// orders, with the source and the destination ending at a page (a row reading or writing
// past its end faults) and a table whose high bytes must not reach the picture.
TEST(DrawImageLut, VectorRowsMatchTheReference) {
  // Random entries, high bytes included.
  std::vector<uint16_t> lut(256);
  std::mt19937 rng(31);
  for (uint16_t &e : lut) e = uint16_t(rng());
  const struct {
    int srcW, srcH, dstW, dstH, x, y;
  } windows[] = {{768, 576, 768, 576, 0, 0},  {781, 37, 333, 30, 448, 7}, {781, 37, 333, 30, 0, 0},
                 {37, 5, 100, 9, 63, 4},       {64, 3, 35, 2, 29, 1},      {1027, 2, 1027, 2, 0, 0},
                 {16, 2, 16, 2, 0, 0},         {4, 1, 7, 1, 0, 0}};
  for (const auto &c : windows) {
    Frame src(c.srcW, c.srcH, 8);
    for (auto &b : src.bytes) b = uint8_t(rng());
    // The source also ends at a page end.
    PageEndBuffer source(src.bytes.size());
    std::memcpy(source.data(), src.bytes.data(), src.bytes.size());
    const size_t dstBytes = size_t(c.dstW) * size_t(c.dstH);
    // inverse 0..3 covers all four pairs of source and destination row order.
    for (int inverse = 0; inverse < 4; ++inverse) {
      const bool srcInv = inverse & 1, dstInv = inverse & 2;
      std::vector<uint8_t> want(dstBytes, kUntouched);
      {
        IsaScope scope(TKernelIsa::Reference);
        ASSERT_TRUE(DrawImageLut(lut.data(), c.y, c.x, dstInv, 8, c.dstH, c.dstW, want.data(),
                                 srcInv, 8, c.srcH, c.srcW, source.data()));
      }
      for (TKernelIsa isa : VectorIsas()) {
        IsaScope scope(isa);
        PageEndBuffer got(dstBytes);
        got.fill(kUntouched);
        ASSERT_TRUE(DrawImageLut(lut.data(), c.y, c.x, dstInv, 8, c.dstH, c.dstW, got.data(),
                                 srcInv, 8, c.srcH, c.srcW, source.data()));
        EXPECT_EQ(0, std::memcmp(got.data(), want.data(), dstBytes))
            << KernelIsaName(isa) << " " << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x"
            << c.dstH << " at " << c.x << "," << c.y << " inverse " << srcInv << dstInv;
      }
    }
  }
  // The reference itself: the low byte of each entry.
  Frame src(768, 2, 8);
  // Sample i is i * 7 modulo 256.
  for (size_t i = 0; i < src.bytes.size(); ++i) src.bytes[i] = uint8_t(i * 7);
  std::vector<uint8_t> dst(src.bytes.size());
  IsaScope scope(TKernelIsa::Reference);
  ASSERT_TRUE(DrawImageLut(lut.data(), 0, 0, false, 8, 2, 768, dst.data(), false, 8, 2, 768,
                           src.bytes.data()));
  for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(dst[i], uint8_t(lut[src.bytes[i]])) << i;
}

// ---- CalcHistogram --------------------------------------------------------------------------

TEST(CalcHistogram, CountsMaskedSamplesIntoTwoToTheBitsCounters) {
  // The bin is sample & (2^bits - 1): 10-bit 0x0401 gives 1, 12-bit 4101 gives 5, 14-bit 0x4003
  // gives 3, 15-bit 0x8001 gives 1, and 16 bits are unmasked.
  const struct {
    uint32_t bits, sample, bin;
  } cases[] = {{8, 200, 200},   {10, 0x0401, 1}, {10, 1023, 1023},     {12, 4101, 5},
               {14, 0x4003, 3}, {15, 0x8001, 1}, {16, 0xFFFF, 0xFFFF}, {16, 40000, 40000}};
  for (auto [bits, sample, bin] : cases) {
    Frame f(16, 2, bits);
    f.Set(3, 1, sample);
    // One counter more than 2^bits, all set to 7. The first 2^bits are cleared before counting,
    // and the extra one must stay 7.
    std::vector<uint32_t> whole((size_t{1} << bits) + 1, 7), rect = whole;
    // CalcHistogram takes counters, bits, height, width and samples. CalcHistogramRect takes the
    // rectangle's height, width, top and left before the bits.
    CalcHistogram(whole.data(), bits, 2, 16, f.bytes.data());
    CalcHistogramRect(rect.data(), 2, 16, 0, 0, bits, 2, 16, f.bytes.data());
    EXPECT_EQ(whole[bin], 1u) << bits;
    EXPECT_EQ(whole[0], 31u) << bits;
    EXPECT_EQ(whole.back(), 7u) << "counter past 2^" << bits << " is not touched";
    EXPECT_EQ(whole, rect) << "the whole frame as a rectangle counts the same, bits " << bits;
  }
}

// Depths 0, 17 and 32 leave all 1024 counters at 7, not even cleared, for both calls.
TEST(CalcHistogram, BitsOutsideOneToSixteenLeaveTheCountersAlone) {
  const Frame f = RandomFrame(16, 2, 16, 1);
  for (uint32_t bits : {0u, 17u, 32u}) {
    std::vector<uint32_t> counters(1024, 7);
    CalcHistogram(counters.data(), bits, 2, 16, f.bytes.data());
    CalcHistogramRect(counters.data(), 1, 1, 0, 0, bits, 2, 16, f.bytes.data());
    EXPECT_EQ(std::count(counters.begin(), counters.end(), 7u), 1024) << bits;
  }
}

// The block at columns 5..11 and rows 2..4 holds 9 and the rest holds 1. The rectangle of height 3
// and width 7 at top 2, left 5 counts exactly those 21 samples.
TEST(CalcHistogramRect, CountsOnlyTheRectangle) {
  Frame f(32, 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 32; ++x) f.Set(x, y, x >= 5 && x < 12 && y >= 2 && y < 5 ? 9 : 1);
  std::vector<uint32_t> counters(256, 7);
  CalcHistogramRect(counters.data(), 3, 7, 2, 5, 8, 8, 32, f.bytes.data());
  EXPECT_EQ(counters[9], 21u);
  EXPECT_EQ(counters[1], 0u);
  // A rectangle reaching outside the frame is not counted (the counters are still zeroed).
  for (auto [h, w, top, left] :
       {std::array{3, 7, 6, 5}, {3, 28, 2, 5}, {1, 1, -1, 0}, {1, 1, 0, -1}, {0, 4, 0, 0}}) {
    // Top 6 + 3 rows passes 8, left 5 + 28 columns passes 32, then a negative top, a negative left
    // and a zero height. Each ends with all 256 counters at zero.
    std::fill(counters.begin(), counters.end(), 7);
    CalcHistogramRect(counters.data(), h, w, top, left, 8, 8, 32, f.bytes.data());
    EXPECT_EQ(std::count(counters.begin(), counters.end(), 0u), 256)
        << h << "x" << w << "@" << left << "," << top;
  }
}

// The generator is seeded by the kind, so a given kind and size always give the same frame.
Frame PictureFrame(int w, int h, uint32_t bits, TPicture kind) {
  Frame f(w, h, bits);
  std::mt19937 rng(static_cast<int>(kind));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      f.Set(x, y, PictureSample(kind, size_t(y) * w + x, size_t(x), size_t(w), 1u << bits, rng));
  return f;
}

// The vector kernels count with sub-histograms of 16-bit counters, more of them where values
// repeat: every kind of picture gives the reference's counters, also a million samples of one
// value, which overflow such counters many times over.
TEST(CalcHistogram, VectorCountsMatchTheReferenceOnEveryKindOfPicture) {
  for (uint32_t bits : {8u, 12u, 10u}) {
    // The 1024 x 1024 frames, a million samples, use only FillingPictures; 1040 x 578 runs
    // AllPictures.
    for (auto [w, h] : {std::pair{1040, 578}, {1024, 1024}}) {
      for (TPicture kind : h == 1024 ? std::span<const TPicture>(FillingPictures)
                                     : std::span<const TPicture>(AllPictures)) {
        const Frame f = PictureFrame(w, h, bits, kind);
        std::vector<uint32_t> want(size_t{1} << bits), wantRect = want;
        {
          IsaScope scope(TKernelIsa::Reference);
          CalcHistogram(want.data(), bits, h, w, f.bytes.data());
          // The rectangle of h - 10 by w - 48 at top 3, left 17 stays inside the frame: 3 + h - 10
          // < h and 17 + w - 48 < w.
          CalcHistogramRect(wantRect.data(), h - 10, w - 48, 3, 17, bits, h, w, f.bytes.data());
        }
        for (TKernelIsa isa : VectorIsas()) {
          IsaScope scope(isa);
          std::vector<uint32_t> got(want.size()), gotRect(want.size());
          CalcHistogram(got.data(), bits, h, w, f.bytes.data());
          CalcHistogramRect(gotRect.data(), h - 10, w - 48, 3, 17, bits, h, w, f.bytes.data());
          const std::string at = std::string(KernelIsaName(isa)) + " bits " +
                                 std::to_string(bits) + " picture " + std::to_string(int(kind)) + " " +
                                 std::to_string(w) + "x" + std::to_string(h);
          ASSERT_EQ(got, want) << at;
          ASSERT_EQ(gotRect, wantRect) << at;
        }
      }
    }
  }
}

// A counting copy of a large frame takes one set of sub-histograms of 16-bit counters for the
// whole frame: on pictures that fill those counters many times over (a million samples, most
// of one value) every counting slot gives the reference's bins and bytes, in 8 and 12 bits,
// with half size, reversed rows and reduction.
TEST(ConvertFrame, CountingCopiesOfLargeFramesMatchTheReference) {
  constexpr int w = 1024, h = 1024;
  for (uint32_t bits : {12u, 8u}) {
    for (TPicture kind : FillingPictures) {
      const Frame f = PictureFrame(w, h, bits, kind);
      // Modes 2, 3, 6, 10 and 15: counting alone, then with half size, with reduction, with
      // reversal, and with all four bits.
      for (uint32_t mode : {2u, 3u, 6u, 10u, 15u}) {
        Converted want;
        {
          IsaScope scope(TKernelIsa::Reference);
          want = RunConvert(mode, f);
        }
        // The busiest bin must exceed 65535 * 8 = 524280 samples, or the case stops here.
        ASSERT_GT(*std::max_element(want.hist.begin(), want.hist.end()), 65535u * 8)
            << "the picture fills 16-bit counters";
        for (auto [isa, table] : kVectorTables) {
          IsaScope scope(isa);
          if (!scope.ok()) continue;
          const bool wide = bits != 8;
          // Requires CountsWithSubHistograms to report true for this table, for w * h samples and
          // the mask of this depth.
          ASSERT_TRUE(wide ? CountsWithSubHistograms<uint16_t>(*table, size_t(w) * h, 0xFFF)
                           : CountsWithSubHistograms<uint8_t>(*table, size_t(w) * h, 0xFF))
              << "the count takes sub-histograms";
          const Converted got = RunConvert(mode, f);
          const std::string at = std::string(KernelIsaName(isa)) + " bits " + std::to_string(bits) +
                                 " picture " + std::to_string(int(kind)) + " mode " + std::to_string(mode);
          ASSERT_EQ(got.hist, want.hist) << at;
          ASSERT_TRUE(got.bytes == want.bytes) << at;
        }
      }
    }
  }
}

TEST(CalcHistogram, VectorCountsMatchTheReference) {
  for (uint32_t bits : {8u, 10u, 12u, 14u, 16u}) {
    // Random 777 x 201 frames at five depths. The 150 x 601 rectangle at top 40, left 33 ends at
    // row 190 and column 634, inside the frame.
    const Frame f = RandomFrame(777, 201, bits, bits);
    std::vector<uint32_t> want(size_t{1} << bits), wantRect = want;
    {
      IsaScope scope(TKernelIsa::Reference);
      CalcHistogram(want.data(), bits, 201, 777, f.bytes.data());
      CalcHistogramRect(wantRect.data(), 150, 601, 40, 33, bits, 201, 777, f.bytes.data());
    }
    for (TKernelIsa isa : VectorIsas()) {
      IsaScope scope(isa);
      std::vector<uint32_t> got(want.size()), gotRect(want.size());
      CalcHistogram(got.data(), bits, 201, 777, f.bytes.data());
      CalcHistogramRect(gotRect.data(), 150, 601, 40, 33, bits, 201, 777, f.bytes.data());
      EXPECT_EQ(got, want) << KernelIsaName(isa) << " " << bits;
      EXPECT_EQ(gotRect, wantRect) << KernelIsaName(isa) << " " << bits;
    }
  }
}

}  // namespace
