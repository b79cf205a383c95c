// The histogram window's plain parts: statistics, merging bins into columns, the scale
// entries, the logarithmic scale, and the bars, selection and grid of the 8-bit plot.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "histogram_plot.h"
#include "histogram_stat.h"
#include "vm_bitmap.h"

namespace {

// Makes 2^bits empty bins and sets the listed levels' counts; each level must be below 2^bits.
std::vector<uint32_t> Bins(int bits, std::initializer_list<std::pair<uint32_t, uint32_t>> levelCounts) {
  std::vector<uint32_t> b(size_t(1) << bits, 0);
  for (auto [level, count] : levelCounts) b[level] = count;
  return b;
}

// CalcStatistics reads the range from the stat it fills, so RangeLow and RangeHigh are set before
// the call.
THistStat Stat(const std::vector<uint32_t> &bins, int bits, uint32_t low, uint32_t high) {
  THistStat s;
  s.RangeLow = low;
  s.RangeHigh = high;
  CalcStatistics(bins.data(), uint32_t(bins.size()), bits, s);
  return s;
}

TEST(HistogramStatistics, KnownHistogramOverTheWholeRangeAndPartOfIt) {
  // Counts 1, 1 and 2 at 10, 20 and 30: mean (10 + 20 + 60) / 4 = 22.5; squared distances 156.25,
  // 6.25 and 2 × 56.25 sum to 275, and 275 / 4 = 68.75 divides by the count, not count - 1.
  const auto bins = Bins(8, {{10, 1}, {20, 1}, {30, 2}});
  const THistStat all = Stat(bins, 8, 0, 255);
  EXPECT_EQ(all.Min, 10);
  EXPECT_EQ(all.Max, 30);
  EXPECT_DOUBLE_EQ(all.Mean, 22.5);
  EXPECT_NEAR(all.Deviation, std::sqrt(68.75), 1e-12) << "the population deviation";
  EXPECT_EQ(all.Total, 4u);
  EXPECT_EQ(all.RangeBins, 256u);
  EXPECT_EQ(all.RangeCount, 4u);
  EXPECT_DOUBLE_EQ(all.Percent, 100);

  // The sum covers the range only; the mean and the divisor stay the whole histogram's.
  const THistStat part = Stat(bins, 8, 15, 25);
  // Levels 15 to 25 are 11 bins holding only the count at 20, so 1 of 4 is 25 percent and the
  // deviation is sqrt((20 - 22.5)² × 1 / 4) = sqrt(1.5625) = 1.25.
  EXPECT_EQ(part.RangeBins, 11u);
  EXPECT_EQ(part.RangeCount, 1u);
  EXPECT_DOUBLE_EQ(part.Percent, 25);
  EXPECT_DOUBLE_EQ(part.Deviation, 1.25);
  EXPECT_DOUBLE_EQ(part.Mean, 22.5);
}

TEST(HistogramStatistics, EmptyHistogramAndClampedRange) {
  // A range above the 8-bit levels is clamped to 255 at both ends, leaving one bin; with nothing
  // counted every result is zero, Max being the last level of bin 0.
  const THistStat empty = Stat(Bins(8, {}), 8, 300, 9000);
  EXPECT_EQ(empty.Total, 0u);
  EXPECT_EQ(empty.Mean, 0);
  EXPECT_EQ(empty.Deviation, 0);
  EXPECT_EQ(empty.Percent, 0);
  EXPECT_EQ(empty.Min, 0);
  EXPECT_EQ(empty.Max, 0) << "one level per bin: BW - 1";
  EXPECT_EQ(empty.RangeLow, 255u);
  EXPECT_EQ(empty.RangeHigh, 255u);
  EXPECT_EQ(empty.RangeBins, 1u);
}

TEST(HistogramStatistics, SeveralLevelsPerBin) {
  // 256 bins over 10-bit levels: four levels per bin.
  std::vector<uint32_t> bins(256, 0);
  // Bin 3 holds levels 12 to 15 and bin 7 levels 28 to 31, so Min is the first level of the lowest
  // filled bin and Max the last of the highest.
  bins[3] = 5;
  bins[7] = 5;
  const THistStat s = Stat(bins, 10, 12, 2000);
  EXPECT_EQ(s.Min, 12);
  EXPECT_EQ(s.Max, 31);
  // 2000 is clamped to the last 10-bit level, 1023, in bin 255; level 12 is in bin 3, so the range
  // spans 255 - 3 + 1 = 253 bins and both counts of 5.
  EXPECT_EQ(s.RangeHigh, 1023u);
  EXPECT_EQ(s.RangeBins, 253u) << "bins 3 to 255";
  EXPECT_EQ(s.RangeCount, 10u);
  EXPECT_EQ(Stat(Bins(8, {}), 10, 0, 0).Max, 3) << "empty: BW - 1";
}

TEST(HistogramStatistics, PercentOfALargeCountDoesNotWrap) {
  // 50 000 000 × 100 exceeds 2^32, so a 32-bit product would wrap; the test expects exactly 100.
  const THistStat s = Stat(Bins(8, {{0, 50000000}}), 8, 0, 0);
  EXPECT_DOUBLE_EQ(s.Percent, 100);
}

TEST(HistogramStatistics, Texts) {
  // FixedText(value, decimals, width) right-aligns to the width: 100.00 takes 6 characters, so
  // width 7 adds one space and width 6 none.
  EXPECT_EQ(FixedText(100, 2, 7), " 100.00");
  EXPECT_EQ(FixedText(2.005, 2, 7), "   2.00") << "2.005 is stored below the half";
  EXPECT_EQ(FixedText(100, 2, 6), "100.00");
  // The corners are printed: right = 10 + 100 - 1 = 109 and bottom = 20 + 50 - 1 = 69.
  EXPECT_EQ(AreaText(TWindowItem{100, 50, 10, 20, 0, 0}), "( 10, 20 ) , ( 109, 69 )");
}

TEST(HistogramColumns, MergesPowersOfTwoUpTo64BinsPerColumn) {
  std::vector<uint32_t> bins(4096);
  for (uint32_t i = 0; i < bins.size(); ++i) bins[i] = i % 7;
  // The columns start at 99, so a column left unwritten would show in the check.
  std::vector<uint32_t> columns(4096, 99);
  // 4096 bins over 256 columns merges 16 bins into each column, a power of two within the limit of
  // 64.
  const TColumnSums s = ReduceBins(bins.data(), 4096, 256, columns.data());
  uint32_t sum = 0, largest = 0;
  for (uint32_t k = 0; k < 256; ++k) {
    uint32_t v = 0;
    for (uint32_t j = 0; j < 16; ++j) v += bins[k * 16 + j];
    ASSERT_EQ(columns[k], v) << k;
    sum += v;
    largest = std::max(largest, v);
  }
  EXPECT_EQ(s.Sum, sum);
  EXPECT_EQ(s.Largest, largest);

  struct Row {
    uint32_t count, columns;
  } refused[] = {{65536, 256}, {768, 256}, {4096, 0}};
  for (const Row &r : refused) {
    std::vector<uint32_t> many(r.count, 1);
    const TColumnSums z = ReduceBins(many.data(), r.count, r.columns, columns.data());
    EXPECT_EQ(z.Sum, 0u) << r.count << "/" << r.columns;
    EXPECT_EQ(z.Largest, 0u);
  }
}

TEST(HistogramColumns, ScaleEntriesFollowTheBinCount) {
  struct Row {
    uint32_t count;
    std::vector<QString> texts;
  } rows[] = {
      {256, {"Авто", "x 1/1"}},
      {1024, {"Авто", "x 1/1", "x 1/2", "x 1/4"}},
      {4096, {"Авто", "x 1/1", "x 1/2", "x 1/4", "x 1/8", "x 1/16"}},
      {16384, {"Авто", "x 1/1", "x 1/2", "x 1/4", "x 1/8", "x 1/16", "x 1/32", "x 1/64"}},
      {100, {"Авто"}},
      {768, {"Авто", "x 1/1"}},  // lowest set bit 8
  };
  // Auto comes first, then one entry per power of two from 1/1 up to count / 256, at most 1/64;
  // 768's lowest set bit is 256, giving 1/1 only, and 100 gets Auto alone.
  for (const Row &r : rows) {
    std::vector<QString> texts;
    for (const TScaleEntry &e : ScaleEntries(r.count)) texts.push_back(e.Text);
    EXPECT_EQ(texts, r.texts) << r.count;
  }
  // For 65536 bins the first entry, Auto, is numbered 0 and the last is numbered 256.
  const auto e = ScaleEntries(65536);
  EXPECT_EQ(e.back().Number, 256);
  EXPECT_EQ(e.front().Number, 0);
}

TEST(HistogramLogScale, DecadesAndGridRows) {
  // 1000 spans four decades over 200 rows, 50 rows each; the grid holds two rows per decade, the
  // first of each on a multiple of 50.
  const THistLogScale s = BuildLogScale(1000);
  EXPECT_EQ(s.Decades, 4);
  EXPECT_DOUBLE_EQ(s.PixelsPerDecade, 50);
  const int32_t want[] = {0, 35, 50, 85, 100, 135, 150, 185, 200};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s.LogGrid[i], want[i]) << i;
  // In these cases Decades equals the total's count of decimal digits: 442368 has 6 and 999 has 3.
  EXPECT_EQ(BuildLogScale(768 * 576).Decades, 6);
  EXPECT_EQ(BuildLogScale(999).Decades, 3);
  // The grid table ends at 10^8: larger totals keep eight decades.
  const THistLogScale big = BuildLogScale(2000000000);
  // Capped at eight decades, grid entry 16, the last, is the full 200 rows.
  EXPECT_EQ(big.Decades, 8);
  EXPECT_EQ(big.LogGrid[16], 200);
}

class HistogramPlot : public ::testing::Test {
 protected:
  // An 8-column plot with the plot palette, filled white; the view points at columns_ and log_, so
  // changes to them before drawing reach DrawBars and DrawGrid.
  void SetUp() override {
    VmPaletteEntry palette[VM_PALETTE_SIZE];
    MakePlotPalette(palette);
    plot_ = CreatePaletteBitmap(palette);
    plot_->SetSize(8, kPlotRows);
    FillBitmap(*plot_, kPlotWhiteColor);
    view_.Columns = columns_.data();
    view_.PlotWidth = 8;
    view_.Log = &log_;
  }
  // Reads the palette index at x, y, not a colour, so bars and XOR marks are compared as indices.
  uint8_t At(int x, int y) { return plot_->ScanLine(y)[x]; }
  // Rows from the top down to and including `top` of column x hold `above`, the rest `below`.
  void ExpectColumn(int x, int top, uint8_t below, uint8_t above) {
    // Checks rows 0 to kPlotBaseRow: a row with y ≥ top must hold below, any row above it must
    // hold above.
    for (int y = 0; y <= kPlotBaseRow; ++y) ASSERT_EQ(At(x, y), y >= top ? below : above) << x << "," << y;
  }

  std::unique_ptr<plat::Bitmap> plot_;
  std::vector<uint32_t> columns_ = std::vector<uint32_t>(64, 0);
  // Built for a total of 1000: four decades of 50 rows.
  THistLogScale log_ = BuildLogScale(1000);
  TPlotView view_;
};

TEST_F(HistogramPlot, PaletteHoldsThePlotColours) {
  // Setting a pixel by colour stores the matching palette index, which shows the palette holds
  // each plot colour.
  EXPECT_EQ(plot_->Pixel(0, 0), kPlotWhiteColor);
  plot_->SetPixel(1, 1, kPlotRedColor);
  EXPECT_EQ(At(1, 1), kPlotRed);
  plot_->SetPixel(1, 1, kPlotGridColor);
  EXPECT_EQ(At(1, 1), kPlotGrid);
  plot_->SetPixel(1, 1, kPlotXorColor);
  EXPECT_EQ(At(1, 1), kPlotXor);
}

TEST_F(HistogramPlot, LogarithmicBarsOfTenAndOnePixel) {
  // With 50 rows per decade and the base at row 200: 10 gives 50 rows, top 150; 1 gives log 0, row
  // 200 alone; 999 gives 149.98, rounded to 150, top 50.
  columns_[0] = 10, columns_[1] = 1, columns_[2] = 999;
  view_.NormMode = 0;
  DrawBars(*plot_, view_);
  ExpectColumn(0, 150, kPlotRed, kPlotWhite);
  ExpectColumn(1, 200, kPlotRed, kPlotWhite);
  ExpectColumn(2, 50, kPlotRed, kPlotWhite);  // log10(999) * 50 rounds to 150
  ExpectColumn(3, kPlotRows, kPlotRed, kPlotWhite);  // zero: nothing
}

TEST_F(HistogramPlot, LinearLargestColumnFillsThePlotAndTheSelectionIsMarked) {
  columns_[0] = 40, columns_[1] = 10, columns_[2] = 1;
  // Linear: 200 / 40 = 5 rows per count, so 40 fills rows 0 to 200, 10 reaches row 150 and 1
  // reaches row 195.
  view_.NormMode = 1;
  view_.Scale = 200.0 / 40;
  // Columns 1 to 3 are selected, the last included; selected pixels from row 1 down are XORed with
  // kPlotXor, row 0 is not, and column 4 stays plain.
  view_.SelFirst = 1, view_.SelLast = 3;
  DrawBars(*plot_, view_);
  ExpectColumn(0, 0, kPlotRed, kPlotWhite);
  // Column 1: bar rows 200..150 marked, white rows 149..1 marked, row 0 left white.
  for (int y = 0; y <= kPlotBaseRow; ++y) {
    const uint8_t plain = y >= 150 ? kPlotRed : kPlotWhite;
    ASSERT_EQ(At(1, y), y >= 1 ? uint8_t(plain ^ kPlotXor) : plain) << y;
  }
  EXPECT_EQ(At(2, 200), kPlotRed ^ kPlotXor) << "1 * 5 = 5 rows: 200 to 195";
  EXPECT_EQ(At(2, 195), kPlotRed ^ kPlotXor);
  EXPECT_EQ(At(2, 194), kPlotWhite ^ kPlotXor);
  EXPECT_EQ(At(3, 1), kPlotWhite ^ kPlotXor);
  EXPECT_EQ(At(4, 1), kPlotWhite);
}

TEST_F(HistogramPlot, GridFollowsTheFirstColumnAndTheScale) {
  view_.FirstColumn = 30;  // plot x 2 is column 32
  view_.NormMode = 1;
  DrawGrid(*plot_, view_);
  // Row 101 falls between the horizontal lines of linear mode, so only the vertical line at plot x
  // 2 is grey there.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(At(x, 101), x == 2 ? kPlotGrid : kPlotWhite) << x;
  // Column 5 has no vertical line; linear mode draws a horizontal line every 20 rows from 0 to
  // 200.
  for (int y = 0; y <= 200; ++y) EXPECT_EQ(At(5, y), y % 20 == 0 ? kPlotGrid : kPlotWhite) << y;
  EXPECT_EQ(At(2, 1), kPlotGrid);

  FillBitmap(*plot_, kPlotWhiteColor);
  view_.NormMode = 0;
  // The log lines sit at 200 minus each LogGrid entry of log_: 200, 165, 150, 115 and so on down
  // to 0.
  DrawGrid(*plot_, view_);
  for (int y = 0; y <= 200; ++y) {
    const bool line = y == 200 || y == 165 || y == 150 || y == 115 || y == 100 || y == 65 || y == 50 ||
                      y == 15 || y == 0;
    EXPECT_EQ(At(5, y), line ? kPlotGrid : kPlotWhite) << y;
  }
}

}  // namespace
