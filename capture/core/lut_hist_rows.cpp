// Portable row kernels of LutHist: the scalar reference table and the banked counters.
#include "lut_hist_rows.h"

#include <cstring>

#include "vm_histogram.h"

namespace {

// Upper bound of the reduced samples, so that a result always fits one byte; 1200 >> 2 = 300 is
// stored as 255.
constexpr uint32_t kByteMax = 255;
// Upper bound of Half16's results, the same limit that the SSE2 signed pack gives, so both tables
// agree; 40000 is stored as 32767.
constexpr uint32_t kInt16Max = 32767;

// Shifts before clamping: 1200 with shift 3 gives 150 and is kept, but with shift 2 it gives 300
// and becomes 255.
uint8_t ReduceSample(uint32_t v, unsigned shift) {
  v >>= shift;
  return static_cast<uint8_t>(v > kByteMax ? kByteMax : v);
}

template <typename T>
void RefCount(uint32_t *hist, const T *src, size_t rows, size_t width, size_t stride,
              uint32_t mask) {
  // src moves by stride elements per row, and only the first width elements of each row are
  // counted; the mask keeps every index below mask + 1, so hist needs mask + 1 bins.
  for (size_t r = 0; r < rows; ++r, src += stride)
    for (size_t i = 0; i < width; ++i) hist[src[i] & mask] += 1;
}

// Counts rows with sub-histograms (vm_histogram.h) where there are enough samples for them
// to pay, and straight into the bins otherwise.
template <typename T>
void Banked(uint32_t *hist, const T *src, size_t rows, size_t width, size_t stride, uint32_t mask) {
  using TSub = vmhist::TSubHistograms<T>;
  // PaysOff is judged on the whole run of rows * width samples, so one set of sub-histograms
  // covers every row.
  if (!TSub::PaysOff(rows * width, mask)) return RefCount(hist, src, rows, width, stride, mask);
  TSub counter(hist, mask);
  for (size_t r = 0; r < rows; ++r, src += stride) counter.Count(src, width);
  // Runs only after the last row has been counted.
  counter.Finish();
}

}  // namespace

void RefCopy(uint8_t *dst, const uint8_t *src, size_t n) { std::memcpy(dst, src, n); }

void RefReduce(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift) {
  for (size_t i = 0; i < n; ++i) dst[i] = ReduceSample(src[i], shift);
}

void RefHalf8(uint8_t *dst, const uint8_t *src, size_t n) {
  // src holds 2n bytes, and the odd one of each pair is kept: {1, 2, 3, 4} with n = 2 gives {2,
  // 4}.
  for (size_t i = 0; i < n; ++i) dst[i] = src[2 * i + 1];
}

void RefHalf16(uint16_t *dst, const uint16_t *src, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = src[2 * i + 1];
    dst[i] = static_cast<uint16_t>(v > kInt16Max ? kInt16Max : v);
  }
}

void RefHalfReduce(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift) {
  for (size_t i = 0; i < n; ++i) dst[i] = ReduceSample(src[2 * i + 1], shift);
}

void RefSwap(uint8_t *a, uint8_t *b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

void BankedCount8(uint32_t *hist, const uint8_t *src, size_t rows, size_t width, size_t stride,
                  uint32_t mask) {
  Banked(hist, src, rows, width, stride, mask);
}

void BankedCount16(uint32_t *hist, const uint16_t *src, size_t rows, size_t width, size_t stride,
                   uint32_t mask) {
  Banked(hist, src, rows, width, stride, mask);
}

// SubHistograms is false here because Count8 and Count16 are the plain RefCount loops.
const LutRowKernels kLutRowsReference = {
    RefCopy,           RefReduce,          RefHalf8,
    RefHalf16,         RefHalfReduce,      RefSwap,
    RefCount<uint8_t>, RefCount<uint16_t>, vmlut::LutRowReference,
    false};
