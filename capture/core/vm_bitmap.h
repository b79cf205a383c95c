// VmBitmap: the capture library's helpers for platform bitmaps: 8-bit bitmaps whose
// palette is exactly a given table (above all the gray ramp, index i showing gray level i),
// palette swaps that keep the pixels' indexes, fills, conversions between 8-bit gray
// buffers and 8-, 24- and 32-bit bitmaps. Grabs of windows are in window_grab.h.
//
// A gray buffer is Width x Height bytes without row padding, in the bitmap's memory order:
// byte 0 is the picture's bottom-left pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "plat_bitmap.h"

// The in-memory BMP file image of a 16 x 16 8-bit picture.
constexpr size_t kBmpImageBytes = 1334;
constexpr size_t kBmpPaletteOffset = 54;
constexpr size_t kBmpPixelsOffset = 1078;
// Largest picture the gray conversions take, in pixels (2^24).
constexpr int64_t kMaxGrayPixels = 16777216;

// Writes the header fields and the 256 ramp pixels (byte k = k) of the BMP image into
// `image` (at least kBmpImageBytes); its colour table is left as it was.
void InitBmpImage(uint8_t *image);
// Writes the 256 entries (i, i, i, 0).
void MakeGrayPalette(VmPaletteEntry *palette);
// A new 16 x 16 8-bit bitmap with exactly these 256 palette entries and the ramp picture.
std::unique_ptr<plat::Bitmap> CreatePaletteBitmap(const VmPaletteEntry *palette);
std::unique_ptr<plat::Bitmap> CreateGrayBitmap();

// Fills every pixel with the palette index nearest to `color` (8-bit bitmaps), or with the
// colour itself (24 and 32 bits).
void FillBitmap(plat::Bitmap &bitmap, plat::TColor color);
// Gives the bitmap these 256 palette entries; every pixel keeps its index. A bitmap that is
// not 8-bit is made 8-bit first.
void SetBitmapPalette(plat::Bitmap &bitmap, const VmPaletteEntry *palette);

// BT.601 gray levels of a 32-bit bitmap (0.299 R + 0.587 G + 0.114 B in extended precision,
// rounded half to even) into `gray`. False, writing nothing, for another pixel format or
// more than kMaxGrayPixels pixels.
bool BitmapToGray(const plat::Bitmap &bitmap, uint8_t *gray);
// The bitmap made Width x Height at 32 or 24 bits, each pixel the gray byte as blue, green
// and red. False for more than kMaxGrayPixels pixels (the bitmap keeps its new size) or when
// a bitmap operation fails.
bool GrayToBitmap32(const uint8_t *gray, int32_t width, int32_t height, plat::Bitmap &bitmap);
bool GrayToBitmap24(const uint8_t *gray, int32_t width, int32_t height, plat::Bitmap &bitmap);
// The bitmap made Width x Height at 8 bits with the gray palette, its indexes the gray
// bytes (left unfilled above kMaxGrayPixels pixels). Always true; bitmap errors throw.
bool GrayToBitmap8(const uint8_t *gray, int32_t width, int32_t height, plat::Bitmap &bitmap);
