// Row kernels behind LutHist, one table per instruction set. Each entry is one loop over a
// run of samples, documented by its scalar meaning. The vector tables run whole vector
// steps and hand the rest of the run to the reference entry, so every table gives the
// same result for any length and reads and writes nothing beyond the run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vm_histogram.h"
#include "vm_lut_row.h"

struct LutRowKernels {
  // dst[i] = src[i] for i < n bytes: one row; whole frames go to memcpy
  void (*Copy)(uint8_t *dst, const uint8_t *src, size_t n);
  // dst[i] = min(src[i] >> shift, 255), shift <= 16
  void (*Reduce)(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift);
  // dst[i] = src[2i + 1]
  void (*Half8)(uint8_t *dst, const uint8_t *src, size_t n);
  // dst[i] = min(src[2i + 1], 32767)
  void (*Half16)(uint16_t *dst, const uint16_t *src, size_t n);
  // dst[i] = min(src[2i + 1] >> shift, 255), shift <= 16
  void (*HalfReduce)(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift);
  // swaps a[i] and b[i] for i < n bytes
  void (*Swap)(uint8_t *a, uint8_t *b, size_t n);
  // hist[src[r * stride + i] & mask] += 1 for r < rows, i < width
  void (*Count8)(uint32_t *hist, const uint8_t *src, size_t rows, size_t width, size_t stride,
                 uint32_t mask);
  void (*Count16)(uint32_t *hist, const uint16_t *src, size_t rows, size_t width, size_t stride,
                  uint32_t mask);
  // dst[i] = lut[src[i]] for i < n bytes, through a 256-entry byte table (vm_lut_row.h)
  vmlut::TLutRow Lut8;
  // Whether the counts take sub-histograms (vm_histogram.h) where a count is large enough
  // for them to pay; the reference counts straight into the bins.
  bool SubHistograms;
};

// Whether the count of one frame of `samples` samples of type S (uint8_t or uint16_t) into
// mask + 1 bins takes one set of sub-histograms for the whole frame with table k.
template <typename S>
bool CountsWithSubHistograms(const LutRowKernels &k, size_t samples, uint32_t mask) {
  return k.SubHistograms && vmhist::TSubHistograms<S>::PaysOff(samples, mask);
}

extern const LutRowKernels kLutRowsReference;
extern const LutRowKernels kLutRowsSse2;
extern const LutRowKernels kLutRowsAvx2;

// The reference loops, also used for the tails of the vector loops.
void RefCopy(uint8_t *dst, const uint8_t *src, size_t n);
void RefReduce(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift);
void RefHalf8(uint8_t *dst, const uint8_t *src, size_t n);
void RefHalf16(uint16_t *dst, const uint16_t *src, size_t n);
void RefHalfReduce(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift);
void RefSwap(uint8_t *a, uint8_t *b, size_t n);

// Counting with banks of counters (the sub-histograms of vm_histogram.h), so that runs of one
// value do not wait on their own increments; the same result as the reference. Shared by the
// vector tables: a count has nothing to gain from packed instructions.
void BankedCount8(uint32_t *hist, const uint8_t *src, size_t rows, size_t width, size_t stride,
                  uint32_t mask);
void BankedCount16(uint32_t *hist, const uint16_t *src, size_t rows, size_t width, size_t stride,
                   uint32_t mask);
