// Platform bitmap: storage, size and format changes, BMP image reading and QImage exchange.
#include "plat_bitmap.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

namespace plat {
namespace {

TColor ColorOf(const VmPaletteEntry &e) { return RGBColor(e.Red, e.Green, e.Blue); }
// TColor is 0x00BBGGRR, so red is the low byte and green and blue are taken by shifting 8 and 16
// bits.
uint8_t RedOf(TColor c) { return uint8_t(c); }
uint8_t GreenOf(TColor c) { return uint8_t(c >> 8); }
uint8_t BlueOf(TColor c) { return uint8_t(c >> 16); }

// Palette index nearest to a colour (squared distance, the first of equals).
uint8_t NearestPaletteIndex(const VmPaletteEntry *palette, TColor c) {
  // Starting from INT_MAX makes entry 0 the first best, and the strict comparison below keeps the
  // earliest of equal distances; the largest distance, 3 × 255² = 195075, fits an int.
  int best = 0, bestDistance = INT_MAX;
  for (int i = 0; i < VM_PALETTE_SIZE; ++i) {
    const int dr = palette[i].Red - RedOf(c), dg = palette[i].Green - GreenOf(c), db = palette[i].Blue - BlueOf(c);
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return uint8_t(best);
}

// The nearest index remembered per colour, because a converted picture repeats its colours.
class PaletteMatcher {
 public:
  explicit PaletteMatcher(const VmPaletteEntry *palette) : palette_(palette) {}
  uint8_t operator()(TColor c) {
    // try_emplace inserts a placeholder only for a colour not yet seen, so the 256-entry search
    // runs once per distinct colour and repeats are answered from the map.
    auto [it, added] = cache_.try_emplace(c, 0);
    if (added) it->second = NearestPaletteIndex(palette_, c);
    return it->second;
  }

 private:
  // Borrowed, not owned: the palette must outlive the matcher, and cached indices stay as they
  // were computed if its entries change afterwards.
  const VmPaletteEntry *palette_;
  std::unordered_map<TColor, uint8_t> cache_;
};

// bits must be 8, 24 or 32. 8-bit pixels are palette indices; the others are stored blue, green,
// red, 3 or 4 bytes apart, and a fourth byte is ignored.
TColor ReadPixel(const uint8_t *row, int32_t x, int32_t bits, const VmPaletteEntry *palette) {
  if (bits == 8) return ColorOf(palette[row[x]]);
  const uint8_t *p = row + size_t(x) * (bits / 8);
  return RGBColor(p[2], p[1], p[0]);
}

void WritePixel(uint8_t *row, int32_t x, int32_t bits, TColor c, PaletteMatcher &match) {
  if (bits == 8) {
    row[x] = match(c);
    return;
  }
  uint8_t *p = row + size_t(x) * (bits / 8);
  p[0] = BlueOf(c), p[1] = GreenOf(c), p[2] = RedOf(c);
  // The fourth byte of a 32-bit pixel is stored as 0; CopyToImage sets it to 0xFF only in the
  // screen copy.
  if (bits == 32) p[3] = 0;
}

void FillGrayPalette(VmPaletteEntry *palette) {
  for (int i = 0; i < VM_PALETTE_SIZE; ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
}

bool SupportedBits(int32_t bits) { return bits == 8 || bits == 24 || bits == 32; }

// ---- BMP file image ----------------------------------------------------------------------

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

uint32_t Le32(std::span<const uint8_t> d, size_t at) {
  // The top byte is widened before shifting so that moving it into bit 31 does not overflow an
  // int.
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}
uint16_t Le16(std::span<const uint8_t> d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }

struct BmpLayout {
  int32_t width, height, bits;
  bool topDown;
  size_t paletteAt, paletteEntries, pixelsAt;
};

BmpLayout ReadBmpLayout(std::span<const uint8_t> d) {
  const auto fail = [] { return BitmapError("invalid bitmap image"); };
  // 54 bytes cover every fixed field read below, the last being the colours-used count at offset
  // 46.
  if (d.size() < kFileHeaderBytes + kInfoHeaderBytes || d[0] != 'B' || d[1] != 'M') throw fail();
  const uint32_t infoBytes = Le32(d, 14);
  const int32_t width = int32_t(Le32(d, 18)), height = int32_t(Le32(d, 22));
  const int32_t bits = Le16(d, 28);
  const uint32_t compression = Le32(d, 30), colorsUsed = Le32(d, 46);
  // INT32_MIN is refused because negating it would overflow; any other negative height marks rows
  // stored top-down.
  if (infoBytes < kInfoHeaderBytes || Le16(d, 26) != 1 || !SupportedBits(bits) ||
      compression != 0 || width < 0 || height == INT32_MIN || colorsUsed > VM_PALETTE_SIZE)
    throw fail();
  // The palette follows the info header at its stated size, so longer headers are skipped. An
  // 8-bit image with a colour count of 0 has 256 entries: with a 40-byte header, 1024 bytes from
  // offset 54.
  BmpLayout l{width,
              height < 0 ? -height : height,
              bits,
              height < 0,
              kFileHeaderBytes + infoBytes,
              bits == 8 ? (colorsUsed ? colorsUsed : VM_PALETTE_SIZE) : 0,
              Le32(d, 10)};
  // Computed in 64 bits. Example: width 3 at 24 bits gives (72 + 31) / 32 × 4 = 12 bytes a row.
  const int64_t pixelBytes = DibRowPitch(l.width, bits) * l.height;
  // pixelsAt is compared with the size first, so the subtraction in the last test cannot wrap.
  if (l.paletteAt + 4 * l.paletteEntries > d.size() || l.pixelsAt > d.size() ||
      pixelBytes > int64_t(d.size() - l.pixelsAt))
    throw fail();
  return l;
}

}  // namespace

// Rounds up to whole 32-bit words: width 5 at 8 bits gives (40 + 31) / 32 × 4 = 8 bytes.
int64_t DibRowPitch(int32_t width, int32_t bits) { return (int64_t(width) * bits + 31) / 32 * 4; }

Bitmap::Bitmap() {
  rec_.BitsPerPixel = 32;
  FillGrayPalette(rec_.Palette);
}

uint8_t *Bitmap::ScanLine(int32_t y) {
  if (y < 0 || y >= Height()) throw BitmapError("scan line index out of range");
  // Memory holds rows bottom-up, so picture row y is memory row Height − 1 − y.
  return rec_.Pixels + size_t(Height() - 1 - y) * size_t(RowPitch());
}

void Bitmap::Adopt(std::vector<uint8_t> &&pixels, int32_t width, int32_t height,
                   PixelFormat format) {
  pixels_ = std::move(pixels);
  rec_.Width = width;
  rec_.Height = height;
  rec_.BitsPerPixel = int32_t(format);
  rec_.RowPitch = int32_t(DibRowPitch(width, int32_t(format)));
  // An empty vector leaves Pixels null, which CopyToImage takes as an empty picture.
  rec_.Pixels = pixels_.empty() ? nullptr : pixels_.data();
}

void Bitmap::Reshape(int32_t width, int32_t height, PixelFormat format) {
  const int32_t bits = int32_t(format);
  if (width < 0 || height < 0 || !SupportedBits(bits)) throw BitmapError("invalid bitmap size");
  const int64_t pitch = DibRowPitch(width, bits);
  // The check runs before the unchanged case returns, so an invalid request throws even when
  // nothing would change.
  if (pitch * height > INT32_MAX) throw BitmapError("bitmap too large");
  if (width == Width() && height == Height() && format == Format()) return;
  std::vector<uint8_t> pixels(size_t(pitch * height), 0);
  const int32_t cols = std::min(width, Width());
  // A zero width leaves no row to copy.
  const int32_t rows = cols > 0 ? std::min(height, Height()) : 0;
  PaletteMatcher match(rec_.Palette);
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t *from = ScanLine(y);
    // Placed by the new height, so the top rows stay at the top when the height changes.
    uint8_t *to = pixels.data() + size_t(height - 1 - y) * size_t(pitch);
    // Only cols pixels are copied, so new columns and the padding stay 0.
    if (format == Format())
      std::memcpy(to, from, size_t(cols) * (bits / 8));
    else
      for (int32_t x = 0; x < cols; ++x)
        WritePixel(to, x, bits, ReadPixel(from, x, rec_.BitsPerPixel, rec_.Palette), match);
  }
  // Adopt comes last because ScanLine and ReadPixel above still read the old record.
  Adopt(std::move(pixels), width, height, format);
}

void Bitmap::SetPixel(int32_t x, int32_t y, TColor color) {
  if (x < 0 || x >= Width() || y < 0 || y >= Height()) return;
  if (rec_.BitsPerPixel == 8) {
    ScanLine(y)[x] = NearestPaletteIndex(rec_.Palette, color);  // one pixel: no cache to fill
    return;
  }
  PaletteMatcher match(rec_.Palette);  // not consulted for these formats
  WritePixel(ScanLine(y), x, rec_.BitsPerPixel, color, match);
}

TColor Bitmap::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || x >= Width() || y < 0 || y >= Height()) return 0;
  // Same row address as ScanLine, which is not const.
  const uint8_t *row = rec_.Pixels + size_t(Height() - 1 - y) * size_t(RowPitch());
  return ReadPixel(row, x, rec_.BitsPerPixel, rec_.Palette);
}

void Bitmap::Assign(const Bitmap &source) {
  if (&source == this) return;
  // Palette and pixels are copied before Adopt replaces this bitmap's storage.
  std::vector<uint8_t> pixels(source.pixels_);
  std::memcpy(rec_.Palette, source.rec_.Palette, sizeof rec_.Palette);
  Adopt(std::move(pixels), source.Width(), source.Height(), source.Format());
}

void Bitmap::LoadFromBmpImage(std::span<const uint8_t> image) {
  // ReadBmpLayout throws before any member changes, which keeps a failed load from touching the
  // bitmap.
  const BmpLayout l = ReadBmpLayout(image);
  const size_t pitch = size_t(DibRowPitch(l.width, l.bits));
  std::vector<uint8_t> pixels(pitch * size_t(l.height));
  for (int32_t row = 0; pitch > 0 && row < l.height; ++row) {  // memory rows, bottom-up
    // Memory row 0 is the bottom row; a top-down file stores the top row first, so it is read from
    // the other end.
    const int32_t fileRow = l.topDown ? l.height - 1 - row : row;
    // ReadBmpLayout has already checked that height × pitch bytes lie within the image.
    std::memcpy(pixels.data() + row * pitch, image.data() + l.pixelsAt + fileRow * pitch, pitch);
  }
  if (l.bits == 8) {  // entries the image leaves out are black
    std::memset(rec_.Palette, 0, sizeof rec_.Palette);
    std::memcpy(rec_.Palette, image.data() + l.paletteAt, 4 * l.paletteEntries);
  }
  Adopt(std::move(pixels), l.width, l.height, PixelFormat(l.bits));
}

QImage Bitmap::ToImage() const {
  QImage image;
  CopyToImage(image);
  return image;
}

void Bitmap::CopyToImage(QImage &image) const {
  // The 24-bit rows already hold blue, green, red as BGR888 does; Format_RGB32 needs its alpha
  // byte set to 0xFF, which the loop below does.
  static constexpr auto formatOf = [](PixelFormat f) {
    return f == PixelFormat::pf8bit    ? QImage::Format_Indexed8
           : f == PixelFormat::pf24bit ? QImage::Format_BGR888
                                       : QImage::Format_RGB32;
  };
  if (!Pixels()) {
    image = QImage();
    return;
  }
  const QImage::Format format = formatOf(Format());
  // A new QImage is made only when the size or format differs, so a fitting image keeps its
  // buffer.
  if (image.width() != Width() || image.height() != Height() || image.format() != format)
    image = QImage(Width(), Height(), format);
  // Only the pixel bytes of a row are copied; the DIB padding and QImage's own line length may
  // differ.
  const size_t rowBytes = size_t(Width()) * (rec_.BitsPerPixel / 8);
  for (int32_t y = 0; y < Height(); ++y) {
    uint8_t *to = image.scanLine(y);
    std::memcpy(to, rec_.Pixels + size_t(Height() - 1 - y) * size_t(RowPitch()), rowBytes);
    if (Format() == PixelFormat::pf32bit)
      for (int32_t x = 0; x < Width(); ++x) to[4 * x + 3] = 0xFF;  // opaque on screen
  }
  if (Format() != PixelFormat::pf8bit) return;
  if (image.colorCount() != 256) image.setColorCount(256);
  for (int i = 0; i < 256; ++i) {
    const VmPaletteEntry &e = rec_.Palette[i];
    const QRgb rgb = qRgb(e.Red, e.Green, e.Blue);
    // Colours are set only where they differ, so an unchanged palette leaves the image untouched.
    if (image.color(i) != rgb) image.setColor(i, rgb);
  }
}

void Bitmap::CopyFromImage(const QImage &source, int32_t width, int32_t height) {
  // The conversion makes every source row a run of QRgb values, whatever the source format.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  // Clamped to both pictures, so neither is read or written outside its rows; a negative size
  // copies nothing.
  const int32_t rows = std::min({height, image.height(), Height()});
  const int32_t cols = std::min({width, image.width(), Width()});
  PaletteMatcher match(rec_.Palette);
  for (int32_t y = 0; y < rows; ++y) {
    const auto *from = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    uint8_t *to = ScanLine(y);
    for (int32_t x = 0; x < cols; ++x)
      WritePixel(to, x, rec_.BitsPerPixel, RGBColor(qRed(from[x]), qGreen(from[x]), qBlue(from[x])),
                 match);
  }
}

}  // namespace plat
