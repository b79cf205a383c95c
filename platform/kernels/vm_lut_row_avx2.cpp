// AVX2 table copy row: the 256-entry table as 16 registers of 16 entries each. A byte shuffle
// looks up the low four bits of every sample in all 16 at once; four rounds of byte blends
// then keep, by bits 4, 5, 6 and 7 of the sample, the one of its high four bits.
#include <immintrin.h>

#include "vm_lut_row.h"

namespace vmlut {

namespace {

constexpr size_t StepBytes = 32;
constexpr int Parts = 16;

// Keeps one of each pair of the first 2 N parts, the second where the mask byte's bit 7 is set.
template <int N>
void Halve(__m256i *r, __m256i mask) {
#pragma GCC unroll 8
  for (int k = 0; k < N; ++k) r[k] = _mm256_blendv_epi8(r[2 * k], r[2 * k + 1], mask);
}

__m256i LookUp(__m256i v, const __m256i (&Table)[Parts]) {
  const __m256i low = _mm256_and_si256(v, _mm256_set1_epi8(0x0F));
  // The loops are unrolled whatever the optimisation level, so that the 16 parts and their
  // blends stay in registers.
  __m256i r[Parts];
#pragma GCC unroll 16
  for (int k = 0; k < Parts; ++k) r[k] = _mm256_shuffle_epi8(Table[k], low);
  // Bit b of each byte, shifted left by 7 - b within 16-bit lanes, lands on bit 7 of the
  // same byte: bits 4 to 7 choose among 16, 8, 4 and 2 parts.
  Halve<8>(r, _mm256_slli_epi16(v, 3));
  Halve<4>(r, _mm256_slli_epi16(v, 2));
  Halve<2>(r, _mm256_slli_epi16(v, 1));
  Halve<1>(r, v);
  return r[0];
}

}  // namespace

void LutRowAvx2(const uint8_t *Src, uint8_t *Dest, size_t Bytes, const uint8_t *Lut) {
  __m256i table[Parts];
#pragma GCC unroll 16
  for (int k = 0; k < Parts; ++k)
    table[k] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(Lut + 16 * k)));
  size_t x = 0;
  for (; x + StepBytes <= Bytes; x += StepBytes) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(Src + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(Dest + x), LookUp(v, table));
  }
  LutRowReference(Src + x, Dest + x, Bytes - x, Lut);
}

}  // namespace vmlut
