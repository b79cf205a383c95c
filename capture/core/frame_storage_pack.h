// Packing of 10- and 12-bit samples without spare bits, for the recording buffer: a scalar
// reference, SSE2 and AVX2 versions with identical results, chosen at run time.
//
// Samples are packed least significant bit first into a little-endian bit stream; each
// sample keeps only its low Bits bits:
//   10 bits: Dest[5k..5k+4] = the 40-bit value s[4k] + s[4k+1]*2^10 + s[4k+2]*2^20 + s[4k+3]*2^30
//   12 bits: Dest[3k..3k+2] = the 24-bit value s[2k] + s[2k+1]*2^12
// Unpacking gives 16-bit words with the value in the low bits and zeros above.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel_isa.h"

// Bytes that `Samples` samples of `Bits` (10 or 12) take packed.
constexpr size_t PackedBytes(int Bits, size_t Samples) { return Samples * size_t(Bits) / 8; }

// Bits is 10 or 12; Samples a multiple of 4 (10 bits) or 2 (12 bits). The kernels read and
// write exactly the bytes of the samples, nothing beyond.
void PackSamples(int Bits, const uint16_t *Src, uint8_t *Dest, size_t Samples);
void UnpackSamples(int Bits, const uint8_t *Src, uint16_t *Dest, size_t Samples);

// The kernel sets, in the order of TKernelIsa.
#define VM_PACK_ISAS(X) X(Reference) X(Sse2) X(Avx2)

// The set in use, and a switch between them (tests, benchmarks, forcing the reference).
// SelectPackIsa refuses, changing nothing, a set the CPU lacks. The best set the CPU has
// is chosen at start-up.
TKernelIsa CurrentPackIsa();
bool SelectPackIsa(TKernelIsa Isa);

// One instruction set's kernels, Pack10<Isa> and so on. Each handles a leading part of the
// samples (a multiple of the group size) without touching a byte beyond the buffers and
// returns how many it did; the reference does all. PackSamples and UnpackSamples finish
// the rest with the reference.
using TPackKernel = size_t (*)(const uint16_t *Src, uint8_t *Dest, size_t Samples);
using TUnpackKernel = size_t (*)(const uint8_t *Src, uint16_t *Dest, size_t Samples);

#define VM_PACK_DECLARE(Isa)                                                \
  size_t Pack10##Isa(const uint16_t *Src, uint8_t *Dest, size_t Samples);   \
  size_t Pack12##Isa(const uint16_t *Src, uint8_t *Dest, size_t Samples);   \
  size_t Unpack10##Isa(const uint8_t *Src, uint16_t *Dest, size_t Samples); \
  size_t Unpack12##Isa(const uint8_t *Src, uint16_t *Dest, size_t Samples);
VM_PACK_ISAS(VM_PACK_DECLARE)
#undef VM_PACK_DECLARE

// Defines one set's four entries in a file that holds the templates Pack<Bits> and
// Unpack<Bits> of that set.
#define VM_PACK_DEFINE(Isa)                                                                                       \
  size_t Pack10##Isa(const uint16_t *Src, uint8_t *Dest, size_t Samples) { return Pack<10>(Src, Dest, Samples); }   \
  size_t Pack12##Isa(const uint16_t *Src, uint8_t *Dest, size_t Samples) { return Pack<12>(Src, Dest, Samples); }   \
  size_t Unpack10##Isa(const uint8_t *Src, uint16_t *Dest, size_t Samples) { return Unpack<10>(Src, Dest, Samples); } \
  size_t Unpack12##Isa(const uint8_t *Src, uint16_t *Dest, size_t Samples) { return Unpack<12>(Src, Dest, Samples); }
