// Histogram counting of the vector kernel paths: four sub-histograms filled in turn, added
// into the caller's bins once the whole frame is counted.
#include <cstring>

#include "zy_copy_kernels_impl.h"

THistogramCounter::THistogramCounter(uint32_t *Histogram, uint32_t BinMask, bool SubHistograms)
    : Histogram_(Histogram), BinMask_(BinMask), SubHistograms_(SubHistograms) {
  if (SubHistograms_) std::memset(Sub_, 0, sizeof(uint32_t) * SubCount * (BinMask_ + 1));
}

template <class S>
void THistogramCounter::Count(const S *Src, size_t Samples) {
  if (!SubHistograms_) return CountReference(Histogram_, BinMask_, Src, Samples);
  const uint32_t mask = BinMask_;
  uint32_t *h0 = Sub_, *h1 = h0 + mask + 1, *h2 = h1 + mask + 1, *h3 = h2 + mask + 1;
  size_t i = 0;
  for (; i + 4 <= Samples; i += 4) {
    ++h0[Src[i] & mask];
    ++h1[Src[i + 1] & mask];
    ++h2[Src[i + 2] & mask];
    ++h3[Src[i + 3] & mask];
  }
  CountReference(h0, mask, Src + i, Samples - i);
}

template void THistogramCounter::Count(const uint8_t *, size_t);
template void THistogramCounter::Count(const uint16_t *, size_t);

void THistogramCounter::Finish() {
  if (!SubHistograms_) return;
  const uint32_t bins = BinMask_ + 1;
  for (uint32_t b = 0; b < bins; ++b)
    Histogram_[b] += Sub_[b] + Sub_[bins + b] + Sub_[2 * bins + b] + Sub_[3 * bins + b];
}
