// CopyImage and DuplicateFieldLines: the kernel selector, the frame walk that every kernel
// shares (rows, decimation, counting), and the choice of the kernel path.
#include "zy_copy_kernels.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "vm_histogram.h"
#include "zy_copy_kernels_impl.h"

namespace {

struct TPath {
  const TCopyRow *Rows;
  bool SubHistograms;
};
// Indexed by TCopyKernelPath - 1.
constexpr TPath Paths[] = {{ReferenceCopyRows, false}, {Sse2CopyRows, true}, {Avx2CopyRows, true}};

TCopyKernelPath BestPath() {
  static const TCopyKernelPath best =
      __builtin_cpu_supports("avx2") ? TCopyKernelPath::Avx2 : TCopyKernelPath::Sse2;
  return best;
}

std::atomic<TCopyKernelPath> ForcedPath{TCopyKernelPath::Auto};

// Counted samples are copied in pieces of this size and counted while they are in L1.
constexpr size_t CountPieceSamples = 4096;

struct TFrame {
  const uint8_t *Src;
  uint8_t *Dest;
  size_t Width, Height;
  uint32_t Shift;
};

// Copies the frame row by row; with Counting, Count(samples, n) sees every source sample once.
template <class S, class CountFn>
void WalkFrame(TCopyRow Row, const TCopyRowShape &Shape, const TFrame &f, bool Counting,
               CountFn &&Count) {
  const auto count = [&](const uint8_t *s, size_t n) {
    if (Counting) Count(reinterpret_cast<const S *>(s), n);
  };
  if (!Shape.Decimates) {  // one run of Width x Height samples
    const size_t n = f.Width * f.Height, piece = Counting ? CountPieceSamples : n;
    for (size_t i = 0; i < n; i += piece) {
      const size_t m = std::min(piece, n - i);
      Row(f.Src + i * sizeof(S), 0, f.Dest + i * Shape.DestBytes, m, 1, f.Shift);
      count(f.Src + i * sizeof(S), m);
    }
    return;
  }
  // Pairs of lines: the first line of each gives the samples, both are counted.
  const size_t lineBytes = f.Width * sizeof(S), destLineBytes = f.Width / 2 * Shape.DestBytes;
  if (!Counting) return Row(f.Src, 2 * lineBytes, f.Dest, f.Width / 2, f.Height / 2, f.Shift);
  for (size_t y = 0; y < f.Height / 2; ++y) {
    const uint8_t *pair = f.Src + 2 * y * lineBytes;
    Row(pair, 0, f.Dest + y * destLineBytes, f.Width / 2, 1, f.Shift);
    count(pair, 2 * f.Width);
  }
  if (f.Height % 2) count(f.Src + (f.Height - 1) * lineBytes, f.Width);
}

// Zeroes all 2^AdcBits bins; counts into the low 12 bits of a 16-bit sample, and never past
// the 2^AdcBits bins the caller holds. The vector paths count with sub-histograms where the
// frame is large enough for them to pay.
template <class S>
void CountedCopy(uint32_t *Histogram, uint32_t AdcBits, TCopyRow Row, const TCopyRowShape &Shape,
                 const TFrame &f, bool SubHistograms) {
  using TSub = vmhist::TSubHistograms<S>;
  std::memset(Histogram, 0, sizeof(uint32_t) << AdcBits);
  const uint32_t mask =
      static_cast<uint32_t>(std::min(uint64_t{1} << AdcBits, uint64_t{TSub::MaxBins}) - 1);
  if (SubHistograms && TSub::PaysOff(f.Width * f.Height, mask)) {
    TSub counter(Histogram, mask);
    WalkFrame<S>(Row, Shape, f, true, [&](const S *s, size_t n) { counter.Count(s, n); });
    counter.Finish();
  } else {
    WalkFrame<S>(Row, Shape, f, true,
                 [&](const S *s, size_t n) { CountReference(Histogram, mask, s, n); });
  }
}

template <class S>
void RunKernel(uint32_t *Histogram, int32_t AdcBits, TCopyRow Row, const TCopyRowShape &Shape,
               const TFrame &f, bool SubHistograms) {
  // With AdcBits of 32 or more no bin count is known: the histogram is left alone.
  const uint32_t adc = static_cast<uint32_t>(AdcBits);
  if (Histogram && adc < 32)
    CountedCopy<S>(Histogram, adc, Row, Shape, f, SubHistograms);
  else
    WalkFrame<S>(Row, Shape, f, false, [](const S *, size_t) {});
}

}  // namespace

TCopyKernelChoice ChooseCopyKernel(uint32_t ScalingMode, bool Count, int32_t ImageBits,
                                   int32_t AdcBits) {
  const uint32_t adc = static_cast<uint32_t>(AdcBits), image = static_cast<uint32_t>(ImageBits);
  const bool source16 = adc > 8, narrow = source16 && image <= 8, widen = !source16 && image > 8;
  const int selector =
      (ScalingMode & 1) | (Count ? 2 : 0) | (narrow || widen ? 4 : 0) | (source16 ? 8 : 0);
  return {selector, narrow ? adc - 8 : widen ? image - 8 : 0};
}

bool CopyKernelPathSupported(TCopyKernelPath Path) {
  return Path != TCopyKernelPath::Avx2 || BestPath() == TCopyKernelPath::Avx2;
}

bool SetCopyKernelPath(TCopyKernelPath Path) {
  if (!CopyKernelPathSupported(Path)) return false;
  ForcedPath.store(Path, std::memory_order_relaxed);
  return true;
}

TCopyKernelPath CopyKernelPath() {
  const TCopyKernelPath forced = ForcedPath.load(std::memory_order_relaxed);
  return forced == TCopyKernelPath::Auto ? BestPath() : forced;
}

void CopyImage(uint32_t *Histogram, uint32_t ScalingMode, int32_t ImageBits, int32_t AdcBits,
               int32_t Height, int32_t Width, void *Dest, const void *Src) {
  if (!Dest || !Src) return;
  const TCopyKernelChoice choice = ChooseCopyKernel(ScalingMode, Histogram, ImageBits, AdcBits);
  const TPath &path = Paths[static_cast<int>(CopyKernelPath()) - 1];
  const int row = CopyRowIndex(choice.Selector);
  // A frame of no lines or no samples copies nothing (its histogram still gets cleared).
  const size_t width = Width > 0 && Height > 0 ? static_cast<size_t>(Width) : 0;
  const TFrame f{static_cast<const uint8_t *>(Src), static_cast<uint8_t *>(Dest), width,
                 width ? static_cast<size_t>(Height) : 0, std::min(choice.Shift, 16u)};
  const TCopyRowShape &shape = CopyRowShapes[row];
  const auto run = shape.SrcBytes == 2 ? RunKernel<uint16_t> : RunKernel<uint8_t>;
  run(choice.Selector & 2 ? Histogram : nullptr, AdcBits, path.Rows[row], shape, f,
      path.SubHistograms);
}

void DuplicateFieldLines(int32_t Mode, uint32_t InverseOrder, int32_t AdcBits, int32_t Height,
                         int32_t Width, void *Buffer) {
  if ((Mode != 1 && Mode != 2) || Height < 2 || Width <= 0 || !Buffer) return;
  const size_t lineBytes =
      static_cast<size_t>(Width) * (static_cast<uint32_t>(AdcBits) > 8 ? 2 : 1);
  // Mode 1 keeps the first field of the picture, Mode 2 the second; a buffer that holds the
  // lines last line first has the fields swapped in its even and odd lines.
  const bool evenOverOdd = ((static_cast<uint32_t>(Mode) - 1) ^ (InverseOrder & 1)) == 0;
  uint8_t *lines = static_cast<uint8_t *>(Buffer);
  for (size_t k = 0; k < static_cast<size_t>(Height) / 2; ++k) {
    uint8_t *even = lines + 2 * k * lineBytes, *odd = even + lineBytes;
    if (evenOverOdd)
      std::memcpy(odd, even, lineBytes);
    else
      std::memcpy(even, odd, lineBytes);
  }
}
