// The histogram window's plot: columns, scales, bars, grid and axis labels.
#include "histogram_plot.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "vm_bitmap.h"

namespace {

// Rounding to the nearest integer with halves to even (the default rounding mode). Values
// beyond 32 bits saturate: a column sum that wrapped round makes a bar that tall.
int32_t RoundEven(double v) {
  return static_cast<int32_t>(std::clamp(std::nearbyint(v), double(INT32_MIN), double(INT32_MAX)));
}

// Bits 16-23, 8-15 and 0-7 of the colour go into the entry's first three bytes, and the fourth
// byte is zero.
void SetEntry(VmPaletteEntry *palette, uint8_t index, plat::TColor color) {
  palette[index] = {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), 0};
}

// Text with its top-left corner at (x, y).
void TextAt(QPainter &p, int x, int y, const QString &text) { p.drawText(x, y + p.fontMetrics().ascent(), text); }

// Applies `op` to pixel x of the plot's rows from `bottom` up to `top`, both included (in
// the order of their addresses, which is one or the other).
template <class Op>
void ForColumn(plat::Bitmap &Plot, int32_t x, int32_t bottom, int32_t top, Op op) {
  // Example: bottom 200 and top 150 touch 51 rows; a top greater than the bottom touches none.
  if (top > bottom) return;
  uint8_t *const low = std::min(Plot.ScanLine(bottom), Plot.ScanLine(top)) + x;
  const size_t pitch = size_t(Plot.RowPitch()), rows = size_t(bottom - top + 1);
  for (size_t k = 0; k < rows; ++k) op(low[k * pitch]);
}

}  // namespace

void MakePlotPalette(VmPaletteEntry *Palette) {
  MakeGrayPalette(Palette);
  SetEntry(Palette, kPlotRed, kPlotRedColor);
  SetEntry(Palette, kPlotGrid, kPlotGridColor);
  SetEntry(Palette, kPlotXor, kPlotXorColor);
  // Each marked colour sits at its index XOR 0x80: white 0xFF at 0x7F, red 0x01 at 0x81, grid 0x02
  // at 0x82, so marking a pixel twice restores it.
  SetEntry(Palette, kPlotWhite ^ kPlotXor, plat::RGBColor(0xFF, 0xF0, 0xA0));  // marked background
  SetEntry(Palette, kPlotRed ^ kPlotXor, plat::RGBColor(0x90, 0x00, 0x40));    // marked bar
  SetEntry(Palette, kPlotGrid ^ kPlotXor, plat::RGBColor(0x80, 0xA0, 0x80));   // marked grid
}

THistLogScale BuildLogScale(int32_t MaxCount) {
  THistLogScale s;
  // Example: 307200 gives floor(5.49) + 1 = 6 decades and 33.3 rows per decade, and LogGrid then
  // starts 0, 23, 33, 57, 67 for 1, 5, 10, 50, 100. The max keeps log10 away from zero, and at
  // most 8 decades fill all 17 grid entries.
  s.Decades = std::min(int32_t(std::floor(std::log10(std::max(MaxCount, 1)))) + 1, kMaxDecades);
  s.PixelsPerDecade = double(kPlotBaseRow) / s.Decades;
  double t = 1;
  for (int32_t i = 0; i <= 2 * s.Decades; ++i) {
    s.LogGrid[i] = RoundEven(std::log10(t) * s.PixelsPerDecade);
    t *= i % 2 == 0 ? 5 : 2;  // 1, 5, 10, 50, 100, ...
  }
  return s;
}

TColumnSums ReduceBins(const uint32_t *Bins, uint32_t Count, uint32_t ColumnCount, uint32_t *Columns) {
  TColumnSums sums;
  const uint32_t f = ColumnCount ? Count / ColumnCount : 0;
  // Example: 4096 bins in 256 columns give f = 16.
  if (f == 0 || f > 64 || (f & (f - 1)) != 0) return sums;
  for (uint32_t k = 0; k < ColumnCount; ++k) {
    uint32_t v = 0;
    for (uint32_t j = 0; j < f; ++j) v += Bins[k * f + j];
    Columns[k] = v;
    sums.Sum += v;
    sums.Largest = std::max(sums.Largest, v);
  }
  return sums;
}

std::vector<TScaleEntry> ScaleEntries(uint32_t Count) {
  std::vector<TScaleEntry> entries{{"Авто", 0}};
  int b = 8;
  while (b <= 16 && !(Count >> b & 1)) ++b;
  for (int k = 0; b <= 16 && k <= b - 8; ++k) entries.push_back({"x 1/" + QString::number(1 << k), 1 << k});
  return entries;
}

int32_t OfferedScaleDivisor(const std::vector<TScaleEntry> &Entries, int32_t ScaleDivisor) {
  for (const TScaleEntry &e : Entries)
    if (e.Number == ScaleDivisor) return ScaleDivisor;
  return 1;
}

uint32_t ColumnCountFor(uint32_t Count, int32_t ScaleDivisor) {
  // Example: automatic with 4096 bins gives divisor 16 and 256 columns; with 100 bins, 100 >> 8 is
  // 0 and is raised to 1, giving 100 columns.
  const uint32_t divisor = std::max<uint32_t>(ScaleDivisor > 0 ? uint32_t(ScaleDivisor) : Count >> 8, 1);
  return std::max<uint32_t>(Count / divisor, 1);
}

void DrawBars(plat::Bitmap &Plot, const TPlotView &View) {
  for (int32_t x = 0; x < std::min(View.PlotWidth, Plot.Width()); ++x) {
    const int64_t c = int64_t(View.FirstColumn) + x;
    if (const uint32_t v = View.Columns[c]) {
      // A column of 1 has a log height of 0, and a small linear value can round to 0; ForColumn
      // from row 200 to row 200 still paints one pixel. A height above the top stops at row 0.
      const int32_t h = View.NormMode == 0 ? RoundEven(std::log10(double(v)) * View.Log->PixelsPerDecade)
                                           : RoundEven(v * View.Scale);
      ForColumn(Plot, x, kPlotBaseRow, std::max(kPlotBaseRow - h, 0), [](uint8_t &p) { p = kPlotRed; });
    }
    // The mark comes after the bar, so it covers bar and background alike and gives each its
    // marked colour.
    if (c >= View.SelFirst && c <= View.SelLast)
      ForColumn(Plot, x, kPlotBaseRow, 1, [](uint8_t &p) { p ^= kPlotXor; });
  }
}

void DrawGrid(plat::Bitmap &Plot, const TPlotView &View) {
  // Vertical lines count from data column 0, so they move with the scroll bar. The linear rows 0,
  // 20, ..., 200 make 11 lines, the last on the base line.
  for (int32_t x = 0; x < Plot.Width(); ++x)
    if ((int64_t(View.FirstColumn) + x) % 32 == 0)
      ForColumn(Plot, x, kPlotBaseRow, 1, [](uint8_t &p) { p = kPlotGrid; });
  auto line = [&](int32_t row) {
    if (row >= 0 && row <= kPlotBaseRow) std::fill_n(Plot.ScanLine(row), Plot.Width(), kPlotGrid);
  };
  if (View.NormMode == 0)
    for (int32_t i = 0; i <= 2 * View.Log->Decades; ++i) line(kPlotBaseRow - View.Log->LogGrid[i]);
  else
    for (int32_t row = 0; row <= kPlotBaseRow; row += 20) line(row);
}

void DrawXAxis(QImage &Axis, const QFont &Font, const QColor &Background, int32_t DisplayBits,
               uint32_t ColumnCount, int32_t FirstColumn, int32_t PlotWidth) {
  Axis.fill(Background);
  if (ColumnCount == 0) return;
  const int64_t lpc = (int64_t(1) << DisplayBits) / ColumnCount;  // levels per column
  const int32_t step = DisplayBits < 10 ? 32 : 64;
  // Example: 8 bits, 256 columns, FirstColumn 40 and step 32 give r = 8, offset 24 and first 2, so
  // the first label sits at x 24 and reads 64, the level of column 64.
  const int32_t r = FirstColumn % step;
  const int32_t offset = r == 0 ? 0 : step - r;
  const int64_t first = FirstColumn / step + (r != 0 ? 1 : 0);
  QPainter p(&Axis);
  p.setFont(Font);
  p.setPen(Qt::black);
  for (int32_t j = 0; j <= (PlotWidth - offset) / step; ++j)
    TextAt(p, j * step + offset, 2, QString::number((first + j) * lpc * step));
}

void DrawYAxis(QImage &Axis, const QFont &Font, const QColor &Background, uint8_t NormMode,
               const THistLogScale &Log) {
  Axis.fill(Background);
  QPainter p(&Axis);
  p.setFont(Font);
  p.setPen(Qt::black);
  const QFontMetrics fm(Font);
  const int bh = Axis.height(), th = fm.height(), w = fm.horizontalAdvance("00");
  if (NormMode != 0) {
    // The linear labels are 40 rows apart, each centred on its row, from 0.2 at 40 rows above the
    // bottom picture row up to 1.0 at 200.
    for (int i = 1; i <= 5; ++i) TextAt(p, w, bh - 1 - 40 * i - th / 2, QString::number(2 * i / 10.0, 'f', 1));
    return;
  }
  for (int i = 1; i <= Log.Decades; ++i) {
    const int y = bh - 1 - RoundEven(i * Log.PixelsPerDecade);
    // Each decade is drawn as 10 with its exponent half a text height higher and shifted right, as
    // a superscript.
    TextAt(p, w - 1, y - th / 2, "10");
    TextAt(p, 2 * w, y - th, QString::number(i));
  }
}
