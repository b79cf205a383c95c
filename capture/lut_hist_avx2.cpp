// AVX2 row kernels of LutHist: 32 bytes per step. The packs work inside 128-bit lanes, so
// their results are put back in order with a cross-lane permute.
#include <immintrin.h>

#include "lut_hist_rows.h"

namespace {

__m256i Load(const void *p) { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }
void Store(void *p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i *>(p), v); }

// Order of the 64-bit quarters after one pack of two vectors: a0 b0 a1 b1 -> a0 a1 b0 b1.
constexpr int kUnpackQuarters = 0xD8;

void Reduce(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift) {
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
  const __m256i max = _mm256_set1_epi16(255);
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i a = _mm256_min_epu16(_mm256_srl_epi16(Load(src + i), count), max);
    const __m256i b = _mm256_min_epu16(_mm256_srl_epi16(Load(src + i + 16), count), max);
    Store(dst + i, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), kUnpackQuarters));
  }
  RefReduce(dst + i, src + i, n - i, shift);
}

void Half8(uint8_t *dst, const uint8_t *src, size_t n) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i a = _mm256_srli_epi16(Load(src + 2 * i), 8);
    const __m256i b = _mm256_srli_epi16(Load(src + 2 * i + 32), 8);
    Store(dst + i, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), kUnpackQuarters));
  }
  RefHalf8(dst + i, src + i * 2, n - i);
}

void Half16(uint16_t *dst, const uint16_t *src, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i a = _mm256_srli_epi32(Load(src + 2 * i), 16);
    const __m256i b = _mm256_srli_epi32(Load(src + 2 * i + 16), 16);
    Store(dst + i, _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), kUnpackQuarters));
  }
  RefHalf16(dst + i, src + i * 2, n - i);
}

__m256i OddWordsShifted(const uint16_t *src, __m128i count) {
  return _mm256_srl_epi32(_mm256_srli_epi32(Load(src), 16), count);
}

// After the signed and the unsigned pack the 4-byte groups hold a0 b0 c0 d0 a1 b1 c1 d1.
void HalfReduce(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift) {
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const uint16_t *s = src + 2 * i;
    const __m256i ab = _mm256_packs_epi32(OddWordsShifted(s, count), OddWordsShifted(s + 16, count));
    const __m256i cd =
        _mm256_packs_epi32(OddWordsShifted(s + 32, count), OddWordsShifted(s + 48, count));
    Store(dst + i, _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), order));
  }
  RefHalfReduce(dst + i, src + i * 2, n - i, shift);
}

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

const LutRowKernels kLutRowsAvx2 = {Reduce, Half8,        Half16,       HalfReduce,
                                    Swap,   BankedCount8, BankedCount16};
