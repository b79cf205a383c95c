// Fast histogram counting for the frame kernels of both libraries, Bins[s & BinMask] += 1 for
// every sample s, with the same result as that plain loop. The processor is the platform
// here: what makes a count fast is how its loads and stores meet.
// - Sub-histograms take the samples in turn, so that a run of one value waits on several
//   counters instead of one: eight for bytes whose values repeat within a few samples (a flat
//   or a smooth picture), else four, which touch fewer cache lines; four for 16-bit samples
//   (eight of 4096 bins would not fit the first-level cache). Each piece of 4096 samples
//   looks at its first samples to choose.
// - Byte counts take 16-bit counters, added into the bins before any of them can overflow.
//   16-bit samples take 32-bit counters, and their loop takes two samples for each
//   sub-histogram per pass: a pass of one ran flat and smooth pictures a third slower
//   wherever the loop began on a 64-byte boundary (a plain count too), and 16-bit counters
//   at two per pass ran flat pictures slower.
// - The sub-histograms start at evenly spread places modulo 4 KiB: a counter at the same place
//   in each would make their loads wait on each other's stores (the processor first tells
//   addresses apart by their low 12 bits), as in a plain array of sub-histograms of 4096 bins.
//   The first starts on a page, so that those places do not depend on where a caller's stack
//   puts the counters (which moved the speed of a count by up to a third).
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace vmhist {

// Samples of type S (uint8_t or uint16_t) into BinMask + 1 bins, a power of two of at most
// MaxBins. The counts are in the bins after Finish.
template <class S>
class TSubHistograms {
  static_assert(sizeof(S) == 1 || sizeof(S) == 2);

 public:
  static constexpr uint32_t MaxBins = sizeof(S) == 1 ? 256 : 4096;

  // Whether a count of Samples samples pays for clearing and adding up the sub-histograms.
  static bool PaysOff(size_t Samples, uint32_t BinMask) {
    return BinMask < MaxBins && Samples >= 8 * (size_t{BinMask} + 1);
  }

  TSubHistograms(uint32_t *Bins, uint32_t BinMask) : Bins_(Bins), Mask_(BinMask) {
    assert(BinMask < MaxBins && (BinMask & (BinMask + 1)) == 0);
    Clear();
  }
  TSubHistograms(const TSubHistograms &) = delete;
  TSubHistograms &operator=(const TSubHistograms &) = delete;

  void Count(const S *Src, size_t Samples) {
    while (Samples >= K) {
      const size_t piece = std::min(Samples, PieceSamples) / K * K;
      if (Room_ < piece / Fewer) Flush();  // a piece adds at most piece / Fewer to a counter
      if (Fewer == K || Repeats(Src, piece))
        CountPiece<K>(Src, piece);
      else
        CountPiece<Fewer>(Src, piece);
      Src += piece;
      Samples -= piece;
    }
    for (size_t i = 0; i < Samples; ++i) ++Bins_[Src[i] & Mask_];
  }

  void Finish() { Flush(); }

 private:
  static constexpr size_t K = sizeof(S) == 1 ? 8 : 4;
  using TCounter = std::conditional_t<sizeof(S) == 1, uint16_t, uint32_t>;
  // In counters: eight of 256 fill 4 KiB; four of 4096 (16 KiB each) lie 1 KiB further apart.
  static constexpr size_t Stride = sizeof(S) == 1 ? MaxBins : MaxBins + 256;
  static_assert(Stride * sizeof(TCounter) % 4096 == 4096 / K);
  // Increments that a counter may take from clear.
  static constexpr size_t MaxRoom = std::numeric_limits<TCounter>::max();
  // Steps of Subs samples taken per pass of the counting loop.
  static constexpr size_t StepsPerPass = sizeof(S) == 1 ? 1 : 2;

  // Samples counted on one choice of the number of sub-histograms.
  static constexpr size_t PieceSamples = 4096;
  // Bytes that do not repeat count faster on fewer sub-histograms, the four that a plain
  // count uses; 16-bit samples keep four in any case.
  static constexpr size_t Fewer = sizeof(S) == 1 ? K / 2 : K;

  // Whether values repeat at the distance at which Fewer sub-histograms would have them wait
  // on each other: more than one in 16 of the first samples of the piece.
  static bool Repeats(const S *Src, size_t Samples) {
    const size_t probe = std::min<size_t>(Samples, 64 + Fewer) - Fewer;
    size_t same = 0;
    for (size_t i = 0; i < probe; ++i) same += Src[i] == Src[i + Fewer];
    return same * 16 > probe;
  }

  template <size_t Subs>
  void CountPiece(const S *Src, size_t Samples) {
    if (sizeof(S) == 1 && Mask_ == 0xFF)
      CountSteps<Subs, false>(Src, Samples / Subs);  // every byte is a bin: no mask to apply
    else
      CountSteps<Subs, true>(Src, Samples / Subs);
    Room_ -= Samples / Subs;
  }

  template <size_t Subs, bool Masked>
  void CountSteps(const S *Src, size_t Steps) {
    const size_t mask = Masked ? Mask_ : MaxBins - 1;
    size_t s = 0;
    for (; s + StepsPerPass <= Steps; s += StepsPerPass, Src += StepsPerPass * Subs) {
#pragma GCC unroll 16
      for (size_t k = 0; k < StepsPerPass * Subs; ++k)
        ++Sub_[k % Subs * Stride + (size_t{Src[k]} & mask)];
    }
    for (; s < Steps; ++s, Src += Subs)
      for (size_t k = 0; k < Subs; ++k) ++Sub_[k * Stride + (size_t{Src[k]} & mask)];
  }

  void Flush() {
    for (size_t b = 0; b <= Mask_; ++b) {
      uint32_t sum = 0;
      for (size_t k = 0; k < K; ++k) sum += Sub_[k * Stride + b];
      Bins_[b] += sum;
    }
    Clear();
  }

  void Clear() {
    for (size_t k = 0; k < K; ++k)
      std::memset(Sub_ + k * Stride, 0, (size_t{Mask_} + 1) * sizeof(TCounter));
    Room_ = MaxRoom;
  }

  uint32_t *Bins_;
  uint32_t Mask_;
  size_t Room_ = 0;
  alignas(4096) TCounter Sub_[K * Stride];  // on a page: see the head of this file
};

}  // namespace vmhist
