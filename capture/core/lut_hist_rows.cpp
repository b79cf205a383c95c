// Portable row kernels of LutHist: the scalar reference table and the banked counters.
#include "lut_hist_rows.h"

#include <cstring>

namespace {

constexpr uint32_t kByteMax = 255;
constexpr uint32_t kInt16Max = 32767;

uint8_t ReduceSample(uint32_t v, unsigned shift) {
  v >>= shift;
  return static_cast<uint8_t>(v > kByteMax ? kByteMax : v);
}

template <typename T>
void RefCount(uint32_t *hist, const T *src, size_t rows, size_t width, size_t stride,
              uint32_t mask) {
  for (size_t r = 0; r < rows; ++r, src += stride)
    for (size_t i = 0; i < width; ++i) hist[src[i] & mask] += 1;
}

// Largest histogram that gets banks on the stack (3 x 16 KiB); larger ones count directly.
constexpr size_t kMaxBankedBins = 4096;

// Counts into hist and three banks on the stack. Full-range bytes skip the mask: the
// plain byte index is what keeps the loop at one increment per cycle.
template <bool Masked, typename T>
void BankedRows(uint32_t *hist, const T *src, size_t rows, size_t width, size_t stride,
                uint32_t mask, size_t bins) {
  const auto bin = [mask](T v) { return Masked ? v & mask : v; };
  uint32_t banks[3][kMaxBankedBins];
  for (auto &bank : banks) std::memset(bank, 0, bins * sizeof(uint32_t));
  for (size_t r = 0; r < rows; ++r, src += stride) {
    size_t i = 0;
    for (; i + 4 <= width; i += 4) {
      hist[bin(src[i])] += 1;
      banks[0][bin(src[i + 1])] += 1;
      banks[1][bin(src[i + 2])] += 1;
      banks[2][bin(src[i + 3])] += 1;
    }
    for (; i < width; ++i) hist[bin(src[i])] += 1;
  }
  for (size_t v = 0; v < bins; ++v) hist[v] += banks[0][v] + banks[1][v] + banks[2][v];
}

template <typename T>
void Banked(uint32_t *hist, const T *src, size_t rows, size_t width, size_t stride, uint32_t mask) {
  const size_t bins = size_t{mask} + 1;
  if (bins > kMaxBankedBins || rows * width < 8 * bins)
    RefCount(hist, src, rows, width, stride, mask);
  else if (sizeof(T) == 1 && mask == 0xFF)
    BankedRows<false>(hist, src, rows, width, stride, mask, bins);
  else
    BankedRows<true>(hist, src, rows, width, stride, mask, bins);
}

}  // namespace

void RefCopy(uint8_t *dst, const uint8_t *src, size_t n) { std::memcpy(dst, src, n); }

void RefReduce(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift) {
  for (size_t i = 0; i < n; ++i) dst[i] = ReduceSample(src[i], shift);
}

void RefHalf8(uint8_t *dst, const uint8_t *src, size_t n) {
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

const LutRowKernels kLutRowsReference = {
    RefCopy, RefReduce, RefHalf8, RefHalf16, RefHalfReduce, RefSwap, RefCount<uint8_t>,
    RefCount<uint16_t>};
