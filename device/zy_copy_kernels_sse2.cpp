// SSE2 row converters of the frame copy kernels (the x86-64 baseline).
#include <emmintrin.h>

#include "zy_copy_kernels_simd.h"

namespace {

// SSE2 operations for the shared vector bodies; a 128-bit pack already keeps a's samples before
// b's, so no permute follows as in the AVX2 version.
struct TSse2 {
  using V = __m128i;
  static V Load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const V *>(p)); }
  static void Store(uint8_t *p, V v) { _mm_storeu_si128(reinterpret_cast<V *>(p), v); }
  static __m128i Count(uint32_t Bits) { return _mm_cvtsi32_si128(static_cast<int>(Bits)); }
  static V Sll16(V v, __m128i c) { return _mm_sll_epi16(v, c); }
  static V Srl16(V v, __m128i c) { return _mm_srl_epi16(v, c); }
  static V Srl32(V v, __m128i c) { return _mm_srl_epi32(v, c); }
  // Shifting each 16-bit word right by 8 leaves its high byte, source byte 2x + 1, zero-extended
  // as a word.
  static V OddBytes(V v) { return _mm_srli_epi16(v, 8); }
  static V OddWords(V v) { return _mm_srli_epi32(v, 16); }
  static V PackUs16(V a, V b) { return _mm_packus_epi16(a, b); }
  static V PackSs32(V a, V b) { return _mm_packs_epi32(a, b); }
  static V Pack32To8(V a, V b, V c, V d) { return PackUs16(PackSs32(a, b), PackSs32(c, d)); }
  // Interleaving with zero bytes zero-extends: lo gets bytes 0 to 7 as words, hi bytes 8 to 15.
  static void Widen(const uint8_t *s, V &lo, V &hi) {
    const V v = Load(s), zero = _mm_setzero_si128();
    lo = _mm_unpacklo_epi8(v, zero);
    hi = _mm_unpackhi_epi8(v, zero);
  }
};

}  // namespace

#define ZY_SSE2_ROW(...) ZY_VECTOR_ROW(TSse2, __VA_ARGS__)
// Indexed by CopyRowIndex, in the order of ZY_COPY_ROWS.
const TCopyRow Sse2CopyRows[CopyRowCount] = {ZY_COPY_ROWS(ZY_SSE2_ROW)};
