// VmBitmap: palette bitmaps from an in-memory BMP image, fills, gray conversions.
#include "vm_bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

namespace {

// Header fields of the BMP image, little-endian.
struct BmpField {
  // Byte position of the field inside the BMP image, counted from its first byte.
  size_t offset;
  // Width of the field, 2 or 4; only this many low bytes of `value` are written.
  size_t bytes;
  uint32_t value;
};
// The header fields in file order, ending at byte 54 (field 50 plus 4 bytes), where the 256-entry
// colour table begins. 54 + 256 × 4 = 1078 is the pixel offset, and 1078 + 256 pixel bytes = 1334
// is the whole image. Each 16-byte row is a multiple of 4, so the image holds no row padding.
constexpr BmpField kBmpHeader[] = {
    {0, 2, 0x4D42},             // "BM"
    {2, 4, kBmpImageBytes},     // file size
    {6, 2, 0},                  // reserved
    {8, 2, 0},                  // reserved
    {10, 4, kBmpPixelsOffset},  // offset of the pixels
    {14, 4, 40},                // header size
    {18, 4, 16},                // width
    {22, 4, 16},                // height, positive: rows bottom-up
    {26, 2, 1},                 // planes
    {28, 2, 8},                 // bits per pixel
    {30, 4, 0},                 // no compression
    {34, 4, 256},               // image size
    {38, 4, 0},                 // horizontal resolution
    {42, 4, 0},                 // vertical resolution
    {46, 4, 0},                 // colours used: all 256
    {50, 4, 0},                 // important colours
};
// 16 × 16 pixels at one byte each.
constexpr size_t kRampPixels = 256;

bool WithinGrayLimit(int32_t width, int32_t height) {
  // The product is taken in 64 bits because two large int32 sizes would overflow a 32-bit product.
  // For example, 65536 × 65536 = 2^32 is refused against the 2^24 limit.
  return int64_t{width} * height <= kMaxGrayPixels;
}

// Writes one gray byte per pixel through `put`, row by row in memory order, so padded rows
// (a 24- or 8-bit bitmap whose width is not a multiple of 4) keep their shape.
template <typename Put>
void WriteGrayRows(const uint8_t *gray, plat::Bitmap &bitmap, Put put) {
  // The source advances by `width` bytes per row and the destination by RowPitch. Any padding
  // bytes at the end of a bitmap row are therefore never written.
  const size_t width = size_t(bitmap.Width());
  for (int32_t row = 0; row < bitmap.Height(); ++row) {
    uint8_t *to = bitmap.Pixels() + size_t(row) * size_t(bitmap.RowPitch());
    const uint8_t *from = gray + size_t(row) * width;
    for (size_t x = 0; x < width; ++x) put(to, x, from[x]);
  }
}

// The format and size are set before the limit check, so a refused picture still leaves the bitmap
// resized. Exceptions from the bitmap operations become false.
bool GrayToRgb(const uint8_t *gray, int32_t width, int32_t height, plat::Bitmap &bitmap,
               plat::PixelFormat format) {
  try {
    bitmap.SetPixelFormat(format);
    bitmap.SetSize(width, height);
    if (!WithinGrayLimit(width, height)) return false;
    // The format's numeric value is read as its bit count: 32 bits gives 4 bytes per pixel, and 24
    // bits gives 3.
    const size_t pixelBytes = size_t(format) / 8;
    WriteGrayRows(gray, bitmap, [pixelBytes](uint8_t *row, size_t x, uint8_t v) {
      uint8_t *p = row + x * pixelBytes;
      // Blue, green and red all take the gray byte. The fourth byte of a 32-bit pixel is set to 0.
      p[0] = p[1] = p[2] = v;
      if (pixelBytes == 4) p[3] = 0;
    });
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

}  // namespace

// Each value is stored low byte first by shifting it 8 × i bits. The file size 1334 (0x536)
// becomes 0x36, 0x05, 0, 0 at bytes 2 to 5. The ramp gives pixel k the index k, so every palette
// entry appears once.
void InitBmpImage(uint8_t *image) {
  for (const BmpField &f : kBmpHeader)
    for (size_t i = 0; i < f.bytes; ++i) image[f.offset + i] = uint8_t(f.value >> (8 * i));
  for (size_t k = 0; k < kRampPixels; ++k) image[kBmpPixelsOffset + k] = uint8_t(k);
}

void MakeGrayPalette(VmPaletteEntry *palette) {
  for (int i = 0; i < VM_PALETTE_SIZE; ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
}

// The palette reaches the bitmap through a loaded BMP image: the colour table is copied over the
// image's bytes at offset 54 before loading.
std::unique_ptr<plat::Bitmap> CreatePaletteBitmap(const VmPaletteEntry *palette) {
  auto bitmap = std::make_unique<plat::Bitmap>();
  bitmap->SetPixelFormat(plat::PixelFormat::pf8bit);
  std::vector<uint8_t> stream(kBmpImageBytes);
  InitBmpImage(stream.data());
  std::memcpy(stream.data() + kBmpPaletteOffset, palette, VM_PALETTE_SIZE * sizeof(VmPaletteEntry));
  bitmap->LoadFromBmpImage(stream);
  return bitmap;
}

std::unique_ptr<plat::Bitmap> CreateGrayBitmap() {
  VmPaletteEntry gray[VM_PALETTE_SIZE];
  MakeGrayPalette(gray);
  return CreatePaletteBitmap(gray);
}

// Rows are bottom-up, so the picture's bottom-left pixel (0, Height − 1) is the first pixel in
// memory. SetPixel lets the bitmap pick the stored value, such as the nearest index at 8 bits.
// Every other pixel is then a copy of those bytes: at 8 bits one memset covers all rows including
// padding. Otherwise the pixel is copied along row 0 (at 24 bits, to offsets 3, 6 and so on), and
// the whole row 0 pitch is copied into each later row.
void FillBitmap(plat::Bitmap &bitmap, plat::TColor color) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return;
  bitmap.SetPixel(0, bitmap.Height() - 1, color);  // the first pixel of the memory
  uint8_t *memory = bitmap.Pixels();
  const size_t pitch = size_t(bitmap.RowPitch()), rows = size_t(bitmap.Height());
  const size_t pixelBytes = size_t(bitmap.Format()) / 8;
  if (pixelBytes == 1) {
    std::memset(memory, memory[0], rows * pitch);
    return;
  }
  for (size_t x = 1; x < size_t(bitmap.Width()); ++x)
    std::memcpy(memory + x * pixelBytes, memory, pixelBytes);
  for (size_t row = 1; row < rows; ++row) std::memcpy(memory + row * pitch, memory, pitch);
}

// A fresh palette bitmap of the same width, height and 8-bit format gets the raw index bytes,
// Height × RowPitch of them, then replaces this bitmap through Assign. The pixels keep their
// indexes, and the palette is exactly the given table. The copy is skipped when the bitmap has no
// pixel memory.
void SetBitmapPalette(plat::Bitmap &bitmap, const VmPaletteEntry *palette) {
  if (bitmap.Format() != plat::PixelFormat::pf8bit)
    bitmap.SetPixelFormat(plat::PixelFormat::pf8bit);
  std::unique_ptr<plat::Bitmap> second = CreatePaletteBitmap(palette);
  second->SetSize(bitmap.Width(), bitmap.Height());
  if (bitmap.Pixels())
    std::memcpy(second->Pixels(), bitmap.Pixels(),
                size_t(bitmap.Height()) * size_t(bitmap.RowPitch()));
  bitmap.Assign(*second);
}

bool BitmapToGray(const plat::Bitmap &bitmap, uint8_t *gray) {
  if (!WithinGrayLimit(bitmap.Width(), bitmap.Height()) ||
      bitmap.Format() != plat::PixelFormat::pf32bit)
    return false;
  const size_t pixels = size_t(bitmap.Width()) * size_t(bitmap.Height());
  const uint8_t *p = bitmap.Pixels();
  // Pixels are read as one run with a stride of 4 bytes. A 32-bit row of 4 × Width bytes needs no
  // padding, and p[2], p[1], p[0] are red, green and blue. Pure red gives 76.245, stored as 76;
  // equal channels v give v back.
  for (size_t i = 0; i < pixels; ++i, p += 4) {
    const long double level = 0.299L * p[2] + 0.587L * p[1] + 0.114L * p[0];
    gray[i] = uint8_t(std::nearbyintl(level));  // the default rounding: halves to even
  }
  return true;
}

bool GrayToBitmap32(const uint8_t *gray, int32_t width, int32_t height, plat::Bitmap &bitmap) {
  return GrayToRgb(gray, width, height, bitmap, plat::PixelFormat::pf32bit);
}

bool GrayToBitmap24(const uint8_t *gray, int32_t width, int32_t height, plat::Bitmap &bitmap) {
  return GrayToRgb(gray, width, height, bitmap, plat::PixelFormat::pf24bit);
}

// Format and size come first, so SetBitmapPalette copies the resized index memory before the gray
// bytes are written as indexes. The result is true even when the limit check skips the writing.
bool GrayToBitmap8(const uint8_t *gray, int32_t width, int32_t height, plat::Bitmap &bitmap) {
  bitmap.SetPixelFormat(plat::PixelFormat::pf8bit);
  bitmap.SetSize(width, height);
  VmPaletteEntry palette[VM_PALETTE_SIZE];
  MakeGrayPalette(palette);
  SetBitmapPalette(bitmap, palette);
  if (WithinGrayLimit(width, height))
    WriteGrayRows(gray, bitmap, [](uint8_t *row, size_t x, uint8_t v) { row[x] = v; });
  return true;
}
