// SSE2 kernels of the 10- and 12-bit packing: 8 samples per step. A packed group of four
// (10 bits) or two (12 bits) samples is built in a 64-bit lane and moved with 8-byte loads
// and stores that overlap the next group's bytes, so a step stops short of the buffers' end
// by that overlap and the reference finishes the tail.
#include <emmintrin.h>

#include "frame_storage_pack.h"

namespace {

// Two 16-bit samples a, b (Bits each) in every 32-bit lane become a + b * 2^Bits, and two
// such lanes c, d in every 64-bit lane become c + d * 2^(2 * Bits).
template <int Bits>
__m128i PackLanes(__m128i samples) {
  const __m128i low = _mm_and_si128(samples, _mm_set1_epi16(int16_t((1 << Bits) - 1)));
  const __m128i pairs = _mm_madd_epi16(low, _mm_set1_epi32((1 << (16 + Bits)) | 1));
  const __m128i even = _mm_and_si128(pairs, _mm_set_epi32(0, -1, 0, -1));
  return _mm_or_si128(even, _mm_slli_epi64(_mm_srli_epi64(pairs, 32), 2 * Bits));
}

// The inverse: 64-bit lanes of 4 * Bits bits to eight 16-bit samples.
template <int Bits>
__m128i UnpackLanes(__m128i groups) {
  const __m128i pairMask = _mm_set_epi32(0, (1 << (2 * Bits)) - 1, 0, (1 << (2 * Bits)) - 1);
  const __m128i even = _mm_and_si128(groups, pairMask);
  const __m128i odd = _mm_and_si128(_mm_srli_epi64(groups, 2 * Bits), pairMask);
  const __m128i pairs = _mm_or_si128(even, _mm_slli_epi64(odd, 32));
  const __m128i low = _mm_and_si128(pairs, _mm_set1_epi32((1 << Bits) - 1));
  return _mm_or_si128(low, _mm_slli_epi32(_mm_srli_epi32(pairs, Bits), 16));
}

// One step: 8 samples, 8 * Bits / 8 packed bytes in two halves; the second 8-byte access
// starts half way and runs 8 - half bytes past the step.
template <int Bits>
constexpr size_t HalfBytes = 4 * Bits / 8;
template <int Bits>
constexpr size_t StepReach = HalfBytes<Bits> + 8;  // packed bytes a step touches

// Samples the vector loop may take so that no step reaches past the packed end: step k
// touches packed bytes [k * Bits, k * Bits + StepReach).
template <int Bits>
size_t VectorSamples(size_t Samples) {
  const size_t packed = PackedBytes(Bits, Samples);
  return packed < StepReach<Bits> ? 0 : ((packed - StepReach<Bits>) / Bits + 1) * 8;
}

template <int Bits>
size_t Pack(const uint16_t *Src, uint8_t *Dest, size_t Samples) {
  const size_t vectorSamples = VectorSamples<Bits>(Samples);
  for (size_t i = 0; i < vectorSamples; i += 8, Dest += 2 * HalfBytes<Bits>) {
    const __m128i groups = PackLanes<Bits>(_mm_loadu_si128(reinterpret_cast<const __m128i *>(Src + i)));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(Dest), groups);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(Dest + HalfBytes<Bits>), _mm_srli_si128(groups, 8));
  }
  return vectorSamples;
}

template <int Bits>
size_t Unpack(const uint8_t *Src, uint16_t *Dest, size_t Samples) {
  const size_t vectorSamples = VectorSamples<Bits>(Samples);
  for (size_t i = 0; i < vectorSamples; i += 8, Src += 2 * HalfBytes<Bits>) {
    const __m128i groups =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(Src)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i *>(Src + HalfBytes<Bits>)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Dest + i), UnpackLanes<Bits>(groups));
  }
  return vectorSamples;
}

}  // namespace

VM_PACK_DEFINE(Sse2)
