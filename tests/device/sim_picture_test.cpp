// The simulated device's test picture, look-up tables and window copy, in process.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <vector>

#include "zy310_device.h"

namespace {

// Rows that only one text's cell covers: text i lies in rows [Top, Bottom).
struct TBand {
  int32_t Top, Bottom;
  uint8_t Gray;
};
// Text i's cell alone covers rows [Top, Bottom), and Gray is the level that text is drawn in,
// which bandHasGray looks for.
constexpr TBand kBands[PictureTexts] = {{60, 170, 96}, {190, 270, 0}, {340, 460, 128}, {505, 570, 64}};

// Scans column by column from the clip region's left edge, checking every row of the band in each
// column, so the first pixel that is not PictureActiveGray gives the leftmost ink; -1 means the
// band holds only that gray.
int32_t leftmostInk(const TZy310Picture &p, const TBand &b) {
  for (int32_t x = p.ClipRegion.Left; x < p.ClipRegion.Right; ++x)
    for (int32_t y = b.Top; y < b.Bottom; ++y)
      if (p.PictureBits[y * p.Pitch() + x] != PictureActiveGray) return x;
  return -1;
}

// True as soon as any pixel of the band inside the clip region equals the band's gray, so it shows
// that the text's gray is present, not where or in what shape.
bool bandHasGray(const TZy310Picture &p, const TBand &b) {
  for (int32_t y = b.Top; y < b.Bottom; ++y)
    for (int32_t x = p.ClipRegion.Left; x < p.ClipRegion.Right; ++x)
      if (p.PictureBits[y * p.Pitch() + x] == b.Gray) return true;
  return false;
}

// The clip region spans 926 - 158 = 768 columns and 620 - 44 = 576 rows, the size of the capture
// window; before any Draw it holds PictureStartGray, the border holds 0, and every TextX is 0.
TEST(SimPicture, StartsBlackWithTheActiveAreaGray32) {
  TZy310Picture p(Zy310Signal);
  ASSERT_EQ(p.Width(), 944);
  ASSERT_EQ(p.Height(), 625);
  const TPictureRect r = p.ClipRegion;
  EXPECT_EQ(r.Left, 158);
  EXPECT_EQ(r.Top, 44);
  EXPECT_EQ(r.Right, 926);
  EXPECT_EQ(r.Bottom, 620);
  int32_t wrong = 0;
  for (int32_t y = 0; y < 625; ++y)
    for (int32_t x = 0; x < 944; ++x) {
      const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
      wrong += p.PictureBits[y * p.Pitch() + x] != (inside ? PictureStartGray : 0);
    }
  EXPECT_EQ(wrong, 0);
  for (int32_t x : p.TextX) EXPECT_EQ(x, 0);
}

TEST(SimPicture, DrawKeepsTheBorderBlackAndDrawsEachTextInItsGray) {
  TZy310Picture p(Zy310Signal);
  p.Draw();
  const TPictureRect r = p.ClipRegion;
  int32_t lit = 0;
  for (int32_t y = 0; y < 625; ++y)
    for (int32_t x = 0; x < 944; ++x)
      if (!(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom))
        lit += p.PictureBits[y * p.Pitch() + x] != 0;
  EXPECT_EQ(lit, 0);
  // Rows 44 to 49 lie inside the clip region but above row 60, where the first band begins.
  for (int32_t y = 44; y < 50; ++y)  // above the first text
    for (int32_t x = r.Left; x < r.Right; ++x) ASSERT_EQ(p.PictureBits[y * p.Pitch() + x], 16);
  for (const TBand &b : kBands) EXPECT_TRUE(bandHasGray(p, b)) << int(b.Gray);
}

// Each Draw adds the per-text steps 3, -4, 8, -6, so two draws give twice those values.
TEST(SimPicture, TextsStepAndWrap) {
  TZy310Picture p(Zy310Signal);
  p.Draw();
  EXPECT_EQ(std::vector<int32_t>(p.TextX, p.TextX + 4), (std::vector<int32_t>{3, -4, 8, -6}));
  p.Draw();
  EXPECT_EQ(std::vector<int32_t>(p.TextX, p.TextX + 4), (std::vector<int32_t>{6, -8, 16, -12}));
  // The wrap test replaces the step: right-running texts re-enter from the left at minus
  // their width once past the picture, left-running ones from the right edge.
  const int32_t w = p.Width();
  // Text 0 at x = w has not passed the edge yet, so it steps to w + 3; at w + 1 it re-enters at
  // -TextWidth(0). Text 1 at -TextWidth(1) still steps by -4; one pixel further left it re-enters
  // at w.
  struct {
    int32_t index, before, after;
  } cases[] = {
      {0, w, w + 3},           {0, w + 1, -p.TextWidth(0)},     {2, w + 5, -p.TextWidth(2)},
      {1, -p.TextWidth(1), -p.TextWidth(1) - 4}, {1, -p.TextWidth(1) - 1, w},
      {3, -p.TextWidth(3) - 6, w},
  };
  for (auto c : cases) {
    p.TextX[c.index] = c.before;
    p.Draw();
    EXPECT_EQ(p.TextX[c.index], c.after) << c.index << " from " << c.before;
  }
}

// A text is drawn where its position says, and moving it moves its pixels unchanged.
TEST(SimPicture, TextsAreDrawnAtTheirPositions) {
  TZy310Picture p(Zy310Signal);
  // All texts start at 300, so each band's leftmost ink must fall between 292 and 320.
  for (int32_t &x : p.TextX) x = 300;
  p.Draw();
  std::vector<uint8_t> before(p.PictureBits, p.PictureBits + p.Pitch() * p.Height());
  for (int32_t i = 0; i < PictureTexts; ++i) {
    const int32_t left = leftmostInk(p, kBands[i]);
    EXPECT_GE(left, 300 - 8) << i;  // italic glyphs may lean a little to the left
    EXPECT_LE(left, 300 + 20) << i;
  }
  // Each band is covered by one text only, so shifting that text by shift[i] must shift its band's
  // pixels by the same amount; columns whose shifted position leaves the clip region are skipped
  // because they have no counterpart.
  const int32_t shift[PictureTexts] = {37, -21, 5, -50};
  for (int32_t i = 0; i < PictureTexts; ++i) p.TextX[i] = 300 + shift[i];
  p.Draw();
  for (int32_t i = 0; i < PictureTexts; ++i) {
    const TBand &b = kBands[i];
    int32_t diff = 0;
    for (int32_t y = b.Top; y < b.Bottom; ++y)
      for (int32_t x = p.ClipRegion.Left; x < p.ClipRegion.Right; ++x) {
        const int32_t moved = x + shift[i];
        if (moved < p.ClipRegion.Left || moved >= p.ClipRegion.Right) continue;
        diff += before[y * p.Pitch() + x] != p.PictureBits[y * p.Pitch() + moved];
      }
    EXPECT_EQ(diff, 0) << i;
  }
}

// The texts use the metric twin of "Times New Roman" at their point sizes on a 96 dpi
// screen: their widths are those of Liberation Serif.
TEST(SimPicture, TextsUseTheMetricTwinOfTimesNewRoman) {
  // Each entry is the text, its pixel size and its style; the picture's TextWidth must equal the
  // Liberation Serif advance.
  TZy310Picture p(Zy310Signal);
  struct {
    const char *text;
    int pixels;
    bool bold, italic;
  } texts[] = {{"Ксолар", 107, false, true},
               {"www.ksolar.example", 93, true, false},
               {"Ксолар", 147, false, false},
               {"www.ksolar.example", 96, true, true}};
  for (int32_t i = 0; i < PictureTexts; ++i) {
    QFont f("Liberation Serif");
    f.setPixelSize(texts[i].pixels);
    f.setBold(texts[i].bold);
    f.setItalic(texts[i].italic);
    EXPECT_EQ(p.TextWidth(i), QFontMetrics(f).horizontalAdvance(QString::fromUtf8(texts[i].text)))
        << i;
  }
}

// Each case checks one capture entry; at 128/64, level 169 maps to 254 and 170 and above clamp to
// 255. The strobe table is 255 - i whatever the settings, and 0/0 makes the capture table all
// zero.
TEST(SimLut, CaptureAndStrobeTables) {
  struct {
    int32_t brightness, contrast, level, expected;
  } cases[] = {
      {128, 64, 0, 0},    {128, 64, 1, 2},    {128, 64, 3, 4},    {128, 64, 5, 8},
      {128, 64, 169, 254}, {128, 64, 170, 255}, {128, 64, 171, 255}, {128, 64, 255, 255},
      {128, 128, 1, 2},   {128, 128, 3, 8},   {128, 128, 101, 252}, {128, 128, 102, 255},
      {0, 255, 0, 0},     {255, 0, 0, 127},   {255, 0, 255, 254},   {255, 0, 2, 128},
  };
  uint8_t cap[LutSize], stb[LutSize];
  for (auto c : cases) {
    BuildLuts(c.brightness, c.contrast, cap, stb);
    EXPECT_EQ(cap[c.level], c.expected) << c.brightness << "/" << c.contrast << " @" << c.level;
    for (int32_t i = 0; i < LutSize; ++i) ASSERT_EQ(stb[i], 255 - i);
  }
  BuildLuts(0, 0, cap, stb);
  for (uint8_t v : cap) EXPECT_EQ(v, 0);
}

// Picture byte i is i and the table adds 100, so a copied byte reads 100 + row * 8 + column and
// names its source; dest starts as 0xEE so untouched bytes show.
class SimWindowCopy : public ::testing::Test {
 protected:
  static constexpr int32_t kPitch = 8, kRows = 6;
  uint8_t picture[kPitch * kRows];
  uint8_t lut[LutSize];
  std::vector<uint8_t> dest = std::vector<uint8_t>(64, 0xEE);
  void SetUp() override {
    for (int32_t i = 0; i < kPitch * kRows; ++i) picture[i] = static_cast<uint8_t>(i);
    for (int32_t i = 0; i < LutSize; ++i) lut[i] = static_cast<uint8_t>(i + 100);
  }
};

TEST_F(SimWindowCopy, RowsTopDownAndBottomUpThroughTheTable) {
  // Top-down, row j reads picture row 1 + j; bottom-up, it reads 4 - j. dest[12] staying 0xEE
  // shows that exactly 3 * 4 bytes are written.
  const TPictureWindow win{2, 1, 3, 4};  // columns 2..4, rows 1..4
  ASSERT_TRUE(CopyWindowThroughLut(picture, kPitch, kRows, win, lut, false, dest.data(), 64));
  for (int32_t j = 0; j < 4; ++j)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(dest[j * 3 + x], 100 + (1 + j) * kPitch + 2 + x);
  EXPECT_EQ(dest[12], 0xEE);
  ASSERT_TRUE(CopyWindowThroughLut(picture, kPitch, kRows, win, lut, true, dest.data(), 64));
  for (int32_t j = 0; j < 4; ++j)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(dest[j * 3 + x], 100 + (4 - j) * kPitch + 2 + x);
}

TEST_F(SimWindowCopy, WindowsOutsideThePictureOrTooBigCopyNothing) {
  // Rejected in turn: negative left, 6 + 3 past 8 columns, 5 + 2 past 6 rows, negative top,
  // negative width, and a left whose sum with the width exceeds the int32 range.
  const TPictureWindow bad[] = {{-1, 0, 3, 2}, {6, 0, 3, 2}, {0, 5, 3, 2}, {0, -1, 3, 2},
                                {0, 0, -1, 2}, {0x7FFFFFF0, 0, 0x20, 2}};
  for (const TPictureWindow &w : bad)
    EXPECT_FALSE(CopyWindowThroughLut(picture, kPitch, kRows, w, lut, false, dest.data(), 64));
  // The full 8 x 6 window needs 48 bytes, one more than the 47 offered.
  EXPECT_FALSE(CopyWindowThroughLut(picture, kPitch, kRows, {0, 0, 8, 6}, lut, false, dest.data(), 47));
  // No rejected call may have written anything to dest.
  for (uint8_t b : dest) EXPECT_EQ(b, 0xEE);
}

}  // namespace
