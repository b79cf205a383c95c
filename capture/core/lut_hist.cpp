// LutHist: the 32-slot table of ConvertFrame, the row flip, the window copies into bitmap
// memory and the histograms, over the row kernels of the selected instruction set.
#include "lut_hist.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

#include "lut_hist_rows.h"

namespace {

// ---- kernel selection ------------------------------------------------------------------

const LutRowKernels &RowsOf(TKernelIsa isa) {
  switch (isa) {
    case TKernelIsa::Sse2:
      return kLutRowsSse2;
    case TKernelIsa::Avx2:
      return kLutRowsAvx2;
    case TKernelIsa::Reference:
      break;
  }
  return kLutRowsReference;
}

// The reference until the module's initialisation below picks the best set.
TKernelIsa g_isa = TKernelIsa::Reference;
const LutRowKernels *g_rows = &kLutRowsReference;

// ---- shared helpers ----------------------------------------------------------------------

constexpr uint32_t kMaxShift = 16;  // a word shifted this far is 0

// Right shift that brings Bits-wide samples to 8 bits.
unsigned ReduceShift(uint32_t bits) {
  if (bits <= 8) return 0;
  return std::min(bits - 8, kMaxShift);
}

bool ValidHistogramBits(uint32_t bits) { return bits >= 1 && bits <= 16; }

void ZeroCounters(uint32_t *counters, size_t count) {
  std::memset(counters, 0, count * sizeof(uint32_t));
}

// ---- ConvertFrame ----------------------------------------------------------------------

// The working values of one call.
struct ConvertJob {
  uint32_t *hist;
  uint8_t *dst;
  const uint8_t *src;
  size_t width;
  size_t height;
  unsigned shift;
};

// Source samples counted per block, so that a block is still in the first-level cache for
// its count beside the counters.
constexpr size_t kCountBlockSamples = 4096;

template <uint32_t Slot>
struct SlotTraits {
  static constexpr bool half = Slot & kConvertHalfSize;
  static constexpr bool count = Slot & kConvertHistogram;
  static constexpr bool wide = Slot & kConvertWide;
  static constexpr bool reduce = wide && (Slot & kConvertReduce);
  static constexpr bool reverse = Slot & kConvertReverseRows;
  static constexpr size_t inBytes = wide ? 2 : 1;
  static constexpr size_t outBytes = wide && !reduce ? 2 : 1;
  static constexpr size_t step = half ? 2 : 1;  // source rows and columns per output one
  static constexpr uint32_t mask = wide ? kConvertHistogramBins - 1 : 0xFF;
  using Sample = std::conditional_t<wide, uint16_t, uint8_t>;
};

// One run of output samples: a whole frame when rows keep their order, else one row.
template <typename T>
void Transform(const LutRowKernels &k, uint8_t *dst, const uint8_t *src, size_t n, unsigned shift) {
  const auto *src16 = reinterpret_cast<const uint16_t *>(src);
  if constexpr (!T::half && !T::reduce && !T::reverse)
    std::memcpy(dst, src, n * T::outBytes);
  else if constexpr (!T::half && !T::reduce)
    k.Copy(dst, src, n * T::outBytes);
  else if constexpr (!T::half)
    k.Reduce(dst, src16, n, shift);
  else if constexpr (!T::wide)
    k.Half8(dst, src, n);
  else if constexpr (!T::reduce)
    k.Half16(reinterpret_cast<uint16_t *>(dst), src16, n);
  else
    k.HalfReduce(dst, src16, n, shift);
}

// The count of one frame, handed the frame's samples block by block: into one set of
// sub-histograms for the whole frame where the kernel set takes them and the frame is large
// enough for them to pay (a set for each block would be cleared and added up for too few
// samples, and a block of one value would then wait on a single counter), else into the bins
// through the set's count.
template <typename S>
class FrameCount {
 public:
  FrameCount(const LutRowKernels &k, uint32_t *hist, uint32_t mask, size_t samples)
      : k_(k), hist_(hist), mask_(mask) {
    if (CountsWithSubHistograms<S>(k, samples, mask)) sub_.emplace(hist, mask);
  }
  void Count(const uint8_t *rows, size_t n) {
    const S *src = reinterpret_cast<const S *>(rows);
    if (sub_)
      sub_->Count(src, n);
    else if constexpr (sizeof(S) == 1)
      k_.Count8(hist_, src, 1, n, n, mask_);
    else
      k_.Count16(hist_, src, 1, n, n, mask_);
  }
  void Finish() {
    if (sub_) sub_->Finish();
  }

 private:
  using Sub = vmhist::TSubHistograms<S>;
  const LutRowKernels &k_;
  uint32_t *hist_;
  uint32_t mask_;
  std::optional<Sub> sub_;
};

template <uint32_t Slot>
void SlotKernel(const ConvertJob &job, const LutRowKernels &k) {
  using T = SlotTraits<Slot>;
  if constexpr (T::count) ClearHistogram(job.hist);
  if (job.width == 0 || job.height == 0) return;
  const size_t outWidth = job.width / T::step, outHeight = job.height / T::step;
  const size_t srcPitch = job.width * T::inBytes, dstPitch = outWidth * T::outBytes;
  // Counting slots copy a block of rows, then count its source while it is in cache.
  const size_t block =
      T::count ? std::max<size_t>(1, kCountBlockSamples / (job.width * T::step)) : outHeight;
  // Only the counting slots hold a count: its sub-histograms take tens of KiB of stack.
  [[maybe_unused]] std::conditional_t<T::count, std::optional<FrameCount<typename T::Sample>>, bool>
      count{};
  if constexpr (T::count) count.emplace(k, job.hist, T::mask, job.width * job.height);
  for (size_t j0 = 0; j0 < outHeight; j0 += block) {
    const size_t j1 = std::min(outHeight, j0 + block);
    if constexpr (!T::half && !T::reverse) {
      Transform<T>(k, job.dst + j0 * dstPitch, job.src + j0 * srcPitch, (j1 - j0) * outWidth,
                   job.shift);
    } else {
      for (size_t j = j0; j < j1; ++j) {
        const size_t dstRow = T::reverse ? outHeight - 1 - j : j;
        Transform<T>(k, job.dst + dstRow * dstPitch, job.src + j * T::step * srcPitch, outWidth,
                     job.shift);
      }
    }
    if constexpr (T::count)
      count->Count(job.src + j0 * T::step * srcPitch, (j1 - j0) * T::step * job.width);
  }
  if constexpr (T::count) {
    // A last odd row (or a frame too small for one output row) is still counted.
    const size_t counted = outHeight * T::step;
    count->Count(job.src + counted * srcPitch, (job.height - counted) * job.width);
    count->Finish();
  }
}

using SlotFn = void (*)(const ConvertJob &, const LutRowKernels &);

// 8-bit frames have nothing to reduce: their reduce slots run the kernels without it.
template <uint32_t Slot>
constexpr uint32_t KernelOf = (Slot & kConvertWide) ? Slot : (Slot & ~kConvertReduce);

template <size_t... Slot>
constexpr std::array<SlotFn, sizeof...(Slot)> MakeSlotTable(std::index_sequence<Slot...>) {
  return {&SlotKernel<KernelOf<Slot>>...};
}

constexpr auto kSlotTable = MakeSlotTable(std::make_index_sequence<kConvertFrameSlots>{});

// ---- window clipping -------------------------------------------------------------------

// One axis of a window: the smaller of source and destination is placed whole, at the
// offset clamped so that it stays inside the larger one.
struct Span {
  size_t src;
  size_t dst;
  size_t length;
};

Span ClipAxis(uint32_t offset, uint32_t srcLength, uint32_t dstLength) {
  if (srcLength >= dstLength) return {std::min(offset, srcLength - dstLength), 0, dstLength};
  return {0, std::min(offset, dstLength - srcLength), srcLength};
}

struct Window {
  Span cols;
  Span rows;
  size_t srcPitch;  // bytes
  size_t dstPitch;  // bytes
};

// False when a size is not positive or the destination pitch cannot hold a row.
bool ClipWindow(int32_t x, int32_t y, int32_t dstHeight, int32_t dstWidth, size_t dstSample,
                int32_t dstPitchBytes, int32_t srcHeight, int32_t srcWidth, size_t srcSample,
                Window &w) {
  if (dstHeight <= 0 || dstWidth <= 0 || srcHeight <= 0 || srcWidth <= 0 || dstPitchBytes < 0)
    return false;
  const size_t rowBytes = size_t(dstWidth) * dstSample;
  if (dstPitchBytes != 0 && size_t(dstPitchBytes) < rowBytes) return false;
  w.cols = ClipAxis(uint32_t(x), uint32_t(srcWidth), uint32_t(dstWidth));
  w.rows = ClipAxis(uint32_t(y), uint32_t(srcHeight), uint32_t(dstHeight));
  w.srcPitch = size_t(srcWidth) * srcSample;
  w.dstPitch = dstPitchBytes != 0 ? size_t(dstPitchBytes) : rowBytes;
  return true;
}

// ---- look-up table drawing -------------------------------------------------------------

bool SupportedLutPair(uint32_t srcBits, uint32_t dstBits) {
  const bool wideSource = srcBits == 10 || srcBits == 12 || srcBits == 14;
  return (dstBits == 8 && (srcBits == 8 || wideSource)) || (wideSource && dstBits == srcBits);
}

template <typename Out>
void LutRow(Out *dst, const uint16_t *src, size_t n, const uint16_t *lut, uint32_t mask) {
  for (size_t i = 0; i < n; ++i) dst[i] = static_cast<Out>(lut[src[i] & mask]);
}

// Memory row of picture row y in a buffer of `height` rows.
size_t MemoryRow(bool inverse, size_t height, size_t y) { return inverse ? height - 1 - y : y; }

}  // namespace

// ---- public routines ---------------------------------------------------------------------

void ConvertFrame(uint32_t *Histogram, uint32_t Mode, uint32_t Bits, int32_t Height, int32_t Width,
                  void *Dest, const void *Source) {
  const uint32_t slot = (Mode & (kConvertFrameSlots - 1)) | (Bits != 8 ? kConvertWide : 0);
  const bool empty = Width <= 0 || Height <= 0;
  const ConvertJob job{Histogram,
                       static_cast<uint8_t *>(Dest),
                       static_cast<const uint8_t *>(Source),
                       empty ? 0 : size_t(Width),
                       empty ? 0 : size_t(Height),
                       ReduceShift(Bits)};
  kSlotTable[slot](job, *g_rows);
}

void ClearHistogram(uint32_t *Histogram) { ZeroCounters(Histogram, kConvertHistogramBins); }

void FlipImage(uint32_t Bits, int32_t Height, int32_t Width, void *Data) {
  if (Height <= 0 || Width <= 0) return;
  const size_t rowBytes = size_t(Width) * (Bits <= 8 ? 1 : 2);
  auto *rows = static_cast<uint8_t *>(Data);
  for (size_t top = 0, bottom = size_t(Height) - 1; top < bottom; ++top, --bottom)
    g_rows->Swap(rows + top * rowBytes, rows + bottom * rowBytes, rowBytes);
}

void DrawImageRect(uint32_t Flags, uint32_t Bits, int32_t Y, int32_t X, int32_t DestHeight,
                   int32_t DestWidth, void *Dest, int32_t SourceHeight, int32_t SourceWidth,
                   const void *Source, int32_t DestPitchBytes) {
  const bool wide = Bits > 8;
  const bool reduce = wide && (Flags & kConvertReduce);
  const size_t srcSample = wide ? 2 : 1, dstSample = wide && !reduce ? 2 : 1;
  Window w;
  if (!ClipWindow(X, Y, DestHeight, DestWidth, dstSample, DestPitchBytes, SourceHeight, SourceWidth,
                  srcSample, w))
    return;
  const size_t n = w.cols.length & (reduce ? ~size_t{7} : wide ? ~size_t{1} : ~size_t{3});
  const unsigned shift = ReduceShift(Bits);
  const bool reverse = Flags & kConvertReverseRows;
  const uint8_t *src =
      static_cast<const uint8_t *>(Source) + w.rows.src * w.srcPitch + w.cols.src * srcSample;
  uint8_t *dst = static_cast<uint8_t *>(Dest) + w.cols.dst * dstSample;
  for (size_t i = 0; i < w.rows.length; ++i, src += w.srcPitch) {
    uint8_t *row = dst + (w.rows.dst + (reverse ? w.rows.length - 1 - i : i)) * w.dstPitch;
    if (reduce)
      g_rows->Reduce(row, reinterpret_cast<const uint16_t *>(src), n, shift);
    else
      g_rows->Copy(row, src, n * srcSample);
  }
}

bool DrawImageLut(const uint16_t *Lut, int32_t Y, int32_t X, bool DestInverse, uint32_t DestBits,
                  int32_t DestHeight, int32_t DestWidth, void *Dest, bool SourceInverse,
                  uint32_t SourceBits, int32_t SourceHeight, int32_t SourceWidth,
                  const void *Source, int32_t DestPitchBytes) {
  if (!SupportedLutPair(SourceBits, DestBits)) return false;
  const bool wide = SourceBits > 8, wideDest = DestBits > 8;
  const size_t srcSample = wide ? 2 : 1, dstSample = wideDest ? 2 : 1;
  Window w;
  if (!ClipWindow(X, Y, DestHeight, DestWidth, dstSample, DestPitchBytes, SourceHeight, SourceWidth,
                  srcSample, w))
    return true;
  const size_t n = w.cols.length & (wide ? ~size_t{1} : ~size_t{3});
  const uint32_t mask = (1u << SourceBits) - 1;
  // 8-bit samples go through the low bytes of the table with the shared table copy row.
  uint8_t bytes[vmlut::TableSize];
  if (!wide)
    for (size_t i = 0; i < vmlut::TableSize; ++i) bytes[i] = static_cast<uint8_t>(Lut[i]);
  const size_t rows = w.rows.length;
  for (size_t k = 0; k < rows; ++k) {
    // Source memory rows ascend; each lands on the destination row of the same picture row.
    const size_t srcRow =
        (SourceInverse ? size_t(SourceHeight) - w.rows.src - rows : w.rows.src) + k;
    const size_t picture = SourceInverse ? rows - 1 - k : k;
    const size_t dstRow = MemoryRow(DestInverse, size_t(DestHeight), w.rows.dst + picture);
    const uint8_t *src =
        static_cast<const uint8_t *>(Source) + srcRow * w.srcPitch + w.cols.src * srcSample;
    uint8_t *dst = static_cast<uint8_t *>(Dest) + dstRow * w.dstPitch + w.cols.dst * dstSample;
    const auto *src16 = reinterpret_cast<const uint16_t *>(src);
    if (!wide)
      g_rows->Lut8(src, dst, n, bytes);
    else if (!wideDest)
      LutRow(dst, src16, n, Lut, mask);
    else
      LutRow(reinterpret_cast<uint16_t *>(dst), src16, n, Lut, mask);
  }
  return true;
}

void CalcHistogram(uint32_t *Counters, uint32_t Bits, int32_t Height, int32_t Width,
                   const void *Data) {
  CalcHistogramRect(Counters, Height, Width, 0, 0, Bits, Height, Width, Data);
}

void CalcHistogramRect(uint32_t *Counters, int32_t RectHeight, int32_t RectWidth, int32_t Top,
                       int32_t Left, uint32_t Bits, int32_t FrameHeight, int32_t FrameWidth,
                       const void *Data) {
  if (!ValidHistogramBits(Bits)) return;
  const uint32_t mask = (1u << Bits) - 1;
  ZeroCounters(Counters, size_t{mask} + 1);
  // A rectangle that does not lie inside the frame is not counted.
  if (RectHeight <= 0 || RectWidth <= 0 || Top < 0 || Left < 0 ||
      int64_t{Left} + RectWidth > FrameWidth || int64_t{Top} + RectHeight > FrameHeight)
    return;
  const size_t first = size_t(Top) * size_t(FrameWidth) + size_t(Left);
  size_t rows = size_t(RectHeight), width = size_t(RectWidth);
  const size_t stride = size_t(FrameWidth);
  if (width == stride) width *= std::exchange(rows, 1);  // whole rows are one run
  if (Bits <= 8)
    g_rows->Count8(Counters, static_cast<const uint8_t *>(Data) + first, rows, width, stride, mask);
  else
    g_rows->Count16(Counters, static_cast<const uint16_t *>(Data) + first, rows, width, stride,
                    mask);
}

bool LutHistSelect(TKernelIsa Isa) {
  if (!KernelIsaAvailable(Isa)) return false;
  g_isa = Isa;
  g_rows = &RowsOf(Isa);
  return true;
}

// The module's initialisation: the best instruction set of this processor.
[[maybe_unused]] const bool g_initialised = LutHistSelect(BestKernelIsa());

TKernelIsa LutHistCurrent() { return g_isa; }
