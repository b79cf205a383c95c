// Pictures of bitmap records: row order, palette and pixel formats, malformed records.
#include "bitmap_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 3 x 2 bitmap of `bpp` bits with rows padded to 4 bytes; memory row 0 is the bottom.
struct Bitmap {
  // Zeroing the record first leaves every palette entry zero, so any pixel left at index 0 comes
  // out black. Each row of 12 bytes holds 3 pixels at up to 32 bits. For 24 bits that is 9 bytes
  // padded to 12. Pixels points into this object's own vector, so the record is valid only while
  // this Bitmap lives.
  explicit Bitmap(int32_t bpp) : pixels(2 * 12, 0) {
    record = {};
    record.Width = 3, record.Height = 2, record.BitsPerPixel = bpp, record.RowPitch = 12;
    record.Pixels = pixels.data();
  }
  std::vector<uint8_t> pixels;
  TVmBitmap record;
};

// Memory row 0 is the bottom, so byte 0 is image pixel (0, 1), and byte 12 + 2 is the top row at x
// = 2. Palette entries list blue first: {255, 0, 0, 0} reads back as qRgb(0, 0, 255).
TEST(BitmapImageTest, EightBitsThroughThePaletteBottomRowLast) {
  Bitmap b(8);
  b.record.Palette[1] = VmPaletteEntry{255, 0, 0, 0};  // blue
  b.record.Palette[2] = VmPaletteEntry{0, 0, 255, 0};  // red
  b.pixels[0] = 1;                 // bottom-left
  b.pixels[12 + 2] = 2;            // top-right
  QImage image;
  ASSERT_TRUE(BitmapToImage(&b.record, image));
  EXPECT_EQ(image.size(), QSize(3, 2));
  EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(2, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(BitmapImageTest, TrueColourPixelsAreBlueGreenRed) {
  for (int32_t bpp : {24, 32}) {
    SCOPED_TRACE(bpp);
    Bitmap b(bpp);
    const int px = bpp / 8;
    // Memory row 1 is the top row (y = 0). px is 3 or 4 bytes, so column 1 starts at offset 12 + 3
    // or 12 + 4. At 32 bits the fourth byte stays 0.
    uint8_t *topMiddle = b.pixels.data() + 12 + 1 * px;
    topMiddle[0] = 10, topMiddle[1] = 20, topMiddle[2] = 30;  // blue, green, red
    QImage image;
    ASSERT_TRUE(BitmapToImage(&b.record, image));
    EXPECT_EQ(image.pixel(1, 0), qRgb(30, 20, 10));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
  }
}

TEST(BitmapImageTest, MalformedRecordsLeaveTheImageAlone) {
  QImage image(5, 5, QImage::Format_RGB32);
  image.fill(Qt::green);
  const QImage before = image;
  EXPECT_FALSE(BitmapToImage(nullptr, image));
  // Each damage spoils one field of an otherwise valid 24-bit record. Every call must return false
  // and leave the green image equal to its copy.
  const std::vector<void (*)(TVmBitmap &)> damages = {
      [](TVmBitmap &r) { r.Width = 0; },         [](TVmBitmap &r) { r.Height = -1; },
      [](TVmBitmap &r) { r.Pixels = nullptr; },  [](TVmBitmap &r) { r.BitsPerPixel = 16; },
      [](TVmBitmap &r) { r.RowPitch = 8; },  // 3 pixels of 24 bits need 9
  };
  for (size_t i = 0; i < damages.size(); ++i) {
    Bitmap b(24);
    damages[i](b.record);
    EXPECT_FALSE(BitmapToImage(&b.record, image)) << i;
    EXPECT_EQ(image, before) << i;
  }
}

}  // namespace
