// AVX2 kernels of the 10- and 12-bit packing: 16 samples per step, 8 in each 128-bit lane.
// Packing builds the groups in 64-bit lanes and gathers their bytes to the bottom of each
// lane with a byte shuffle; unpacking spreads the bytes of each sample into its own word and
// aligns it with a multiply and a shift. Each lane's 16-byte access overlaps the next
// lane's bytes, so a step stops short of the buffers' end and the reference finishes.
#include <immintrin.h>

#include "frame_storage_pack.h"

namespace {

// Packed bytes of four samples, as one 64-bit lane holds them.
template <int Bits>
constexpr int QuadBytes = 4 * Bits / 8;
template <int Bits>
constexpr size_t StepReach = Bits + 16;  // packed bytes a step touches: second lane at Bits

struct alignas(32) TByteTable {
  int8_t Bytes[32];
};
struct alignas(32) TWordTable {
  int16_t Words[16];
};

// Per lane: the QuadBytes low bytes of both 64-bit lanes, side by side; zeros above.
template <int Bits>
constexpr TByteTable GatherTable() {
  TByteTable table{};
  for (int i = 0; i < 32; ++i) {
    const int k = i % 16;
    table.Bytes[i] = int8_t(k < QuadBytes<Bits> ? k : k < 2 * QuadBytes<Bits> ? 8 + k - QuadBytes<Bits> : -1);
  }
  return table;
}

// Per lane: word j takes the two packed bytes that hold sample j (from bit Bits * j).
template <int Bits>
constexpr TByteTable SpreadTable() {
  TByteTable table{};
  for (int i = 0; i < 32; ++i) {
    const int j = (i % 16) / 2;
    table.Bytes[i] = int8_t(Bits * j / 8 + i % 2);
  }
  return table;
}

// Word j times 2^(16 - Bits - shift) then shifted right by 16 - Bits keeps bits
// shift .. shift + Bits - 1 of the word, shift being the sample's bit in its first byte.
template <int Bits>
constexpr TWordTable AlignTable() {
  TWordTable table{};
  for (int i = 0; i < 16; ++i) table.Words[i] = int16_t(1 << (16 - Bits - Bits * (i % 8) % 8));
  return table;
}

template <int Bits>
constexpr TByteTable Gather = GatherTable<Bits>();
template <int Bits>
constexpr TByteTable Spread = SpreadTable<Bits>();
template <int Bits>
constexpr TWordTable Align = AlignTable<Bits>();

template <class T>
__m256i Load(const T &table) {
  return _mm256_load_si256(reinterpret_cast<const __m256i *>(&table));
}

template <int Bits>
__m256i PackLanes(__m256i samples) {
  const __m256i low = _mm256_and_si256(samples, _mm256_set1_epi16(int16_t((1 << Bits) - 1)));
  const __m256i pairs = _mm256_madd_epi16(low, _mm256_set1_epi32((1 << (16 + Bits)) | 1));
  const __m256i even = _mm256_and_si256(pairs, _mm256_set1_epi64x(0xFFFFFFFF));
  const __m256i quads = _mm256_or_si256(even, _mm256_slli_epi64(_mm256_srli_epi64(pairs, 32), 2 * Bits));
  return _mm256_shuffle_epi8(quads, Load(Gather<Bits>));
}

template <int Bits>
__m256i UnpackLanes(__m256i packed) {
  const __m256i words = _mm256_shuffle_epi8(packed, Load(Spread<Bits>));
  return _mm256_srli_epi16(_mm256_mullo_epi16(words, Load(Align<Bits>)), 16 - Bits);
}

template <int Bits>
size_t VectorSamples(size_t Samples) {
  const size_t packed = PackedBytes(Bits, Samples);
  return packed < StepReach<Bits> ? 0 : ((packed - StepReach<Bits>) / (2 * Bits) + 1) * 16;
}

template <int Bits>
size_t Pack(const uint16_t *Src, uint8_t *Dest, size_t Samples) {
  const size_t vectorSamples = VectorSamples<Bits>(Samples);
  for (size_t i = 0; i < vectorSamples; i += 16, Dest += 2 * Bits) {
    const __m256i packed = PackLanes<Bits>(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(Src + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Dest), _mm256_castsi256_si128(packed));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Dest + Bits), _mm256_extracti128_si256(packed, 1));
  }
  return vectorSamples;
}

template <int Bits>
size_t Unpack(const uint8_t *Src, uint16_t *Dest, size_t Samples) {
  const size_t vectorSamples = VectorSamples<Bits>(Samples);
  for (size_t i = 0; i < vectorSamples; i += 16, Src += 2 * Bits) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Src));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Src + Bits));
    const __m256i packed = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(Dest + i), UnpackLanes<Bits>(packed));
  }
  return vectorSamples;
}

}  // namespace

VM_PACK_DEFINE(Avx2)
