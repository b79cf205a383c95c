// AVX2 row converters of the frame copy kernels, used where the processor has AVX2. The
// packs work within 128-bit lanes; a permute afterwards restores the sample order.
#include <immintrin.h>

#include "zy_copy_kernels_simd.h"

namespace {

struct TAvx2 {
  using V = __m256i;
  static V Load(const uint8_t *p) { return _mm256_loadu_si256(reinterpret_cast<const V *>(p)); }
  static void Store(uint8_t *p, V v) { _mm256_storeu_si256(reinterpret_cast<V *>(p), v); }
  static __m128i Count(uint32_t Bits) { return _mm_cvtsi32_si128(static_cast<int>(Bits)); }
  static V Sll16(V v, __m128i c) { return _mm256_sll_epi16(v, c); }
  static V Srl16(V v, __m128i c) { return _mm256_srl_epi16(v, c); }
  static V Srl32(V v, __m128i c) { return _mm256_srl_epi32(v, c); }
  static V OddBytes(V v) { return _mm256_srli_epi16(v, 8); }
  static V OddWords(V v) { return _mm256_srli_epi32(v, 16); }
  static V PackUs16(V a, V b) { return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8); }
  static V PackSs32(V a, V b) { return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8); }
  // Two in-lane packs leave the 4-sample groups in the order 0 2 4 6 | 1 3 5 7.
  static V Pack32To8(V a, V b, V c, V d) {
    const V bytes = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
    return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  }
  static void Widen(const uint8_t *s, V &lo, V &hi) {
    lo = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s)));
    hi = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16)));
  }
};

}  // namespace

#define ZY_AVX2_ROW(...) ZY_VECTOR_ROW(TAvx2, __VA_ARGS__)
const TCopyRow Avx2CopyRows[CopyRowCount] = {ZY_COPY_ROWS(ZY_AVX2_ROW)};
