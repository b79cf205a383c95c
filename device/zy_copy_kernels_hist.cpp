// Histogram counting of the vector kernel paths: sub-histograms filled in turn, added into
// the caller's bins once the whole frame is counted.
#include <cstring>

#include "zy_copy_kernels_impl.h"

namespace {

// Byte samples with all 256 bins need no mask; leaving it out saves an instruction a sample.
template <int K, bool Masked, class S, size_t Bins>
void CountSpread(uint32_t (&Sub)[K][Bins], uint32_t Mask, const S *Src, size_t Samples) {
  size_t i = 0;
  for (; i + 8 <= Samples; i += 8) {
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) ++Sub[j % K][Masked ? Src[i + j] & Mask : Src[i + j]];
  }
  for (; i < Samples; ++i) ++Sub[0][Src[i] & Mask];
}

}  // namespace

template <class S>
THistogramCounter<S>::THistogramCounter(uint32_t *Histogram, uint32_t BinMask, bool SubHistograms)
    : Histogram_(Histogram), BinMask_(BinMask), SubHistograms_(SubHistograms) {
  if (SubHistograms_) std::memset(Sub_, 0, sizeof Sub_);
}

template <class S>
void THistogramCounter<S>::Count(const S *Src, size_t Samples) {
  if (!SubHistograms_)
    CountReference(Histogram_, BinMask_, Src, Samples);
  else if (BinMask_ == 255 && sizeof(S) == 1)
    CountSpread<K, false>(Sub_, BinMask_, Src, Samples);
  else
    CountSpread<K, true>(Sub_, BinMask_, Src, Samples);
}

template <class S>
void THistogramCounter<S>::Finish() {
  if (!SubHistograms_) return;
  for (uint32_t b = 0; b <= BinMask_; ++b) {
    uint32_t sum = 0;
    for (int k = 0; k < K; ++k) sum += Sub_[k][b];
    Histogram_[b] += sum;
  }
}

template class THistogramCounter<uint8_t>;
template class THistogramCounter<uint16_t>;
