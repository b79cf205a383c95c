// Frame copy kernels: kernel choice, the cases of each kernel family on every path, one-field
// duplication, and the vector paths against the scalar reference on random frames placed at
// the end of a page; the same for the table copy of the simulated device.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <span>
#include <random>
#include <string>
#include <vector>

#include "picture_kinds.h"
#include "zy310_lut.h"
#include "zy_copy_kernels.h"
#include "zy_copy_kernels_impl.h"

namespace {

// A buffer that ends just before an inaccessible page, so a read or write past its end
// faults; the bytes in front of it hold a pattern that must survive.
class TGuardedBuffer {
 public:
  // The map is the buffer plus 64 front bytes, rounded up to whole pages, plus one guard page.
  // With 4096-byte pages and 100 bytes that is 4096 + 4096, with the data starting at offset 3996,
  // just before the guard. A zero-byte buffer points straight at the guard page, so any access
  // through it faults.
  explicit TGuardedBuffer(size_t Bytes) : bytes_(Bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    mapBytes_ = (Bytes + FrontBytes + page - 1) / page * page + page;
    map_ = static_cast<uint8_t *>(
        mmap(nullptr, mapBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    EXPECT_NE(map_, MAP_FAILED);
    EXPECT_EQ(mprotect(map_ + mapBytes_ - page, page, PROT_NONE), 0);
    data_ = map_ + mapBytes_ - page - Bytes;
    std::memset(map_, FrontFill, data_ - map_);
  }
  ~TGuardedBuffer() { munmap(map_, mapBytes_); }
  TGuardedBuffer(const TGuardedBuffer &) = delete;
  TGuardedBuffer &operator=(const TGuardedBuffer &) = delete;

  uint8_t *data() { return data_; }
  template <class T>
  T *as() {
    return reinterpret_cast<T *>(data_);
  }
  // Copies exactly the buffer's size; a zero size copies nothing, so an empty source vector's data
  // pointer is never read.
  void Fill(const void *Src) {
    if (bytes_) std::memcpy(data_, Src, bytes_);
  }
  std::vector<uint8_t> Bytes() const { return {data_, data_ + bytes_}; }
  // Catches writes before the data; writes after it fault on the guard page instead.
  bool FrontIntact() const {
    return std::all_of(map_, data_, [](uint8_t b) { return b == FrontFill; });
  }

 private:
  static constexpr size_t FrontBytes = 64;
  static constexpr uint8_t FrontFill = 0xA5;
  uint8_t *map_ = nullptr, *data_ = nullptr;
  size_t mapBytes_ = 0, bytes_;
};

// Fill for histogram bins, so a bin the copy should clear but leaves is seen.
constexpr uint32_t JunkBin = 0xDEADBEEF;

// The arguments of one CopyImage call, and the buffer sizes they imply.
struct TCopyCall {
  uint32_t ScalingMode;
  int32_t ImageBits, AdcBits, Height, Width;
  bool Histogram;

  // No samples when either dimension is zero or negative; the product is taken in size_t so large
  // frames do not overflow.
  size_t Samples() const { return Width > 0 && Height > 0 ? size_t(Width) * size_t(Height) : 0; }
  size_t DestSamples() const {
    if (!Samples()) return 0;
    // An odd ScalingMode halves both dimensions with integer division: a 3 x 17 frame decimates to
    // 1 x 8 = 8 samples.
    return ScalingMode & 1 ? size_t(Width / 2) * size_t(Height / 2) : Samples();
  }
  // The unsigned cast makes a negative bit count a wide, two-byte sample, matching the unsigned
  // comparisons of the kernel choice.
  size_t SrcSampleBytes() const { return uint32_t(AdcBits) > 8 ? 2 : 1; }
  size_t DestSampleBytes() const { return uint32_t(ImageBits) > 8 ? 2 : 1; }
  // Computed only when a histogram is requested, which in these tests happens only with AdcBits of
  // 16 or less.
  size_t Bins() const { return size_t{1} << AdcBits; }
};

struct TCopyResult {
  std::vector<uint8_t> Dest;
  std::vector<uint32_t> Bins;
};

// Runs CopyImage on guarded buffers: the destination starts as 0xCD bytes, every bin as junk.
TCopyResult RunCopy(const TCopyCall &c, const std::vector<uint8_t> &Src) {
  EXPECT_EQ(Src.size(), c.Samples() * c.SrcSampleBytes());
  // Destination and bins are sized exactly, so a write past either faults. Without a histogram the
  // bins buffer is empty and a null pointer is passed.
  TGuardedBuffer src(Src.size()), dest(c.DestSamples() * c.DestSampleBytes());
  TGuardedBuffer bins(c.Histogram ? c.Bins() * 4 : 0);
  src.Fill(Src.data());
  std::memset(dest.data(), 0xCD, c.DestSamples() * c.DestSampleBytes());
  if (c.Histogram) std::fill_n(bins.as<uint32_t>(), c.Bins(), JunkBin);
  CopyImage(c.Histogram ? bins.as<uint32_t>() : nullptr, c.ScalingMode, c.ImageBits, c.AdcBits,
            c.Height, c.Width, dest.data(), src.data());
  EXPECT_TRUE(dest.FrontIntact());
  EXPECT_TRUE(bins.FrontIntact());
  TCopyResult r{dest.Bytes(), {}};
  if (c.Histogram) r.Bins.assign(bins.as<uint32_t>(), bins.as<uint32_t>() + c.Bins());
  return r;
}

// Source frame of one sample value.
std::vector<uint8_t> OneValueFrame(const TCopyCall &c, uint16_t Value) {
  // Two-byte samples are written in host byte order by memcpy.
  std::vector<uint8_t> src(c.Samples() * c.SrcSampleBytes());
  for (size_t i = 0; i < c.Samples(); ++i) {
    if (c.SrcSampleBytes() == 2)
      std::memcpy(&src[2 * i], &Value, 2);
    else
      src[i] = static_cast<uint8_t>(Value);
  }
  return src;
}

uint32_t DestSample(const TCopyCall &c, const TCopyResult &r, size_t i) {
  if (c.DestSampleBytes() == 1) return r.Dest[i];
  uint16_t v;
  std::memcpy(&v, &r.Dest[2 * i], 2);
  return v;
}

std::string PathName(const ::testing::TestParamInfo<TCopyKernelPath> &info) {
  switch (info.param) {
    case TCopyKernelPath::Reference: return "Reference";
    case TCopyKernelPath::Sse2: return "Sse2";
    case TCopyKernelPath::Avx2: return "Avx2";
    default: return "Auto";
  }
}

// ---- Kernel choice ----

TEST(CopyKernelChoice, SelectorAndShiftFromTheArguments) {
  // Besides the depths, only the low bit of ScalingMode and the counting flag change the selector:
  // mode 2 chooses like 0, and mode 3 with counting like 1 with counting. The shift bridges 8 bits
  // and the wider side: 10 from 8 gives 2, 8 from 12 gives 4, an image of 0 bits from 10 gives 2,
  // and two wide sides give 0. In unsigned arithmetic -1 - 8 wraps to 0xFFFFFFF7.
  struct Case {
    uint32_t ScalingMode;
    bool Count;
    int32_t ImageBits, AdcBits;
    int Selector;
    uint32_t Shift;
  } const cases[] = {
      {0, false, 8, 8, 0, 0},    {1, false, 8, 8, 1, 0},   {0, true, 8, 8, 2, 0},
      {2, false, 8, 8, 0, 0},    {3, true, 8, 8, 3, 0},    {0, false, 10, 8, 4, 2},
      {1, true, 16, 8, 7, 8},    {0, false, 16, 10, 8, 0}, {0, false, 12, 16, 8, 0},
      {1, false, 16, 16, 9, 0},  {0, true, 10, 10, 10, 0}, {0, false, 8, 12, 12, 4},
      {0, false, 0, 10, 12, 2},  {1, true, 8, 16, 15, 8},  {0, false, 8, 0, 0, 0},
      // comparisons are unsigned: a negative bit count is above 8
      {0, false, 8, -1, 12, 0xFFFFFFF7u}, {0, false, -1, 8, 4, 0xFFFFFFF7u},
  };
  for (const Case &c : cases) {
    const TCopyKernelChoice k = ChooseCopyKernel(c.ScalingMode, c.Count, c.ImageBits, c.AdcBits);
    EXPECT_EQ(k.Selector, c.Selector) << c.ImageBits << " " << c.AdcBits << " " << c.ScalingMode;
    EXPECT_EQ(k.Shift, c.Shift) << c.ImageBits << " " << c.AdcBits;
  }
}

TEST(CopyKernelPath, ForcingAndRestoring) {
  // The path is resolved before any test runs and is never left at Auto. Forcing Avx2 succeeds
  // only on a processor that has it, and Auto picks Avx2 where available, else Sse2.
  EXPECT_NE(CopyKernelPath(), TCopyKernelPath::Auto);
  ASSERT_TRUE(SetCopyKernelPath(TCopyKernelPath::Reference));
  EXPECT_EQ(CopyKernelPath(), TCopyKernelPath::Reference);
  ASSERT_TRUE(SetCopyKernelPath(TCopyKernelPath::Auto));
  const bool avx2 = __builtin_cpu_supports("avx2");
  EXPECT_EQ(CopyKernelPath(), avx2 ? TCopyKernelPath::Avx2 : TCopyKernelPath::Sse2);
  EXPECT_EQ(SetCopyKernelPath(TCopyKernelPath::Avx2), avx2);
  // The path is process-wide, so each test that forces one sets Auto again.
  SetCopyKernelPath(TCopyKernelPath::Auto);
}

// ---- The kernel families on every path ----

class CopyKernels : public ::testing::TestWithParam<TCopyKernelPath> {
 protected:
  void SetUp() override {
    // Avx2 cases are skipped rather than failed on processors without it.
    if (!CopyKernelPathSupported(GetParam())) GTEST_SKIP() << "processor lacks this path";
    SetCopyKernelPath(GetParam());
  }
  void TearDown() override { SetCopyKernelPath(TCopyKernelPath::Auto); }
};

TEST_P(CopyKernels, SampleConversions) {
  struct Case {
    const char *What;
    uint32_t ScalingMode;
    int32_t ImageBits, AdcBits;
    uint16_t Sample;
    uint32_t Expected;
  } const cases[] = {
      {"8 to 8 bits", 0, 8, 8, 200, 200},
      {"ScalingMode 2 copies at full size", 2, 8, 8, 7, 7},
      {"ScalingMode 3 decimates", 3, 8, 8, 7, 7},
      {"8 to 10 bits shifts by 2", 0, 10, 8, 255, 1020},
      {"8 to 10 bits, decimated", 1, 10, 8, 255, 1020},
      {"8 to 16 bits shifts by 8", 0, 16, 8, 255, 0xFF00},
      {"12 to 8 bits shifts by 4", 0, 8, 12, 4095, 255},
      {"12 to 8 bits, decimated", 1, 8, 12, 4095, 255},
      {"10 to 8 bits: 1024 shifted is 256, stored as 255", 0, 8, 10, 1024, 255},
      {"10 to 8 bits: 1019 shifted is 254", 0, 8, 10, 1019, 254},
      {"16 to 8 bits keeps the high byte", 1, 8, 16, 0xFFFF, 255},
      {"10 to 16 bits copies words unchanged", 0, 16, 10, 0xABCD, 0xABCD},
      {"16 to 16 bits copies words unchanged", 0, 16, 16, 40000, 40000},
      {"16 to 16 bits decimated saturates", 1, 16, 16, 40000, 32767},
      {"16 to 16 bits decimated keeps 15 bits", 3, 12, 12, 32767, 32767},
  };
  for (const Case &k : cases) {
    // A 4 x 32 frame of one value gives 128 samples at full size and 2 x 16 = 32 when decimated;
    // every destination sample must equal the expected value.
    const TCopyCall c{k.ScalingMode, k.ImageBits, k.AdcBits, 4, 32, false};
    const TCopyResult r = RunCopy(c, OneValueFrame(c, k.Sample));
    ASSERT_EQ(r.Dest.size(), c.DestSamples() * c.DestSampleBytes()) << k.What;
    for (size_t i = 0; i < c.DestSamples(); ++i)
      ASSERT_EQ(DestSample(c, r, i), k.Expected) << k.What << ", sample " << i;
  }
}

TEST_P(CopyKernels, DecimationTakesTheSecondSampleOfEachPairInTheFirstLine) {
  const TCopyCall c{1, 8, 8, 2, 16, false};
  std::vector<uint8_t> src(32);
  std::iota(src.begin(), src.end(), 0);
  EXPECT_EQ(RunCopy(c, src).Dest, (std::vector<uint8_t>{1, 3, 5, 7, 9, 11, 13, 15}));
}

TEST_P(CopyKernels, HistogramOfAOneValueFrameAtFullAndHalfSize) {
  for (uint32_t scaling : {0u, 1u}) {
    const TCopyCall c{scaling, 8, 8, 576, 768, true};
    const TCopyResult r = RunCopy(c, OneValueFrame(c, 77));
    for (size_t b = 0; b < 256; ++b)
      ASSERT_EQ(r.Bins[b], b == 77 ? 768u * 576u : 0u) << "bin " << b << ", scaling " << scaling;
    EXPECT_EQ(r.Dest, std::vector<uint8_t>(c.DestSamples(), 77));
  }
}

TEST_P(CopyKernels, WideSamplesCountInTheBinOfTheirLow12Bits) {
  struct Case {
    uint16_t Sample;
    size_t Bin;
  } const cases[] = {{0x1234, 0x234}, {0x0FFF, 4095}, {0xF000, 0}, {0x0800, 0x800}};
  for (const Case &k : cases) {
    for (uint32_t scaling : {0u, 1u}) {
      const TCopyCall c{scaling, 8, 16, 6, 48, true};  // 65536 bins, all junk before the call
      const TCopyResult r = RunCopy(c, OneValueFrame(c, k.Sample));
      for (size_t b = 0; b < c.Bins(); ++b)
        ASSERT_EQ(r.Bins[b], b == k.Bin ? c.Samples() : 0u) << std::hex << k.Sample << " bin " << b;
    }
  }
}

// A histogram holds 2^AdcBits bins: a sample with more bits than that counts in the bin of
// its low AdcBits bits, never past the end.
TEST_P(CopyKernels, SamplesWiderThanTheHistogramStayInsideIt) {
  struct Case {
    int32_t AdcBits;
    uint16_t Sample;
    size_t Bin;
  } const cases[] = {{10, 0x0FFF, 0x3FF}, {9, 0x0300, 0x100}, {6, 200, 8}, {0, 5, 0}};
  for (const Case &k : cases) {
    const TCopyCall c{0, 8, k.AdcBits, 2, 16, true};
    const TCopyResult r = RunCopy(c, OneValueFrame(c, k.Sample));
    for (size_t b = 0; b < c.Bins(); ++b)
      ASSERT_EQ(r.Bins[b], b == k.Bin ? 32u : 0u) << "AdcBits " << k.AdcBits << " bin " << b;
  }
}

// 2^AdcBits is no bin count once AdcBits reaches 32: the histogram is not touched, the frame
// is still copied.
TEST_P(CopyKernels, BitCountsOf32OrMoreLeaveTheHistogramAlone) {
  for (int32_t adc : {32, 40, -1}) {
    const uint32_t before[4] = {1, 2, 3, 4};
    uint32_t bins[4] = {1, 2, 3, 4};
    const uint16_t src[32] = {0x1234};
    uint16_t dest[32] = {};
    // Called directly with four bins, which must keep their values, while the 16-bit destination
    // still receives the first word.
    CopyImage(bins, 0, 16, adc, 2, 16, dest, src);
    EXPECT_TRUE(std::equal(bins, bins + 4, before)) << adc;
    EXPECT_EQ(dest[0], 0x1234);
  }
}

// Sizes outside the kernels' preconditions copy what lies inside the named buffers only.
TEST_P(CopyKernels, FramesOfNoSamplesClearTheHistogramAndCopyNothing) {
  for (auto [height, width] : {std::pair{0, 16}, {2, 0}, {-2, 16}, {2, -16}, {-2, -16}}) {
    for (uint32_t scaling : {0u, 1u}) {
      const TCopyCall c{scaling, 8, 8, height, width, true};
      // Such frames have an empty source and a zero-byte destination that faults on any write, yet
      // all 256 junk bins must come back as 0.
      const TCopyResult r = RunCopy(c, {});
      EXPECT_EQ(r.Bins, std::vector<uint32_t>(256, 0)) << height << " x " << width;
    }
  }
}

TEST_P(CopyKernels, NilBuffersAreRefused) {
  uint32_t bins[256] = {JunkBin};
  uint8_t frame[32] = {};
  CopyImage(bins, 0, 8, 8, 2, 16, nullptr, frame);
  CopyImage(bins, 0, 8, 8, 2, 16, frame, nullptr);
  // Only bin 0 holds junk, and it must survive: a null frame makes the call return without
  // clearing the histogram.
  EXPECT_EQ(bins[0], JunkBin);
}

// Every family test runs on all three paths; SetUp skips an unsupported path.
INSTANTIATE_TEST_SUITE_P(Paths, CopyKernels,
                         ::testing::Values(TCopyKernelPath::Reference, TCopyKernelPath::Sse2,
                                           TCopyKernelPath::Avx2),
                         PathName);

// ---- Vector paths against the reference ----

class VectorKernels : public CopyKernels {};

std::vector<uint8_t> RandomFrame(const TCopyCall &c, std::mt19937 &rng) {
  std::vector<uint8_t> src(c.Samples() * c.SrcSampleBytes());
  // Raw random bytes, so wide samples use all 16 bits, including bits beyond AdcBits.
  for (uint8_t &b : src) b = static_cast<uint8_t>(rng());
  return src;
}

// The call on Path gives the reference's frame and bins, and the bins count every sample.
::testing::AssertionResult SameAsReference(const TCopyCall &c, const std::vector<uint8_t> &Src,
                                           TCopyKernelPath Path) {
  // The reference runs first. The path under test is left set afterwards, and TearDown restores
  // Auto.
  SetCopyKernelPath(TCopyKernelPath::Reference);
  const TCopyResult want = RunCopy(c, Src);
  SetCopyKernelPath(Path);
  const TCopyResult got = RunCopy(c, Src);
  if (got.Dest != want.Dest) return ::testing::AssertionFailure() << "frames differ";
  if (got.Bins != want.Bins) return ::testing::AssertionFailure() << "bins differ";
  // The sum check catches a count lost or doubled by both paths alike.
  if (c.Histogram && std::accumulate(got.Bins.begin(), got.Bins.end(), size_t{0}) != c.Samples())
    return ::testing::AssertionFailure() << "the bins do not add up to the samples";
  return ::testing::AssertionSuccess();
}

TEST_P(VectorKernels, MatchTheReferenceOnRandomFrames) {
  // (AdcBits, ImageBits): every source/destination width, shifts of 0 to past 16.
  const std::pair<int32_t, int32_t> depths[] = {{8, 8},   {6, 8},   {8, 10},  {8, 16}, {10, 8},
                                                {12, 8},  {16, 8},  {10, 16}, {12, 12}, {16, 16},
                                                {30, 8},  {8, 30},  {-1, 8}};
  // (Height, Width): within the preconditions, then sizes outside them.
  const std::pair<int32_t, int32_t> sizes[] = {{2, 16}, {6, 48}, {10, 784}, {578, 1040}, {3, 17},
                                               {1, 1},  {1, 33}, {7, 200},  {2, 31},     {5, 2}};
  // A fixed seed keeps the frames the same on every run.
  std::mt19937 rng(1234);
  for (auto [adc, image] : depths) {
    for (auto [height, width] : sizes) {
      for (int variant = 0; variant < 4; ++variant) {
        // Variant bit 0 picks decimation and bit 1 a histogram. The histogram is requested only
        // when AdcBits, read as unsigned, is 16 or less, so 30 and -1 copy without one.
        const bool histogram = (variant & 2) && uint32_t(adc) <= 16;
        const TCopyCall c{uint32_t(variant & 1), image, adc, height, width, histogram};
        ASSERT_TRUE(SameAsReference(c, RandomFrame(c, rng), GetParam()))
            << "adc " << adc << " image " << image << " " << height << " x " << width
            << " variant " << variant;
      }
    }
  }
}

std::vector<uint8_t> PictureFrame(const TCopyCall &c, TPicture Kind, std::mt19937 &rng) {
  // Levels are capped at 2^16, so the shift stays in range for wide depths; each value is then
  // stored as one or two bytes.
  const uint32_t levels = 1u << std::min<int32_t>(c.AdcBits, 16);
  std::vector<uint8_t> src(c.Samples() * c.SrcSampleBytes());
  for (size_t i = 0; i < c.Samples(); ++i) {
    const uint32_t v = PictureSample(Kind, i, i % size_t(c.Width), size_t(c.Width), levels, rng);
    if (c.SrcSampleBytes() == 2) {
      const uint16_t w = uint16_t(v);
      std::memcpy(&src[2 * i], &w, 2);
    } else {
      src[i] = uint8_t(v);
    }
  }
  return src;
}

// The vector paths count with sub-histograms, more of them where values repeat, in 16-bit
// counters that a million samples of one value overflow many times over: every kind of
// picture, every depth, full size and decimated, gives the reference's bins.
TEST_P(VectorKernels, CountsMatchTheReferenceOnEveryKindOfPicture) {
  std::mt19937 rng(77);
  for (int32_t adc : {8, 12, 10, 6}) {
    for (auto [height, width] : {std::pair{578, 1040}, {579, 1041}, {1024, 1024}}) {
      // The 1024 x 1024 frames run only the filling pictures; the other sizes run every kind.
      const auto pictures = height == 1024 ? std::span<const TPicture>(FillingPictures)
                                           : std::span<const TPicture>(AllPictures);
      for (TPicture kind : pictures) {
        for (uint32_t scaling : {0u, 1u}) {
          // Image and converter depths are equal, so the frames differ between the paths only in
          // counting and decimation.
          const TCopyCall c{scaling, adc, adc, height, width, true};
          ASSERT_TRUE(SameAsReference(c, PictureFrame(c, kind, rng), GetParam()))
              << "adc " << adc << " " << height << " x " << width << " picture "
              << int(kind) << " scaling " << scaling;
        }
      }
    }
  }
}

// ---- The table copy ----

TEST(LutRowPath, FollowsTheKernelPath) {
  ASSERT_TRUE(SetCopyKernelPath(TCopyKernelPath::Reference));
  // With Sse2 forced the table row is still the reference one; only Avx2 switches it.
  EXPECT_EQ(CurrentLutRow(), &vmlut::LutRowReference);
  ASSERT_TRUE(SetCopyKernelPath(TCopyKernelPath::Sse2));
  EXPECT_EQ(CurrentLutRow(), &vmlut::LutRowReference);
  // Forcing Avx2 fails on a processor without it, and this check is then skipped.
  if (SetCopyKernelPath(TCopyKernelPath::Avx2)) {
    EXPECT_EQ(CurrentLutRow(), &vmlut::LutRowAvx2);
  }
  SetCopyKernelPath(TCopyKernelPath::Auto);
}

std::vector<uint8_t> RandomBytes(size_t Count, std::mt19937 &rng) {
  std::vector<uint8_t> bytes(Count);
  for (uint8_t &b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

// Windows of the simulated picture's size down to a few awkward ones, at its far edges, in
// both row orders; the picture and the frame end at a page.
TEST_P(VectorKernels, WindowCopiesMatchTheReference) {
  constexpr int32_t Pitch = 944, Rows = 625;
  std::mt19937 rng(5);
  // A random table of LutSize bytes and a random 944 x 625 picture whose last byte sits just
  // before the guard page.
  const std::vector<uint8_t> lut = RandomBytes(LutSize, rng);
  TGuardedBuffer picture(size_t{Pitch} * Rows);
  picture.Fill(RandomBytes(size_t{Pitch} * Rows, rng).data());
  const TPictureWindow windows[] = {{158, 44, 768, 576}, {0, 0, Pitch, Rows}, {4, 2, 64, 2},
                                    {5, 3, 17, 9},       {927, 600, 17, 25}, {900, 624, 44, 1}};
  for (const TPictureWindow &w : windows) {
    for (bool bottomUp : {false, true}) {
      const size_t bytes = size_t(w.Width) * size_t(w.Height);
      std::vector<uint8_t> want(bytes);
      // The reference result goes to a plain vector; the path under test writes into an exactly
      // sized guarded buffer.
      SetCopyKernelPath(TCopyKernelPath::Reference);
      ASSERT_TRUE(CopyWindowThroughLut(picture.data(), Pitch, Rows, w, lut.data(), bottomUp,
                                       want.data(), int64_t(bytes)));
      SetCopyKernelPath(GetParam());
      TGuardedBuffer dest(bytes);
      ASSERT_TRUE(CopyWindowThroughLut(picture.data(), Pitch, Rows, w, lut.data(), bottomUp,
                                       dest.data(), int64_t(bytes)));
      EXPECT_EQ(dest.Bytes(), want) << w.Left << "," << w.Top << " " << w.Width << " x "
                                    << w.Height << (bottomUp ? " bottom up" : "");
      EXPECT_TRUE(dest.FrontIntact());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, VectorKernels,
                         ::testing::Values(TCopyKernelPath::Sse2, TCopyKernelPath::Avx2), PathName);

// ---- One-field duplication ----

// Line i of the frame holds bytes i * 37 + x.
std::vector<uint8_t> NumberedLines(int Height, size_t LineBytes) {
  // Bytes wrap modulo 256, but neighbouring lines still differ by 37 at each position.
  std::vector<uint8_t> f(Height * LineBytes);
  for (int i = 0; i < Height; ++i)
    for (size_t x = 0; x < LineBytes; ++x) f[i * LineBytes + x] = static_cast<uint8_t>(i * 37 + x);
  return f;
}

TEST(DuplicateFieldLines, DirectionFromModeAndLineOrder) {
  // Mode 1 copies each even line over the odd line after it, and mode 2 each odd line over the
  // even line before it. An odd InverseOrder swaps the two, and only its low bit counts (2 acts as
  // 0, 3 as 1). An unpaired last line stays, and modes 0, 3 and -1, or a single line, change
  // nothing.
  struct Case {
    int32_t Mode;
    uint32_t InverseOrder;
    int32_t AdcBits, Height;
    std::vector<int> LinesFrom;  // line i afterwards holds what line LinesFrom[i] held
  } const cases[] = {
      {1, 0, 8, 4, {0, 0, 2, 2}},    {1, 1, 8, 4, {1, 1, 3, 3}},
      {2, 0, 8, 4, {1, 1, 3, 3}},    {2, 1, 8, 4, {0, 0, 2, 2}},
      {1, 2, 8, 4, {0, 0, 2, 2}},    {2, 3, 10, 4, {0, 0, 2, 2}},
      {1, 0, 12, 5, {0, 0, 2, 2, 4}}, {2, 0, 8, 5, {1, 1, 3, 3, 4}},
      {0, 0, 8, 4, {0, 1, 2, 3}},    {3, 0, 8, 4, {0, 1, 2, 3}},
      {-1, 0, 8, 4, {0, 1, 2, 3}},   {1, 0, 8, 1, {0}},
  };
  const int32_t width = 48;
  for (const Case &k : cases) {
    // Samples wider than 8 bits take two bytes, so a 48-sample line is 96 bytes.
    const size_t lineBytes = width * (k.AdcBits > 8 ? 2 : 1);
    const std::vector<uint8_t> before = NumberedLines(k.Height, lineBytes);
    TGuardedBuffer frame(before.size());
    frame.Fill(before.data());
    DuplicateFieldLines(k.Mode, k.InverseOrder, k.AdcBits, k.Height, width, frame.data());
    std::vector<uint8_t> want;
    for (int from : k.LinesFrom)
      want.insert(want.end(), &before[from * lineBytes], &before[(from + 1) * lineBytes]);
    EXPECT_EQ(frame.Bytes(), want) << "Mode " << k.Mode << " InverseOrder " << k.InverseOrder
                                   << " AdcBits " << k.AdcBits << " Height " << k.Height;
    EXPECT_TRUE(frame.FrontIntact());
  }
}

TEST(DuplicateFieldLines, WidthsOfNoSamplesChangeNothing) {
  for (int32_t width : {0, -16}) {
    // A zero-byte buffer points at the guard page, so any write faults; a null frame must also
    // return without writing.
    TGuardedBuffer frame(0);
    DuplicateFieldLines(1, 0, 8, 4, width, frame.data());
    EXPECT_TRUE(frame.FrontIntact());
  }
  DuplicateFieldLines(1, 0, 8, 4, 16, nullptr);
}

}  // namespace
