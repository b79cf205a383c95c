// Frame copy kernels of the device: CopyImage (copy, widen/narrow, 2:1 decimation,
// histogram) and DuplicateFieldLines (one-field picture in place).
#pragma once

#include <cstdint>

// Copies a Width x Height frame from Src to Dest. Source samples are 16-bit when
// AdcBits > 8, destination samples when ImageBits > 8; bit 0 of ScalingMode halves both
// dimensions. With a Histogram (2^AdcBits bins, zeroed first) every source sample counts.
void CopyImage(uint32_t *Histogram, uint32_t ScalingMode, int32_t ImageBits, int32_t AdcBits,
               int32_t Height, int32_t Width, void *Dest, const void *Src);

// Copies every line of the chosen field (Mode 1 first, 2 second) over its neighbour of the
// other field; bit 0 of InverseOrder means the buffer holds its lines last line first.
void DuplicateFieldLines(int32_t Mode, uint32_t InverseOrder, int32_t AdcBits, int32_t Height,
                         int32_t Width, void *Buffer);
