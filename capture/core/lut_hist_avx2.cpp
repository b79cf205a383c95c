// AVX2 row kernels of LutHist: 32 output bytes per step. The packs work inside 128-bit
// lanes, so their results are put back in order with a cross-lane permute.
#include <immintrin.h>

#include "lut_hist_rows.h"

namespace {

__m256i Load(const void *p) { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }
void Store(void *p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i *>(p), v); }

constexpr size_t kStepBytes = 32;

// Runs step(o), which writes the 32 output bytes at byte o of dst, over a run of `bytes`
// output bytes so that the stores are aligned and split no cache line; a misaligned start
// and a ragged end take one unaligned step each, overlapping their neighbours and writing
// the same values again. False for runs shorter than one step, which the caller leaves to
// the reference.
template <typename Step>
bool RunAligned(const void *dst, size_t bytes, Step step) {
  if (bytes < kStepBytes) return false;
  const size_t misaligned = reinterpret_cast<uintptr_t>(dst) & (kStepBytes - 1);
  size_t o = misaligned ? kStepBytes - misaligned : 0;
  if (misaligned) step(0);
  for (; o + kStepBytes <= bytes; o += kStepBytes) step(o);
  if (o < bytes) step(bytes - kStepBytes);
  return true;
}

// Order of the 64-bit quarters after one pack of two vectors: a0 b0 a1 b1 -> a0 a1 b0 b1.
constexpr int kUnpackQuarters = 0xD8;

// Row copies of a few hundred bytes: a loop without a call beats memcpy's set-up.
void Copy(uint8_t *dst, const uint8_t *src, size_t n) {
  if (!RunAligned(dst, n, [&](size_t o) { Store(dst + o, Load(src + o)); })) RefCopy(dst, src, n);
}

// Shifted by at least 1 a word is at most 32767, which the unsigned pack clamps alone; only
// unshifted words need the minimum first.
void Reduce(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift) {
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
  const __m256i max = _mm256_set1_epi16(shift == 0 ? 255 : -1);
  const auto step = [&](size_t o) {
    const __m256i a = _mm256_min_epu16(_mm256_srl_epi16(Load(src + o), count), max);
    const __m256i b = _mm256_min_epu16(_mm256_srl_epi16(Load(src + o + 16), count), max);
    Store(dst + o, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), kUnpackQuarters));
  };
  if (!RunAligned(dst, n, step)) RefReduce(dst, src, n, shift);
}

void Half8(uint8_t *dst, const uint8_t *src, size_t n) {
  const auto step = [&](size_t o) {
    const __m256i a = _mm256_srli_epi16(Load(src + 2 * o), 8);
    const __m256i b = _mm256_srli_epi16(Load(src + 2 * o + 32), 8);
    Store(dst + o, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), kUnpackQuarters));
  };
  if (!RunAligned(dst, n, step)) RefHalf8(dst, src, n);
}

// The odd words become the high halves of dwords; the signed pack clamps them to 32767.
void Half16(uint16_t *dst, const uint16_t *src, size_t n) {
  const auto step = [&](size_t o) {
    const size_t i = o / 2;
    const __m256i a = _mm256_srli_epi32(Load(src + 2 * i), 16);
    const __m256i b = _mm256_srli_epi32(Load(src + 2 * i + 16), 16);
    Store(dst + i, _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), kUnpackQuarters));
  };
  if (!RunAligned(dst, 2 * n, step)) RefHalf16(dst, src, n);
}

__m256i OddWordsShifted(const uint16_t *src, __m128i count) {
  return _mm256_srl_epi32(_mm256_srli_epi32(Load(src), 16), count);
}

// After the signed and the unsigned pack the 4-byte groups hold a0 b0 c0 d0 a1 b1 c1 d1.
void HalfReduce(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift) {
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const auto step = [&](size_t o) {
    const uint16_t *s = src + 2 * o;
    const __m256i ab =
        _mm256_packs_epi32(OddWordsShifted(s, count), OddWordsShifted(s + 16, count));
    const __m256i cd =
        _mm256_packs_epi32(OddWordsShifted(s + 32, count), OddWordsShifted(s + 48, count));
    Store(dst + o, _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), order));
  };
  if (!RunAligned(dst, n, step)) RefHalfReduce(dst, src, n, shift);
}

// A swap cannot run a step twice, so it keeps a plain loop with the reference for the tail.
void Swap(uint8_t *a, uint8_t *b, size_t n) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i va = Load(a + i);
    Store(a + i, Load(b + i));
    Store(b + i, va);
  }
  RefSwap(a + i, b + i, n - i);
}

}  // namespace

const LutRowKernels kLutRowsAvx2 = {Copy,         Reduce,        Half8,
                                    Half16,       HalfReduce,    Swap,
                                    BankedCount8, BankedCount16, vmlut::LutRowAvx2,
                                    true};
