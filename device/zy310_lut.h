// Look-up tables of the simulated device and the copy of a window out of its picture
// through such a table, row by row through the shared table copy row (vm_lut_row.h) of the
// device's kernel path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vm_lut_row.h"

constexpr int32_t LutSize = 256;

// Capture table: level i -> (Contrast / 64 + 0.5) * i + Brightness - 128, rounded to the
// nearest integer (halves to even) and clamped to 0..255. Strobe table: i -> 255 - i.
void BuildLuts(int32_t Brightness, int32_t Contrast, uint8_t *CaptureLut, uint8_t *StrobeLut);

// A rectangle of an 8-bit picture: columns Left..Left+Width-1, rows Top..Top+Height-1.
struct TPictureWindow {
  int32_t Left, Top, Width, Height;
};

// Copies Win out of Picture (Pitch bytes per row, Rows rows) into Dest, rows packed; output
// row j is picture row Top + j, or Top + Height - 1 - j when BottomUp. Every byte passes
// through Lut. A window that does not lie inside the picture, or needs more than DestSize
// bytes, copies nothing and returns false.
bool CopyWindowThroughLut(const uint8_t *Picture, int32_t Pitch, int32_t Rows, TPictureWindow Win,
                          const uint8_t *Lut, bool BottomUp, uint8_t *Dest, int64_t DestSize);

// The table copy row of the device's kernel path in effect (CopyKernelPath): AVX2 on the
// AVX2 path, else the reference.
vmlut::TLutRow CurrentLutRow();
