// Platform bitmap: a device-independent bitmap (rows bottom-up and padded to 4 bytes, 8, 24
// or 32 bits per pixel, a 256-entry palette), the bitmap type of the forms, drawn through
// QImage. Its VmBitmapRecord is what crosses a library boundary as a bitmap handle.
#pragma once

#include <QImage>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "vm_bitmap_record.h"

namespace plat {

// A colour value of the platform: 0x00BBGGRR.
using TColor = uint32_t;
constexpr TColor RGBColor(uint8_t red, uint8_t green, uint8_t blue) {
  return TColor(red) | TColor(green) << 8 | TColor(blue) << 16;
}

enum class PixelFormat : int32_t { pf8bit = 8, pf24bit = 24, pf32bit = 32 };

// Failure of a bitmap operation: an image that cannot be read, a size that cannot be held.
class BitmapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Bitmap {
 public:
  // An empty 32-bit bitmap. Its palette, used once it is made 8-bit, is the gray ramp.
  Bitmap();
  Bitmap(const Bitmap &) = delete;
  Bitmap &operator=(const Bitmap &) = delete;

  int32_t Width() const { return rec_.Width; }
  int32_t Height() const { return rec_.Height; }
  PixelFormat Format() const { return PixelFormat(rec_.BitsPerPixel); }
  int32_t RowPitch() const { return rec_.RowPitch; }

  // Size and format changes keep the picture at its top-left corner and convert its pixels;
  // new pixels are 0. Negative sizes and images of 2 GiB or more throw BitmapError.
  void SetWidth(int32_t width) { Reshape(width, Height(), Format()); }
  void SetHeight(int32_t height) { Reshape(Width(), height, Format()); }
  void SetSize(int32_t width, int32_t height) { Reshape(width, height, Format()); }
  void SetPixelFormat(PixelFormat format) { Reshape(Width(), Height(), format); }

  // The start of the pixel memory, which is the picture's bottom row (null when empty).
  uint8_t *Pixels() { return rec_.Pixels; }
  const uint8_t *Pixels() const { return rec_.Pixels; }
  // Picture row y, 0 being the top.
  uint8_t *ScanLine(int32_t y);
  const VmPaletteEntry *Palette() const { return rec_.Palette; }

  // Canvas pixels. An 8-bit bitmap stores the palette index nearest to the colour.
  // Positions outside the bitmap are ignored (read as 0).
  void SetPixel(int32_t x, int32_t y, TColor color);
  TColor Pixel(int32_t x, int32_t y) const;

  // Makes this bitmap a copy of `source`: size, format, palette and pixels.
  void Assign(const Bitmap &source);
  // Reads a BMP file image (uncompressed, 8, 24 or 32 bits); throws BitmapError when the
  // data is not one, leaving the bitmap as it was.
  void LoadFromBmpImage(std::span<const uint8_t> image);

  // The picture for drawing on screen.
  QImage ToImage() const;
  // The same into `image`, which is reused, with no allocation, while its size and format
  // already fit and nothing else shares it.
  void CopyToImage(QImage &image) const;
  // Copies the top-left width x height pixels of `source` to (0, 0), as far as both reach.
  void CopyFromImage(const QImage &source, int32_t width, int32_t height);

  // The record handed out as this bitmap's handle; valid while the bitmap lives.
  VmBitmapRecord *Handle() { return &rec_; }

 private:
  void Reshape(int32_t width, int32_t height, PixelFormat format);
  void Adopt(std::vector<uint8_t> &&pixels, int32_t width, int32_t height, PixelFormat format);

  VmBitmapRecord rec_{};
  std::vector<uint8_t> pixels_;
};

// Bytes of one memory row: width pixels of `bits` bits, padded to a multiple of 4.
int64_t DibRowPitch(int32_t width, int32_t bits);

}  // namespace plat
