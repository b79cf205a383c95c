// Internals of the frame copy kernels: the table of row converters, the row tables of the
// scalar reference and of each instruction set, the reference count, and the switch that
// chooses (or, for tests and benchmarks, forces) the kernel path of every device kernel.
#pragma once

#include <cstddef>
#include <cstdint>

// Converts Lines rows of DestSamples destination samples each. Row y reads the source at
// Src + y x SrcPitch bytes and writes destination samples y x DestSamples on. A decimating row
// reads source samples 1, 3, 5, ... of 2 x DestSamples; the others read DestSamples samples.
// Shift is at most 16; larger shifts of a 16-bit sample give 0 anyway.
using TCopyRow = void (*)(const void *Src, size_t SrcPitch, void *Dest, size_t DestSamples,
                          size_t Lines, uint32_t Shift);

// The eight conversions, ordered by the copy selector without its histogram bit:
// row index = (selector & 1) | ((selector & 12) >> 1).
//   X(Name, source sample, destination sample, decimates, d = Op(s, Shift))
#define ZY_COPY_ROWS(X)                                    \
  X(Copy8, uint8_t, uint8_t, false, Same)                  \
  X(Decimate8, uint8_t, uint8_t, true, Same)               \
  X(Widen, uint8_t, uint16_t, false, ShiftLeft)            \
  X(DecimateWiden, uint8_t, uint16_t, true, ShiftLeft)     \
  X(Copy16, uint16_t, uint16_t, false, Same)               \
  X(Decimate16, uint16_t, uint16_t, true, Saturate15)      \
  X(Narrow, uint16_t, uint8_t, false, ShiftRightSaturate8) \
  X(DecimateNarrow, uint16_t, uint8_t, true, ShiftRightSaturate8)

enum TCopyRowIndex : int {
#define ZY_ROW_INDEX(Name, S, D, Decimate, Op) CopyRow##Name,
  ZY_COPY_ROWS(ZY_ROW_INDEX)
#undef ZY_ROW_INDEX
  CopyRowCount
};

// Sample sizes and decimation of each row, from the table.
struct TCopyRowShape {
  size_t SrcBytes, DestBytes;
  bool Decimates;
};
constexpr TCopyRowShape CopyRowShapes[CopyRowCount] = {
#define ZY_ROW_SHAPE(Name, S, D, Decimate, Op) {sizeof(S), sizeof(D), Decimate},
    ZY_COPY_ROWS(ZY_ROW_SHAPE)
#undef ZY_ROW_SHAPE
};

constexpr int CopyRowIndex(int Selector) { return (Selector & 1) | ((Selector & 12) >> 1); }

// The kernel CopyImage runs: selector 0 to 15 (1 decimate, 2 count, 4 convert, 8 16-bit
// source) and the conversion's shift (AdcBits - 8 narrowing, ImageBits - 8 widening, else 0).
struct TCopyKernelChoice {
  int Selector;
  uint32_t Shift;
};
TCopyKernelChoice ChooseCopyKernel(uint32_t ScalingMode, bool Count, int32_t ImageBits,
                                   int32_t AdcBits);

extern const TCopyRow ReferenceCopyRows[CopyRowCount];
extern const TCopyRow Sse2CopyRows[CopyRowCount];
extern const TCopyRow Avx2CopyRows[CopyRowCount];

// Counts source samples of type S (uint8_t or uint16_t) straight into the bins:
// Histogram[s & BinMask]++. The vector paths count with sub-histograms (vm_histogram.h).
template <class S>
void CountReference(uint32_t *Histogram, uint32_t BinMask, const S *Src, size_t Samples);

// Auto: the best path the processor runs (AVX2 where present, else SSE2), chosen once.
enum class TCopyKernelPath { Auto, Reference, Sse2, Avx2 };

// Every path but Auto, widest first, with its name for tests and benchmarks.
struct TCopyKernelPathName {
  TCopyKernelPath Path;
  const char *Name;
};
constexpr TCopyKernelPathName CopyKernelPaths[] = {{TCopyKernelPath::Avx2, "avx2"},
                                                   {TCopyKernelPath::Sse2, "sse2"},
                                                   {TCopyKernelPath::Reference, "reference"}};

bool CopyKernelPathSupported(TCopyKernelPath Path);
// Forces a path for all later calls; refused (false, nothing changed) when unsupported.
bool SetCopyKernelPath(TCopyKernelPath Path);
// The path in effect (never Auto).
TCopyKernelPath CopyKernelPath();
