// Vector bodies of the eight row converters, written once over the operations of one
// instruction set (struct I: vector type V, loads and stores, shifts and order-keeping packs).
// Included only by the *_sse2.cpp / *_avx2.cpp files; everything lives in an unnamed namespace
// so each file keeps its own copy, compiled with its own instruction set.
#pragma once

#include "zy_copy_kernels_impl.h"

namespace {

template <class I>
constexpr size_t VecBytes = sizeof(typename I::V);

// The plain copies: d = s, four vectors a step.
template <class I, size_t SampleBytes>
struct TCopyBody {
  static constexpr size_t Block = 4 * VecBytes<I> / SampleBytes;
  static void Run(const uint8_t *s, uint8_t *d, size_t n, uint32_t) {
    constexpr size_t B = VecBytes<I>;
    for (const uint8_t *end = s + n * SampleBytes; s < end; s += 4 * B, d += 4 * B) {
      const auto a = I::Load(s), b = I::Load(s + B), c = I::Load(s + 2 * B), e = I::Load(s + 3 * B);
      I::Store(d, a);
      I::Store(d + B, b);
      I::Store(d + 2 * B, c);
      I::Store(d + 3 * B, e);
    }
  }
};
template <class I>
using TCopy8 = TCopyBody<I, 1>;
template <class I>
using TCopy16 = TCopyBody<I, 2>;

// d[x] = s[2x + 1]: the odd bytes, as words, packed back to bytes.
template <class I>
struct TDecimate8 {
  static constexpr size_t Block = VecBytes<I>;
  static void Run(const uint8_t *s, uint8_t *d, size_t n, uint32_t) {
    constexpr size_t B = VecBytes<I>;
    for (size_t x = 0; x < n; x += B, s += 2 * B)
      I::Store(d + x, I::PackUs16(I::OddBytes(I::Load(s)), I::OddBytes(I::Load(s + B))));
  }
};

// d[x] = s[x] shl Shift, as words.
template <class I>
struct TWiden {
  static constexpr size_t Block = VecBytes<I>;
  static void Run(const uint8_t *s, uint8_t *d, size_t n, uint32_t Shift) {
    constexpr size_t B = VecBytes<I>;
    const auto count = I::Count(Shift);
    for (size_t x = 0; x < n; x += B, d += 2 * B) {
      typename I::V lo, hi;
      I::Widen(s + x, lo, hi);
      I::Store(d, I::Sll16(lo, count));
      I::Store(d + B, I::Sll16(hi, count));
    }
  }
};

// d[x] = s[2x + 1] shl Shift: the odd bytes are already words.
template <class I>
struct TDecimateWiden {
  static constexpr size_t Block = VecBytes<I> / 2;
  static void Run(const uint8_t *s, uint8_t *d, size_t n, uint32_t Shift) {
    constexpr size_t B = VecBytes<I>;
    const auto count = I::Count(Shift);
    for (size_t x = 0; x < n; x += B / 2, s += B, d += B)
      I::Store(d, I::Sll16(I::OddBytes(I::Load(s)), count));
  }
};

// d[x] = min(s[2x + 1], 32767): the odd words, as dwords, packed with signed saturation.
template <class I>
struct TDecimate16 {
  static constexpr size_t Block = VecBytes<I> / 2;
  static void Run(const uint8_t *s, uint8_t *d, size_t n, uint32_t) {
    constexpr size_t B = VecBytes<I>;
    for (size_t x = 0; x < n; x += B / 2, s += 2 * B, d += B)
      I::Store(d, I::PackSs32(I::OddWords(I::Load(s)), I::OddWords(I::Load(s + B))));
  }
};

// d[x] = min(s[x] shr Shift, 255). Narrowing means AdcBits > 8, so Shift is at least 1: the
// shifted words are at most 32767, and the pack (which reads words as signed) saturates them
// to a byte exactly.
template <class I>
struct TNarrow {
  static constexpr size_t Block = VecBytes<I>;
  static void Run(const uint8_t *s, uint8_t *d, size_t n, uint32_t Shift) {
    constexpr size_t B = VecBytes<I>;
    const auto count = I::Count(Shift);
    for (size_t x = 0; x < n; x += B, s += 2 * B)
      I::Store(d + x, I::PackUs16(I::Srl16(I::Load(s), count), I::Srl16(I::Load(s + B), count)));
  }
};

// d[x] = min(s[2x + 1] shr Shift, 255): one dword shift by 16 + Shift keeps the odd word
// shifted; signed then unsigned saturation takes it to a byte.
template <class I>
struct TDecimateNarrow {
  static constexpr size_t Block = VecBytes<I>;
  static void Run(const uint8_t *s, uint8_t *d, size_t n, uint32_t Shift) {
    constexpr size_t B = VecBytes<I>;
    const auto count = I::Count(16 + Shift);
    for (size_t x = 0; x < n; x += B, s += 4 * B) {
      const auto a = I::Srl32(I::Load(s), count), b = I::Srl32(I::Load(s + B), count);
      const auto c = I::Srl32(I::Load(s + 2 * B), count), e = I::Srl32(I::Load(s + 3 * B), count);
      I::Store(d + x, I::Pack32To8(a, b, c, e));
    }
  }
};

// Each row: the vector body over its whole blocks, the reference over the samples left over.
template <class I, template <class> class Body, int Index, size_t SrcStep, size_t DestStep>
void VectorRow(const void *Src, size_t SrcPitch, void *Dest, size_t DestSamples, size_t Lines,
               uint32_t Shift) {
  const size_t whole = DestSamples - DestSamples % Body<I>::Block;
  for (size_t y = 0; y < Lines; ++y) {
    const uint8_t *s = static_cast<const uint8_t *>(Src) + y * SrcPitch;
    uint8_t *d = static_cast<uint8_t *>(Dest) + y * DestSamples * DestStep;
    Body<I>::Run(s, d, whole, Shift);
    if (whole < DestSamples)
      ReferenceCopyRows[Index](s + whole * SrcStep, 0, d + whole * DestStep, DestSamples - whole, 1,
                               Shift);
  }
}

}  // namespace

// The row table of instruction set I, in the order of ZY_COPY_ROWS.
#define ZY_VECTOR_ROW(I, Name, S, D, Decimate, Op) \
  &VectorRow<I, T##Name, CopyRow##Name, sizeof(S) * (Decimate ? 2 : 1), sizeof(D)>,
