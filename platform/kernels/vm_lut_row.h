// The table copy row that both libraries share: every byte of a row through a 256-entry
// byte table, Dest[x] = Lut[Src[x]]. A scalar reference and an AVX2 version with the same
// result; each library chooses between them with its own kernel path.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vmlut {

constexpr size_t TableSize = 256;

// Dest[x] = Lut[Src[x]] for x < Bytes. Source and destination do not overlap.
using TLutRow = void (*)(const uint8_t *Src, uint8_t *Dest, size_t Bytes, const uint8_t *Lut);

// The scalar reference, also the row wherever the processor lacks AVX2 (SSE2 has no byte
// shuffle that could look a table up).
void LutRowReference(const uint8_t *Src, uint8_t *Dest, size_t Bytes, const uint8_t *Lut);
// AVX2: 32 bytes a step; the bytes after the last whole step go to the reference. Only
// where the processor has AVX2.
void LutRowAvx2(const uint8_t *Src, uint8_t *Dest, size_t Bytes, const uint8_t *Lut);

}  // namespace vmlut
