// Conversion of a DIB-style bitmap record into a top-down QImage.
#include "bitmap_image.h"

#include <cstring>

namespace {
QImage::Format FormatOf(int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return QImage::Format_Indexed8;
    case 24: return QImage::Format_BGR888;
    case 32: return QImage::Format_RGB32;  // bytes blue, green, red, unused
    default: return QImage::Format_Invalid;
  }
}

bool WellFormed(const TVmBitmap &b) {
  if (b.Width <= 0 || b.Height <= 0 || !b.Pixels || FormatOf(b.BitsPerPixel) == QImage::Format_Invalid) return false;
  return static_cast<int64_t>(b.Width) * (b.BitsPerPixel / 8) <= b.RowPitch;
}

void CopyPalette(const TVmBitmap &b, QImage &image) {
  if (image.colorCount() != 256) image.setColorCount(256);
  for (int i = 0; i < 256; ++i) {
    const QRgb rgb = qRgb(b.Palette[i].Red, b.Palette[i].Green, b.Palette[i].Blue);
    if (image.color(i) != rgb) image.setColor(i, rgb);
  }
}
// One line; 32-bit pixels get an opaque alpha byte, which Format_RGB32 expects.
void CopyRow(const TVmBitmap &b, const uint8_t *src, uchar *dst) {
  std::memcpy(dst, src, static_cast<size_t>(b.Width) * (b.BitsPerPixel / 8));
  if (b.BitsPerPixel != 32) return;
  auto *pixels = reinterpret_cast<QRgb *>(dst);
  for (int32_t x = 0; x < b.Width; ++x) pixels[x] |= 0xFF000000u;
}
}  // namespace

bool BitmapToImage(const TVmBitmap *bitmap, QImage &image) {
  if (!bitmap || !WellFormed(*bitmap)) return false;
  const TVmBitmap &b = *bitmap;
  const QImage::Format format = FormatOf(b.BitsPerPixel);
  if (image.width() != b.Width || image.height() != b.Height || image.format() != format)
    image = QImage(b.Width, b.Height, format);
  if (format == QImage::Format_Indexed8) CopyPalette(b, image);
  for (int32_t y = 0; y < b.Height; ++y)  // memory row 0 is the bottom line
    CopyRow(b, b.Pixels + static_cast<size_t>(b.Height - 1 - y) * b.RowPitch, image.scanLine(y));
  return true;
}
