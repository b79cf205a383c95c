// Frame buffer objects: TImageBox sizes, buffers, copies, drawing, pixels, bitmaps and
// histograms, and TWinBox's window items and their clipping.
#include "image_box.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "lut_hist.h"
#include "vm_bitmap.h"

namespace {

using plat::PixelFormat;
using plat::RGBColor;

// A box of the given geometry whose sample (x, row) is f(x, row), rows in memory order.
template <typename F>
void FillBox(TImageBox &box, F f) {
  // Walks stored rows in memory order, so for an inverse box this row 0 is the last picture row.
  // Callers that want picture order flip the row themselves, as the DrawTo case does with 3 - row.
  for (int32_t row = 0; row < box.Height(); ++row)
    for (int32_t x = 0; x < box.Width(); ++x) {
      // Sample index, doubled below into a byte offset when samples take two bytes.
      const size_t i = size_t(row) * box.Width() + x;
      const uint32_t v = f(x, row);
      // Any depth other than 8 is stored as two bytes per sample. memcpy takes the first two bytes
      // of v, which are its low 16 bits on a little-endian host.
      if (box.Bits() == 8)
        box.Buffer()[i] = uint8_t(v);
      else
        std::memcpy(box.Buffer() + 2 * i, &v, 2);
    }
}

// Bits are set first, then width, then height, each through the box's own setter. Sizes survive as
// given only when those setters keep them: widths that are multiples of 16 and even heights of at
// least 2, as SizesAreRoundedOrIgnored shows. Every caller here passes such sizes.
void Shape(TImageBox &box, int32_t w, int32_t h, uint32_t bits) {
  box.SetBits(bits);
  box.SetWidth(w);
  box.SetHeight(h);
}

// ---- TImageBox: sizes and buffers ---------------------------------------------------------

TEST(TImageBox, StartsAsASixteenBySixteenByteFrame) {
  TImageBox box;
  EXPECT_EQ(box.Width(), 16);
  EXPECT_EQ(box.Height(), 16);
  EXPECT_EQ(box.Bits(), 8u);
  EXPECT_EQ(box.Inverse(), 0);
  // 16 x 16 one-byte samples give 256 bytes.
  EXPECT_EQ(box.BufferSize(), 256u);
  EXPECT_FALSE(box.Attached());
  // Equals 2^Bits four-byte counters: 256 * 4 = 1024 at 8 bits, and 65536 * 4 = 256 * 1024 once
  // SetBits(16) is applied in SetBitsGrowsBothBuffers.
  EXPECT_EQ(box.HistBufferSize(), 1024);
  // The default area is the whole frame at the origin, hidden and with colour 0.
  const TWindowItem a = box.Area();
  EXPECT_TRUE(a.Width == 16 && a.Height == 16 && a.Left == 0 && a.Top == 0 && a.Color == 0 &&
              a.Visible == 0);
}

// Widths round down to a multiple of 16 (40 to 32) and heights down to an even count (577 to 576).
// A width below 16 or a height below 2, zero and negatives included, leaves the default 16.
TEST(TImageBox, SizesAreRoundedOrIgnored) {
  const struct {
    bool width;
    int32_t value, expect;
  } cases[] = {{true, 40, 32}, {true, 15, 16}, {true, -5, 16},    {true, 768, 768},
               {true, 16, 16}, {false, 1, 16}, {false, 577, 576}, {false, 2, 2},
               {false, 0, 16}, {false, -2, 16}};
  // Each case starts from a fresh 16 x 16 box, so a refused value shows up as 16.
  for (auto [width, value, expect] : cases) {
    TImageBox box;
    width ? box.SetWidth(value) : box.SetHeight(value);
    EXPECT_EQ(width ? box.Width() : box.Height(), expect)
        << (width ? "width " : "height ") << value;
    // Whatever was kept, the buffer holds at least one byte per sample of the current geometry.
    EXPECT_GE(box.BufferSize(), uint64_t(box.Width()) * box.Height());
  }
  // Only the width is checked: the 2^30 height is applied first, and the width that would make
  // 2^60 bytes keeps its default.
  TImageBox huge;
  huge.SetHeight(1 << 30);
  huge.SetWidth(1 << 30);  // 2^60 bytes cannot be a buffer: ignored
  EXPECT_EQ(huge.Width(), 16);
}

// Shrinking the geometry keeps both the size and the address of the 768 * 576 = 442368-byte
// buffer.
TEST(TImageBox, BuffersOnlyGrow) {
  TImageBox box;
  box.SetWidth(768);
  box.SetHeight(576);
  EXPECT_EQ(box.BufferSize(), 768u * 576);
  uint8_t *buffer = box.Buffer();
  box.SetWidth(64);
  box.SetHeight(2);
  EXPECT_EQ(box.BufferSize(), 768u * 576) << "no shrinking";
  EXPECT_EQ(box.Buffer(), buffer);
  // AllocBuffer(0) changes nothing, while a nonzero size is taken exactly, here 100 bytes, which
  // is below the 442368 that the setters never shrink from.
  box.AllocBuffer(0);
  EXPECT_EQ(box.Buffer(), buffer);
  box.AllocBuffer(100);
  EXPECT_EQ(box.BufferSize(), 100u);
}

TEST(TImageBox, SetBitsGrowsBothBuffers) {
  TImageBox box;
  Shape(box, 64, 4, 8);
  // 9, 0, 7, 15 and 32 are all refused and the depth stays 8; 16 and 10 are accepted below.
  for (uint32_t bad : {9u, 0u, 7u, 15u, 32u}) {
    box.SetBits(bad);
    EXPECT_EQ(box.Bits(), 8u) << bad;
  }
  box.SetBits(16);
  EXPECT_EQ(box.Bits(), 16u);
  // 64 * 4 two-byte samples need at least 512 bytes.
  EXPECT_GE(box.BufferSize(), 64u * 4 * 2);
  // 2^16 counters of four bytes each. Dropping to 10 bits keeps that size instead of going down to
  // 2^10 * 4 = 4096.
  EXPECT_EQ(box.HistBufferSize(), 256 * 1024);
  box.SetBits(10);
  EXPECT_EQ(box.HistBufferSize(), 256 * 1024) << "no shrinking";
}

// Attaching needs a non-null buffer and a nonzero size. Both refused calls leave the box on its
// own buffer.
TEST(TImageBox, GrowingAnAttachedBoxDetachesIt) {
  std::vector<uint8_t> foreign(32 * 16, 0x77);
  TImageBox box;
  box.AttachBuffer(nullptr, 100);
  box.AttachBuffer(foreign.data(), 0);
  EXPECT_FALSE(box.Attached());
  // Attached with 32 * 16 = 512 bytes.
  box.AttachBuffer(foreign.data(), uint32_t(foreign.size()));
  EXPECT_TRUE(box.Attached());
  EXPECT_EQ(box.Buffer(), foreign.data());
  // 32 columns at the default height of 16 need exactly the 512 attached bytes.
  box.SetWidth(32);  // still fits
  EXPECT_TRUE(box.Attached());
  // 32 x 18 = 576 bytes no longer fit. The box leaves the foreign buffer for one of its own of
  // exactly 576 zeroed bytes, and the caller's 0x77 bytes stay as they were.
  box.SetHeight(18);
  EXPECT_FALSE(box.Attached());
  EXPECT_NE(box.Buffer(), foreign.data());
  EXPECT_EQ(box.BufferSize(), 32u * 18);
  for (uint32_t i = 0; i < box.BufferSize(); ++i) ASSERT_EQ(box.Buffer()[i], 0) << i;
  EXPECT_EQ(std::count(foreign.begin(), foreign.end(), 0x77), long(foreign.size())) << "untouched";
}

TEST(TImageBox, ANarrowerFrameRefitsTheArea) {
  TImageBox box;
  Shape(box, 64, 8, 8);
  // Area fields in order are Width, Height, Left, Top, Color, Visible. This 64-wide area stops
  // fitting once the frame narrows to 32, and the refit keeps its colour.
  box.SetArea({64, 8, 0, 0, 5, 1});
  box.SetWidth(32);
  EXPECT_EQ(box.Area().Width, 32) << "re-checked after a change";
  EXPECT_EQ(box.Area().Color, 5);
}

// Every case here returns true: SetArea refits instead of refusing. An axis with a zero or
// negative extent or start, or one that runs past the frame, becomes the whole axis from 0, and
// the other axis is left as given. For example, left 60 + width 10 = 70 > 64 gives width 64 at
// left 0.
TEST(TImageBox, SetAreaFitsEachAxisOnItsOwn) {
  const struct {
    TWindowItem in, out;
  } cases[] = {{{0, 4, 3, 2, 7, 1}, {64, 4, 0, 2, 7, 1}},    // width 0: whole width, height kept
               {{10, 4, 60, 2, 0, 0}, {64, 4, 0, 2, 0, 0}},  // past the right edge
               {{10, 9, 5, 0, 0, 0}, {10, 8, 5, 0, 0, 0}},   // taller than the frame
               {{10, 2, 5, -1, 0, 0}, {10, 8, 5, 0, 0, 0}},
               {{64, 8, 0, 0, 0, 0}, {64, 8, 0, 0, 0, 0}},
               {{INT32_MAX, 2, 1, 0, 0, 0}, {64, 2, 0, 0, 0, 0}}};
  // The last case puts Left 1 + INT32_MAX beyond any int32, and it still falls back to the whole
  // width.
  for (const auto &c : cases) {
    TImageBox box;
    Shape(box, 64, 8, 8);
    EXPECT_TRUE(box.SetArea(c.in));
    // memcmp compares the whole item, colour and visibility included.
    EXPECT_EQ(0, std::memcmp(&box.Area(), &c.out, sizeof c.out))
        << c.in.Width << "x" << c.in.Height << "@" << c.in.Left << "," << c.in.Top;
  }
}

// ---- TImageBox: copies, pixels, drawing ---------------------------------------------------

TEST(TImageBox, CopyModeAndCopyTo) {
  // The table gives the mode bits: 8 when the box's row order differs from the target's, and 4
  // when a sample wider than 8 bits goes to an 8-bit target. So a 12-bit box to an inverse 8-bit
  // target gives 12, and a 16-bit target never gets the 4.
  TImageBox box;
  const struct {
    int32_t inverse;
    uint32_t bits;
    bool targetInverse;
    uint32_t targetBits, mode;
  } cases[] = {{0, 8, false, 8, 0},   {0, 8, true, 8, 8},   {1, 8, true, 8, 0},
               {1, 8, false, 8, 8},   {0, 12, false, 8, 4}, {0, 12, true, 8, 12},
               {0, 12, false, 16, 0}, {1, 16, false, 8, 12}};
  // One box serves every case; each case sets both bits and inverse, so nothing carries over
  // between them.
  for (auto [inverse, bits, targetInverse, targetBits, mode] : cases) {
    box.SetBits(bits);
    box.SetInverse(inverse);
    EXPECT_EQ(box.CopyModeFor(targetInverse, targetBits), mode)
        << inverse << bits << targetInverse << targetBits;
  }
  // Each 12-bit sample is (row * 16 + x) << 4, so the reducing copy's shift by 4 gives back row *
  // 16 + x.
  Shape(box, 16, 4, 12);
  box.SetInverse(0);
  FillBox(box, [](int32_t x, int32_t row) { return uint32_t((row * 16 + x) << 4); });
  std::vector<uint8_t> out(16 * 4);
  // An inverse 8-bit target from a non-inverse 12-bit box selects mode 12, reduced and reversed.
  // Out row r therefore holds stored row 3 - r, so out[1] = 3 * 16 + 1 = 49.
  box.CopyTo(out.data(), 8, true);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(out[row * 16 + 1], (3 - row) * 16 + 1) << row;
}

TEST(TImageBox, GetPixelReadsPictureRows) {
  TImageBox box;
  Shape(box, 16, 4, 10);
  FillBox(box, [](int32_t x, int32_t row) { return uint32_t(1000 + row * 16 + x); });
  // For a non-inverse box, Y is the stored row: 1000 + 0 * 16 + 3.
  EXPECT_EQ(box.GetPixel(3, 0), 1003u);
  box.SetInverse(1);
  EXPECT_EQ(box.GetPixel(3, 0), 1000u + 3 * 16 + 3)
      << "Y 0 of an inverse frame is the last stored row";
  EXPECT_EQ(box.GetPixel(3, 3), 1003u);
  // Coordinates outside 0..15 by 0..3 read 0, INT32_MIN included.
  for (auto [x, y] : {std::pair{-1, 0}, {16, 0}, {0, -1}, {0, 4}, {INT32_MIN, INT32_MIN}})
    EXPECT_EQ(box.GetPixel(x, y), 0u) << x << "," << y;
}

TEST(TImageBox, DrawToFillsTheBottomUpBitmapInPictureOrder) {
  // Whatever the row order, the fill puts p * 32 + x in picture row p, so both passes expect the
  // same bitmap.
  for (int32_t inverse : {0, 1}) {
    TImageBox box;
    Shape(box, 32, 4, 8);
    box.SetInverse(inverse);
    FillBox(box,
            [&](int32_t x, int32_t row) { return uint32_t((inverse ? 3 - row : row) * 32 + x); });
    std::unique_ptr<plat::Bitmap> bitmap = CreateGrayBitmap();
    bitmap->SetSize(10, 4);  // padded rows of 12 bytes
    FillBitmap(*bitmap, RGBColor(250, 250, 250));
    // DrawTo starts at picture column 8. Bitmap row y gets y * 32 + 8 + x in its first 8 columns
    // and keeps the 250 fill in the last two.
    box.DrawTo(8, 0, *bitmap);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 10; ++x)  // 10 columns round down to 8
        EXPECT_EQ(bitmap->ScanLine(y)[x], x < 8 ? y * 32 + 8 + x : 250)
            << inverse << " " << x << "," << y;
    // An inverting table that maps each 8-bit sample i to 255 - i.
    std::vector<uint16_t> lut(256);
    for (int i = 0; i < 256; ++i) lut[i] = uint16_t(255 - i);
    box.DrawTo(8, 0, *bitmap, lut.data());
    // Picture row 1 at column 8 + 2 holds 32 + 10 = 42, which the table draws as 213.
    EXPECT_EQ(bitmap->ScanLine(1)[2], 255 - (32 + 10)) << inverse;
  }
}

// ---- TImageBox: bitmaps --------------------------------------------------------------------

TEST(TImageBox, LoadFromBitmapWidensToSixteenAndEvenRows) {
  plat::Bitmap picture;
  picture.SetSize(100, 75);
  picture.SetPixel(0, 0, RGBColor(255, 0, 0));    // top-left
  picture.SetPixel(99, 74, RGBColor(0, 0, 255));  // bottom-right
  TImageBox box;
  box.SetBits(16);
  box.SetInverse(1);
  // LoadFromBitmap returns 0 on success and replaces depth and row order: the 16-bit inverse box
  // comes back 8-bit and non-inverse.
  ASSERT_EQ(box.LoadFromBitmap(picture), 0);
  // 100 columns round up to 112, the next multiple of 16, and 75 rows round up to 76, the next
  // even count.
  EXPECT_EQ(box.Width(), 112);
  EXPECT_EQ(box.Height(), 76);
  EXPECT_EQ(box.Bits(), 8u);
  EXPECT_EQ(box.Inverse(), 0);
  EXPECT_EQ(box.GetPixel(0, 0), 76u) << "picture order after the flip";
  EXPECT_EQ(box.GetPixel(99, 74), 29u);
  // Padding columns 100..111 and padding row 75 are zero.
  EXPECT_EQ(box.GetPixel(105, 3), 0u) << "added columns";
  EXPECT_EQ(box.GetPixel(5, 75), 0u) << "added row";
  // The second load reuses the same, already loaded box.
  std::unique_ptr<plat::Bitmap> gray = CreateGrayBitmap();  // 8-bit pictures load too
  ASSERT_EQ(box.LoadFromBitmap(*gray), 0);
  EXPECT_EQ(box.GetPixel(0, 0), 240u);
}

// Both an empty picture and a 4096 x 4097 one return 2, and the 32 x 4 geometry stays as it was.
TEST(TImageBox, LoadFromBitmapRefusesWhatCannotBeAFrame) {
  TImageBox box;
  Shape(box, 32, 4, 8);
  plat::Bitmap empty;
  EXPECT_EQ(box.LoadFromBitmap(empty), 2);
  plat::Bitmap huge;
  huge.SetSize(4096, 4097);
  EXPECT_EQ(box.LoadFromBitmap(huge), 2);
  EXPECT_EQ(box.Width(), 32);
  EXPECT_EQ(box.Height(), 4);
}

// Samples (row * 100 + x) << 4 reduce to row * 100 + x, so pixel (3, 1) is gray 103 and (3, 0) is
// gray 3 in every format. Rows therefore come out in picture order with equal channels.
TEST(TImageBox, SaveToBitmapPicksTheConverterByFormat) {
  TImageBox box;
  Shape(box, 16, 2, 12);
  FillBox(box, [](int32_t x, int32_t row) { return uint32_t((row * 100 + x) << 4); });
  // PixelFormat(15) is none of the listed formats; saving still returns 0 and produces an 8-bit
  // bitmap.
  for (PixelFormat f :
       {PixelFormat::pf32bit, PixelFormat::pf24bit, PixelFormat::pf8bit, PixelFormat(15)}) {
    plat::Bitmap b;
    ASSERT_EQ(box.SaveToBitmap(b, f), 0);
    EXPECT_EQ(b.Format(), f == PixelFormat(15) ? PixelFormat::pf8bit : f);
    EXPECT_EQ(b.Pixel(3, 1), RGBColor(103, 103, 103)) << int(f);
    EXPECT_EQ(b.Pixel(3, 0), RGBColor(3, 3, 3)) << int(f);
  }
}

// ---- TImageBox: histograms ----------------------------------------------------------------

TEST(TImageBox, GetHistogramCountsTheAreaInPictureRows) {
  TImageBox box;
  Shape(box, 32, 6, 10);
  // Stored row r holds the value r in every sample.
  FillBox(box, [](int32_t, int32_t row) { return uint32_t(row); });
  // Shape widened the frame from 16 to 32 columns, and the default 16-wide area still fits.
  EXPECT_EQ(box.Area().Width, 16) << "an area that still fits stays when the frame widens";
  // Zero width and height each select the whole axis, as in SetAreaFitsEachAxisOnItsOwn.
  box.SetArea({0, 0, 0, 0, 0, 0});  // the whole frame
  uint32_t *counters;
  int32_t count;
  uint32_t bits;
  box.GetHistogram(counters, count, bits);
  // 10 bits give 2^10 counters, and stored row 5 contributes 32 samples of value 5.
  EXPECT_EQ(count, 1024);
  EXPECT_EQ(bits, 10u);
  EXPECT_EQ(counters[5], 32u);
  // Width 8 and height 2 at left 4, top 1.
  box.SetArea({8, 2, 4, 1, 0, 0});  // picture rows 1 and 2
  box.GetHistogram(counters, count, bits);
  EXPECT_EQ(counters[1] + counters[2], 16u);
  EXPECT_EQ(counters[1], 8u);
  box.SetInverse(1);  // picture rows 1 and 2 are stored rows 4 and 3
  box.GetHistogram(counters, count, bits);
  // Each bin still gets 8 samples, since the area width is unchanged.
  EXPECT_EQ(counters[3], 8u);
  EXPECT_EQ(counters[4], 8u);
  EXPECT_EQ(counters[1], 0u);
  // The result points into the box's own histogram buffer. Each call clears and refills it, so
  // counters[1] falls from 8 to 0.
  EXPECT_EQ(counters, box.HistBuffer());
}

// ---- TWinBox ------------------------------------------------------------------------------

TWindowItem Item(int32_t w, int32_t h, int32_t l, int32_t t) { return {w, h, l, t, 0, 0}; }

// The frame shrinks from 768 to 300 columns. A window starting past the new edge (320) becomes the
// whole width from 0. One crossing it (250 + 100) is cut to 300 - 250 = 50. One starting exactly
// at 300 keeps its left with width 0.
TEST(TWinBox, ShrinkingTheFrameCutsTheWindows) {
  const struct {
    int32_t left, width, newLeft, newWidth;
  } cases[] = {{320, 100, 0, 300},
               {250, 100, 250, 50},
               {300, 100, 300, 0},
               {0, 300, 0, 300},
               {100, 50, 100, 50}};
  for (auto [left, width, newLeft, newWidth] : cases) {
    TWinBox box;
    box.SetFrameWidth(768);
    box.SetFrameHeight(576);
    ASSERT_TRUE(box.SetWindow(2, {width, 20, left, 500, 0x123, 1}));
    box.SetFrameWidth(300);
    const TWindowItem w = box.GetWindow(2);
    EXPECT_EQ(w.Left, newLeft) << left << "+" << width;
    EXPECT_EQ(w.Width, newWidth) << left << "+" << width;
    // Width changes leave the vertical fields, colour and visibility as they were.
    EXPECT_TRUE(w.Top == 500 && w.Height == 20 && w.Color == 0x123 && w.Visible == 1);
    // Top 500 + height 20 = 520, cut at 510, leaves 10 rows. At 400 the top lies past the edge and
    // the window becomes the whole height from 0.
    box.SetFrameHeight(510);
    EXPECT_EQ(box.GetWindow(2).Height, 10);
    box.SetFrameHeight(400);
    EXPECT_EQ(box.GetWindow(2).Top, 0);
    EXPECT_EQ(box.GetWindow(2).Height, 400);
  }
  // Zero and negative frame widths are ignored, so window 0 keeps its default width of 16.
  TWinBox box;
  box.SetFrameWidth(0);
  box.SetFrameWidth(-3);
  EXPECT_EQ(box.GetWindow(0).Width, 16);
}

// SetWindow refuses index 0 even for a fitting item, as well as indexes outside 0..3. An item is
// taken only when both extents are at least 1 and it lies inside 100 x 50: a 1 x 1 item at (99,
// 49) fits, while 10 wide at left 91, ending at 101, does not.
TEST(TWinBox, SetWindowTakesOnlyItemsInsideTheFrame) {
  TWinBox box;
  box.SetFrameWidth(100);
  box.SetFrameHeight(50);
  const struct {
    int32_t index;
    TWindowItem item;
    bool ok;
  } cases[] = {{0, Item(10, 10, 0, 0), false},      {1, Item(100, 50, 0, 0), true},
               {2, Item(0, 10, 0, 0), false},       {3, Item(10, 10, -1, 0), false},
               {1, Item(10, 10, 91, 0), false},     {1, Item(10, 0, 0, 0), false},
               {1, Item(10, 10, 0, 41), false},     {2, Item(1, 1, 99, 49), true},
               {4, Item(1, 1, 0, 0), false},        {-1, Item(1, 1, 0, 0), false},
               {1, Item(INT32_MAX, 1, 1, 0), false}};
  // All cases share one box, so `before` is what the earlier accepted cases left. A refused set
  // must leave it unchanged.
  for (const auto &c : cases) {
    // GetWindow is only read for indexes 0..3.
    const TWindowItem before = c.index >= 0 && c.index < 4 ? box.GetWindow(c.index) : TWindowItem{};
    EXPECT_EQ(box.SetWindow(c.index, c.item), c.ok)
        << c.index << ": " << c.item.Width << "x" << c.item.Height;
    if (c.index >= 0 && c.index < 4) {
      EXPECT_TRUE(box.SameWindow(c.index, c.ok ? c.item : before)) << c.index;
    }
  }
}

// The points are inclusive corners in either order. (10, 5) and (30, 40) give left 10, width 30 -
// 10 + 1 = 21, top 5 and height 40 - 5 + 1 = 36.
TEST(TWinBox, PointsInEitherOrderGiveTheSameItem) {
  TWinBox box;
  box.SetFrameWidth(100);
  box.SetFrameHeight(50);
  // A colour set before the points survives SetWindowPoints.
  box.SetWindowColor(1, 0xFF00);
  ASSERT_TRUE(box.SetWindowPoints(1, QPoint(30, 40), QPoint(10, 5)));
  const TWindowItem a = box.GetWindow(1);
  ASSERT_TRUE(box.SetWindowPoints(1, QPoint(10, 5), QPoint(30, 40)));
  EXPECT_TRUE(box.SameWindow(1, a));
  EXPECT_TRUE(a.Left == 10 && a.Width == 21 && a.Top == 5 && a.Height == 36);
  EXPECT_EQ(box.GetWindowColor(1), 0xFF00);
  // x = 100 lies past the last column 99, so the call fails and the window stays as a.
  EXPECT_FALSE(box.SetWindowPoints(1, QPoint(10, 5), QPoint(100, 5))) << "past the frame";
  EXPECT_TRUE(box.SameWindow(1, a));
  // SameWindow compares only the geometry: a top of 6 instead of 5 is enough to differ.
  EXPECT_FALSE(box.SameWindow(1, Item(21, 36, 10, 6)));
  EXPECT_TRUE(box.SameWindow(1, {21, 36, 10, 5, 0x1, 1})) << "colour and visibility ignored";
  // Restored starts false and changes only through SetRestored.
  EXPECT_FALSE(box.Restored());
  box.SetRestored(true);
  EXPECT_TRUE(box.Restored());
}

}  // namespace
