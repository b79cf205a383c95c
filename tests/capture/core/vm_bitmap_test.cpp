// Gray bitmaps: the BMP image, palette bitmaps, fills, palette swaps and gray conversions,
// and the platform bitmap's DIB behaviour underneath them.
#include "vm_bitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using plat::Bitmap;
using plat::PixelFormat;
using plat::RGBColor;

// Reads a little-endian unsigned field of 1 to 4 bytes, the way BMP headers store them.
uint32_t Le(const std::vector<uint8_t> &d, size_t at, size_t bytes) {
  uint32_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v |= uint32_t(d[at + i]) << (8 * i);
  return v;
}

std::array<VmPaletteEntry, 256> GrayPalette() {
  std::array<VmPaletteEntry, 256> p;
  MakeGrayPalette(p.data());
  return p;
}

bool SameEntry(const VmPaletteEntry &a, const VmPaletteEntry &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---- the BMP image and palette bitmaps -------------------------------------------------

TEST(InitBmpImage, WritesTheHeaderAndRampAndLeavesTheColourTable) {
  // The 0xCC fill and the 16 guard bytes past kBmpImageBytes show that InitBmpImage writes the
  // headers and pixels only. It leaves the colour table and everything past the image untouched.
  std::vector<uint8_t> image(kBmpImageBytes + 16, 0xCC);
  InitBmpImage(image.data());
  // Total size 1334 = 1078 + 256 pixel bytes. Pixels start at 1078 = 54 header bytes + 256
  // four-byte colour entries. The image is 16x16 at 8 bits with 256 colours.
  const struct {
    size_t at, bytes;
    uint32_t value;
  } fields[] = {{0, 2, 0x4D42}, {2, 4, 1334}, {6, 2, 0},  {8, 2, 0},  {10, 4, 1078}, {14, 4, 40},
                {18, 4, 16},    {22, 4, 16},  {26, 2, 1}, {28, 2, 8}, {30, 4, 0},    {34, 4, 256},
                {38, 4, 0},     {42, 4, 0},   {46, 4, 0}, {50, 4, 0}};
  for (auto [at, bytes, value] : fields) EXPECT_EQ(Le(image, at, bytes), value) << "offset " << at;
  for (size_t i = 54; i < 1078; ++i) ASSERT_EQ(image[i], 0xCC) << i;
  // The pixel bytes run from 0 to 255 in memory order.
  for (size_t k = 0; k < 256; ++k) ASSERT_EQ(image[1078 + k], k);
  for (size_t i = kBmpImageBytes; i < image.size(); ++i) EXPECT_EQ(image[i], 0xCC) << i;
}

TEST(CreateGrayBitmap, GivesTheRampWithTheGrayPalette) {
  std::unique_ptr<Bitmap> b = CreateGrayBitmap();
  ASSERT_EQ(b->Width(), 16);
  ASSERT_EQ(b->Height(), 16);
  EXPECT_EQ(b->Format(), PixelFormat::pf8bit);
  EXPECT_TRUE(SameEntry(b->Palette()[200], VmPaletteEntry{200, 200, 200, 0}));
  // DIB rows are stored bottom-up, so the ramp that starts at 0 in memory shows 240 at the
  // top-left.
  EXPECT_EQ(b->ScanLine(0)[0], 240) << "top-left";
  EXPECT_EQ(b->ScanLine(15)[0], 0) << "bottom-left";
  EXPECT_EQ(b->Pixels()[0], 0) << "the memory starts with the bottom row";
  // Row y from the top holds 16*(15-y) to 16*(15-y)+15; for y = 0 the last pixel is 255.
  for (int y = 0; y < 16; ++y) EXPECT_EQ(b->ScanLine(y)[15], 16 * (15 - y) + 15) << y;
}

TEST(CreatePaletteBitmap, TakesThePaletteEntryForEntry) {
  std::array<VmPaletteEntry, 256> palette;
  // All three channels differ, so any swap of channels would show.
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(255 - i), uint8_t(i / 2), uint8_t(i * 7), 0};
  std::unique_ptr<Bitmap> b = CreatePaletteBitmap(palette.data());
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(SameEntry(b->Palette()[i], palette[i])) << i;
  b->SetSize(100, 3);  // callers resize; the palette stays
  EXPECT_TRUE(SameEntry(b->Palette()[77], palette[77]));
}

// ---- fills and palette swaps --------------------------------------------------------------

TEST(FillBitmap, FillsEveryRowWithTheNearestIndex) {
  const struct {
    int w, h;
    plat::TColor color;
    uint8_t index;
  } cases[] = {{16, 16, RGBColor(90, 90, 90), 90},
               {10, 5, RGBColor(10, 20, 30), 20},      // not in the palette: the nearest gray
               {16, 1, RGBColor(255, 255, 255), 255},  // a single row needs no second row
               {3, 2, RGBColor(255, 0, 0), 85}};
  // On a gray palette the nearest entry is the channel mean: (10+20+30)/3 = 20, and pure red gives
  // 255/3 = 85.
  for (auto [w, h, color, index] : cases) {
    std::unique_ptr<Bitmap> b = CreateGrayBitmap();
    b->SetSize(w, h);
    FillBitmap(*b, color);
    // The loop covers whole row pitches, so the padding bytes of each row must be filled too.
    for (int i = 0; i < h * b->RowPitch(); ++i)
      ASSERT_EQ(b->Pixels()[i], index) << w << "x" << h << " @" << i;
  }
  // A bitmap without a palette is filled with the colour itself rather than an index.
  Bitmap rgb;
  rgb.SetSize(5, 3);
  FillBitmap(rgb, RGBColor(1, 2, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(rgb.Pixel(x, y), RGBColor(1, 2, 3)) << x << "," << y;
  Bitmap empty;
  // An empty bitmap must be accepted.
  FillBitmap(empty, 0);
}

TEST(SetBitmapPalette, KeepsEveryIndexAndTheSize) {
  std::unique_ptr<Bitmap> b = CreateGrayBitmap();
  b->SetSize(10, 4);  // rows of 12 bytes
  ASSERT_EQ(b->RowPitch(), 12);
  for (int i = 0; i < 4 * 12; ++i) b->Pixels()[i] = uint8_t(i * 5);
  const std::vector<uint8_t> before(b->Pixels(), b->Pixels() + 48);
  std::array<VmPaletteEntry, 256> inverted;
  for (int i = 0; i < 256; ++i)
    inverted[i] = {uint8_t(255 - i), uint8_t(255 - i), uint8_t(255 - i), 0};
  SetBitmapPalette(*b, inverted.data());
  EXPECT_EQ(b->Width(), 10);
  EXPECT_EQ(b->Height(), 4);
  // Swapping the palette leaves every index byte, padding included, as it was.
  EXPECT_EQ(std::vector<uint8_t>(b->Pixels(), b->Pixels() + 48), before);
  EXPECT_TRUE(SameEntry(b->Palette()[3], inverted[3]));
  // Pixel colours come from the palette, so index 0 now shows inverted[0], which is white.
  EXPECT_EQ(b->Pixel(0, 3), RGBColor(255, 255, 255)) << "index 0 now shows white";
}

// ---- gray conversions ---------------------------------------------------------------------

TEST(BitmapToGray, UsesTheBt601WeightsInMemoryOrder) {
  // Results match weights 0.299, 0.587 and 0.114 rounded to nearest. For (100,150,200) that is
  // 29.9 + 88.05 + 22.8 = 140.75, which rounds to 141.
  const struct {
    plat::TColor color;
    uint8_t gray;
  } cases[] = {{RGBColor(255, 0, 0), 76}, {RGBColor(0, 255, 0), 150},
               {RGBColor(0, 0, 255), 29}, {RGBColor(255, 255, 255), 255},
               {RGBColor(0, 0, 0), 0},    {RGBColor(100, 150, 200), 141}};
  Bitmap b;
  b.SetSize(int32_t(std::size(cases)), 2);
  // Only the bottom row is set. Output follows memory order, which starts with the bottom row, so
  // the first bytes hold the colours and the rest are the zeros of the untouched top row.
  for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, 1, cases[x].color);  // the bottom row
  std::vector<uint8_t> gray(size_t(b.Width()) * 2, 0xEE);
  ASSERT_TRUE(BitmapToGray(b, gray.data()));
  for (size_t x = 0; x < std::size(cases); ++x) {
    EXPECT_EQ(gray[x], cases[x].gray) << x;
    EXPECT_EQ(gray[std::size(cases) + x], 0) << x;
  }
}

TEST(BitmapToGray, RefusesOtherFormatsAndOversizedPictures) {
  std::vector<uint8_t> gray(64, 0xEE);
  // Only 32-bit bitmaps are converted, so both of these are refused.
  for (PixelFormat f : {PixelFormat::pf24bit, PixelFormat::pf8bit}) {
    Bitmap b;
    b.SetPixelFormat(f);
    b.SetSize(4, 4);
    EXPECT_FALSE(BitmapToGray(b, gray.data()));
  }
  Bitmap big;
  // 4096x4097 is one row over 2^24 pixels. Refusal must come before any write, as the 64-byte
  // buffer, left unchanged, shows.
  big.SetSize(4096, 4097);
  EXPECT_FALSE(BitmapToGray(big, gray.data()));
  EXPECT_EQ(std::count(gray.begin(), gray.end(), 0xEE), 64);
}

std::vector<uint8_t> GrayRamp(size_t n) {
  std::vector<uint8_t> gray(n);
  for (size_t i = 0; i < n; ++i) gray[i] = uint8_t(i * 13 + i / 251);
  return gray;
}

TEST(GrayToBitmap, RgbFormatsShowTheGrayBytesAndRoundTrip) {
  for (PixelFormat f : {PixelFormat::pf32bit, PixelFormat::pf24bit})
    for (auto [w, h] : {std::pair{16, 4}, {10, 3}, {1, 1}}) {  // 10 pixels: 24-bit rows are padded
      const std::vector<uint8_t> gray = GrayRamp(size_t(w) * h);
      Bitmap b;
      ASSERT_TRUE(f == PixelFormat::pf32bit ? GrayToBitmap32(gray.data(), w, h, b)
                                            : GrayToBitmap24(gray.data(), w, h, b));
      ASSERT_EQ(b.Format(), f);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t v = gray[size_t(h - 1 - y) * w + x];  // byte 0 is the bottom-left pixel
          ASSERT_EQ(b.Pixel(x, y), RGBColor(v, v, v)) << int(f) << " " << x << "," << y;
        }
      // Only the 32-bit form is converted back, because BitmapToGray refuses 24-bit bitmaps.
      if (f == PixelFormat::pf32bit) {
        std::vector<uint8_t> back(gray.size());
        ASSERT_TRUE(BitmapToGray(b, back.data()));
        EXPECT_EQ(back, gray);
      }
    }
}

// 4096*4096 = 16777216 = 2^24 pixels is accepted and one more row is refused. The refused 32-bit
// call still resizes the bitmap but leaves its pixels at 0. GrayToBitmap8 returns true for the
// larger size and sets format, height and gray palette, while its first pixel stays 0.
TEST(GrayToBitmap, SizeLimitOfTwoToThe24Pixels) {
  const std::vector<uint8_t> gray(4096 * 4097, 77);
  Bitmap b;
  EXPECT_TRUE(GrayToBitmap32(gray.data(), 4096, 4096, b));
  EXPECT_EQ(b.Pixel(4095, 0), RGBColor(77, 77, 77));
  Bitmap over;
  EXPECT_FALSE(GrayToBitmap32(gray.data(), 4096, 4097, over));
  EXPECT_EQ(over.Width(), 4096);
  EXPECT_EQ(over.Height(), 4097);
  EXPECT_EQ(over.Pixel(0, 0), 0u) << "not filled";
  Bitmap eight;
  EXPECT_TRUE(GrayToBitmap8(gray.data(), 4096, 4097, eight));
  EXPECT_EQ(eight.Format(), PixelFormat::pf8bit);
  EXPECT_EQ(eight.Height(), 4097);
  EXPECT_TRUE(SameEntry(eight.Palette()[9], VmPaletteEntry{9, 9, 9, 0}));
  EXPECT_EQ(eight.Pixels()[0], 0) << "not filled";
  Bitmap negative;
  // A negative width is refused.
  EXPECT_FALSE(GrayToBitmap24(gray.data(), -4, 4, negative));
}

TEST(GrayToBitmap8, GivesIndexesAndTheGrayPalette) {
  const std::vector<uint8_t> gray = GrayRamp(10 * 3);
  Bitmap b;
  // Presizing and filling first shows that GrayToBitmap8 replaces the size, format and palette.
  b.SetSize(5, 5);
  FillBitmap(b, RGBColor(9, 200, 3));
  ASSERT_TRUE(GrayToBitmap8(gray.data(), 10, 3, b));
  // Each 10-byte gray row lands in memory order in a row padded to a 12-byte pitch.
  ASSERT_EQ(b.RowPitch(), 12);
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(0, std::memcmp(b.Pixels() + row * 12, gray.data() + row * 10, 10)) << row;
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(SameEntry(b.Palette()[i], GrayPalette()[i])) << i;
}

// ---- the platform bitmap --------------------------------------------------------------------

TEST(PlatBitmap, ResizingKeepsThePictureAtTheTopLeft) {
  std::unique_ptr<Bitmap> b = CreateGrayBitmap();
  // Growing to 20x17 keeps each pixel at its place from the top-left although memory is bottom-up.
  // The new column and row read 0.
  b->SetWidth(20);
  b->SetHeight(17);
  EXPECT_EQ(b->RowPitch(), 20);
  EXPECT_EQ(b->ScanLine(0)[0], 240);
  EXPECT_EQ(b->ScanLine(15)[15], 15);
  EXPECT_EQ(b->ScanLine(16)[0], 0);
  EXPECT_EQ(b->ScanLine(0)[17], 0);
  b->SetPixelFormat(PixelFormat::pf32bit);
  EXPECT_EQ(b->Pixel(0, 0), RGBColor(240, 240, 240));
  // 20 pixels of 4 bytes make an 80-byte pitch.
  EXPECT_EQ(b->RowPitch(), 80);
  b->SetPixelFormat(PixelFormat::pf24bit);
  b->SetWidth(3);
  // Three 24-bit pixels take 9 bytes, padded to 12. Pixel(2, 1) keeps the ramp value 16*14 + 2 =
  // 226.
  EXPECT_EQ(b->RowPitch(), 12);
  EXPECT_EQ(b->Pixel(2, 1), RGBColor(226, 226, 226));
  EXPECT_THROW(b->SetWidth(-1), plat::BitmapError);
  EXPECT_THROW(b->SetSize(100000, 100000), plat::BitmapError);
  // Rows run from 0 to 16, so row 17 is out of range.
  EXPECT_THROW(b->ScanLine(17), plat::BitmapError);
  EXPECT_EQ(b->Width(), 3) << "a refused change keeps the bitmap";
}

TEST(PlatBitmap, RefusesDamagedImagesAndKeepsItsPicture) {
  std::vector<uint8_t> image(kBmpImageBytes);
  InitBmpImage(image.data());
  // Copies the first size bytes of a fresh image and overwrites one byte if at lies inside. Sizes
  // below 1334 cut the image short.
  const auto damaged = [&](size_t at, uint8_t value, size_t size) {
    std::vector<uint8_t> d(image.begin(), image.begin() + size);
    if (at < size) d[at] = value;
    return d;
  };
  Bitmap b;
  b.SetSize(3, 3);
  // The cases are a bad signature, 4 bits per pixel, compression 1, an image one byte short, a
  // 20-byte image, and byte 47, the high byte of the colours-used field's low half, set so the
  // field reads 512.
  for (const auto &d : {damaged(0, 'X', 1334), damaged(28, 4, 1334), damaged(30, 1, 1334),
                        damaged(0, 'B', 1333), damaged(0, 'B', 20), damaged(47, 2, 1334)})
    EXPECT_THROW(b.LoadFromBmpImage(d), plat::BitmapError);
  EXPECT_EQ(b.Width(), 3);
  // Every refusal keeps the 3x3 picture in its 32-bit format.
  EXPECT_EQ(b.Format(), PixelFormat::pf32bit);
}

TEST(PlatBitmap, ImagesForDrawingAreTopDown) {
  std::unique_ptr<Bitmap> b = CreateGrayBitmap();
  // ToImage yields a top-down image, so its first row is the last row in memory.
  const QImage image = b->ToImage();
  ASSERT_EQ(image.size(), QSize(16, 16));
  EXPECT_EQ(image.pixel(0, 0), qRgb(240, 240, 240));
  EXPECT_EQ(image.pixel(15, 15), qRgb(15, 15, 15));
  Bitmap copy;
  copy.SetSize(16, 16);
  copy.CopyFromImage(image, 16, 16);
  EXPECT_EQ(copy.Pixel(0, 0), RGBColor(240, 240, 240));
  // CopyFromImage turns the rows back, so the copy reads like the original.
  EXPECT_EQ(copy.ToImage().pixel(15, 15), qRgb(15, 15, 15));
  Bitmap empty;
  empty.SetHeight(3);  // no pixels while the width is 0
  EXPECT_TRUE(empty.ToImage().isNull());
  empty.CopyFromImage(image, 16, 16);
  // The handle shows the same pixel memory and pitch as the Bitmap, since the pointers are equal.
  EXPECT_EQ(b->Handle()->Pixels, b->Pixels());
  EXPECT_EQ(b->Handle()->RowPitch, 16);
}

}  // namespace
