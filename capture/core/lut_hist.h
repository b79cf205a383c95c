// Frame conversion and histogram kernels of the capture library (module LutHist): whole
// frame copies through a table of 32 kernels (reduce to 8 bits, reverse rows, half size,
// histogram), an in-place row flip, drawing a window of a frame into bitmap memory (plain
// or through a look-up table), and histograms of a frame or of a rectangle of it.
//
// Frames are Width x Height samples row after row without gaps: one byte per sample for
// 8 bits, else one little-endian 16-bit word. The kernels take any width and height (a
// zero or negative size is an empty frame) and never touch memory outside the samples
// their arguments describe. Calls are one at a time per process.
#pragma once

#include <cstdint>

#include "kernel_isa.h"

// Mode bits of ConvertFrame; the kernel slot is (mode & 31), or-ed with kConvertWide when
// Bits != 8.
constexpr uint32_t kConvertHalfSize = 1;     // output W/2 x H/2: odd samples of even rows
constexpr uint32_t kConvertHistogram = 2;    // count every source sample into the 4096 counters
constexpr uint32_t kConvertReduce = 4;       // wide samples to bytes: min(v >> (Bits - 8), 255)
constexpr uint32_t kConvertReverseRows = 8;  // first output row goes to the destination's last
constexpr uint32_t kConvertWide = 16;        // 16-bit source samples
constexpr uint32_t kConvertFrameSlots = 32;
constexpr int32_t kConvertHistogramBins = 4096;  // 16384 bytes, zeroed by each counting call

// Copies the frame at Source to Dest through kernel slot (Mode & 31) | (Bits != 8 ? 16 : 0).
// Histogram may be null unless kConvertHistogram is set. Wide samples above 32767 are
// stored as 32767 by the half-size kernels that keep 16 bits.
void ConvertFrame(uint32_t *Histogram, uint32_t Mode, uint32_t Bits, int32_t Height, int32_t Width,
                  void *Dest, const void *Source);

// Zeroes the kConvertHistogramBins counters at Histogram.
void ClearHistogram(uint32_t *Histogram);

// Swaps row r with row Height - 1 - r in place; rows are Width bytes when Bits <= 8, else
// 2 * Width bytes.
void FlipImage(uint32_t Bits, int32_t Height, int32_t Width, void *Data);

// Copies the window of the source that starts at column X, row Y (unsigned: a negative
// offset acts as the largest) into Dest, clipped as a view clips a picture: the smaller
// of source and destination is placed whole. Flags: kConvertReduce turns wide samples
// into bytes, kConvertReverseRows stores the window's rows bottom to top. Each row copies
// the window width rounded down to 4 bytes (8-bit source), 8 samples (wide, reduced) or
// 2 words (wide, kept). DestPitchBytes is the distance of the destination rows, 0 for
// DestWidth samples; pixels outside the copied window keep their value.
void DrawImageRect(uint32_t Flags, uint32_t Bits, int32_t Y, int32_t X, int32_t DestHeight,
                   int32_t DestWidth, void *Dest, int32_t SourceHeight, int32_t SourceWidth,
                   const void *Source, int32_t DestPitchBytes = 0);

// The same window through Lut (2^SourceBits entries): each sample s becomes
// Lut[s & (2^SourceBits - 1)], its low byte for an 8-bit destination. An inverse buffer
// holds picture row y in memory row (height - 1 - y); the window lands on the same
// picture rows whatever the two row orders. Supported (source, destination) bits: (8, 8),
// (10, 8), (12, 8), (14, 8), (10, 10), (12, 12), (14, 14); any other pair returns false
// and draws nothing. Rows convert the window width rounded down to 4 samples (8-bit
// source) or 2 (wide source).
bool DrawImageLut(const uint16_t *Lut, int32_t Y, int32_t X, bool DestInverse, uint32_t DestBits,
                  int32_t DestHeight, int32_t DestWidth, void *Dest, bool SourceInverse,
                  uint32_t SourceBits, int32_t SourceHeight, int32_t SourceWidth,
                  const void *Source, int32_t DestPitchBytes = 0);

// Histogram of a whole frame: 2^Bits counters zeroed, then counter[s & (2^Bits - 1)]++
// for every sample. Bytes are read for Bits <= 8, words for 9 to 16; any Bits outside
// 1..16 leaves the counters untouched.
void CalcHistogram(uint32_t *Counters, uint32_t Bits, int32_t Height, int32_t Width,
                   const void *Data);

// The same for the RectWidth x RectHeight rectangle at (Left, Top) of a frame whose rows
// are FrameWidth samples long. The rectangle must lie inside the frame; FrameHeight is
// not used.
void CalcHistogramRect(uint32_t *Counters, int32_t RectHeight, int32_t RectWidth, int32_t Top,
                       int32_t Left, uint32_t Bits, int32_t FrameHeight, int32_t FrameWidth,
                       const void *Data);

// Switches the kernels to Isa (forcing the reference, for one); false and no change when
// the processor lacks it. The best set the processor has is chosen at start-up.
bool LutHistSelect(TKernelIsa Isa);
TKernelIsa LutHistCurrent();
