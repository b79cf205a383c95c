// SSE2 row kernels of LutHist (the x86-64 baseline): 16 bytes per step.
#include <emmintrin.h>

#include "lut_hist_rows.h"

namespace {

__m128i Load(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
void Store(void *p, __m128i v) { _mm_storeu_si128(static_cast<__m128i *>(p), v); }

// min(v, 255) for unsigned words: adding 0xFF00 saturates exactly the words above 255.
__m128i ClampToByte(__m128i v) {
  const __m128i bias = _mm_set1_epi16(static_cast<short>(0xFF00));
  return _mm_subs_epu16(_mm_adds_epu16(v, bias), bias);
}

// Row copies of a few hundred bytes: a loop without a call beats memcpy's set-up.
void Copy(uint8_t *dst, const uint8_t *src, size_t n) {
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m128i a = Load(src + i), b = Load(src + i + 16), c = Load(src + i + 32),
                  d = Load(src + i + 48);
    Store(dst + i, a), Store(dst + i + 16, b), Store(dst + i + 32, c), Store(dst + i + 48, d);
  }
  RefCopy(dst + i, src + i, n - i);
}

void Reduce(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift) {
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = ClampToByte(_mm_srl_epi16(Load(src + i), count));
    const __m128i b = ClampToByte(_mm_srl_epi16(Load(src + i + 8), count));
    Store(dst + i, _mm_packus_epi16(a, b));
  }
  RefReduce(dst + i, src + i, n - i, shift);
}

void Half8(uint8_t *dst, const uint8_t *src, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_srli_epi16(Load(src + 2 * i), 8);
    const __m128i b = _mm_srli_epi16(Load(src + 2 * i + 16), 8);
    Store(dst + i, _mm_packus_epi16(a, b));
  }
  RefHalf8(dst + i, src + i * 2, n - i);
}

// The odd words become the high halves of dwords; the signed pack clamps them to 32767.
void Half16(uint16_t *dst, const uint16_t *src, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_srli_epi32(Load(src + 2 * i), 16);
    const __m128i b = _mm_srli_epi32(Load(src + 2 * i + 8), 16);
    Store(dst + i, _mm_packs_epi32(a, b));
  }
  RefHalf16(dst + i, src + i * 2, n - i);
}

__m128i OddWordsShifted(const uint16_t *src, __m128i count) {
  return _mm_srl_epi32(_mm_srli_epi32(Load(src), 16), count);
}

// Two packs: the signed one clamps to 32767, the unsigned one to 255.
void HalfReduce(uint8_t *dst, const uint16_t *src, size_t n, unsigned shift) {
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const uint16_t *s = src + 2 * i;
    const __m128i lo = _mm_packs_epi32(OddWordsShifted(s, count), OddWordsShifted(s + 8, count));
    const __m128i hi =
        _mm_packs_epi32(OddWordsShifted(s + 16, count), OddWordsShifted(s + 24, count));
    Store(dst + i, _mm_packus_epi16(lo, hi));
  }
  RefHalfReduce(dst + i, src + i * 2, n - i, shift);
}

void Swap(uint8_t *a, uint8_t *b, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i va = Load(a + i);
    Store(a + i, Load(b + i));
    Store(b + i, va);
  }
  RefSwap(a + i, b + i, n - i);
}

}  // namespace

// SSE2 has no byte shuffle to look a table up with: the table copy is the reference's.
const LutRowKernels kLutRowsSse2 = {Copy,         Reduce,        Half8,
                                    Half16,       HalfReduce,    Swap,
                                    BankedCount8, BankedCount16, vmlut::LutRowReference,
                                    true};
