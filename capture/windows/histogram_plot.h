// The histogram window's plot: bins merged into columns, the logarithmic scale, the list of
// scale entries, the 8-bit plot bitmap (bars, selected range, grid) and the two axis label
// pictures. Plain functions of their arguments, so the window only keeps the state.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "plat_bitmap.h"

constexpr int32_t kPlotBaseRow = 200;  // the base line; row 0 is the top of the scale
constexpr int32_t kPlotRows = kPlotBaseRow + 1;
constexpr int32_t kLogGridSize = 17;  // 1 and 5 times each power of ten up to 10^8
constexpr int32_t kMaxDecades = (kLogGridSize - 1) / 2;

// Palette indexes of the plot bitmap. The selection marks a pixel by XOR with kPlotXor;
// the palette gives the marked white, red and grid indexes colours of their own.
constexpr uint8_t kPlotWhite = 0xFF, kPlotRed = 0x01, kPlotGrid = 0x02, kPlotXor = 0x80;
constexpr plat::TColor kPlotWhiteColor = 0xFFFFFF, kPlotRedColor = 0x0000FF, kPlotGridColor = 0xC0DCC0, kPlotXorColor = 0x108080;

// The gray ramp with the plot's colours at their indexes.
void MakePlotPalette(VmPaletteEntry *Palette);

struct THistLogScale {
  int32_t Decades = 0;
  double PixelsPerDecade = 0;
  int32_t LogGrid[kLogGridSize] = {};  // rows above the base line of 1, 5, 10, 50, ...
};
// The scale for totals up to MaxCount (>= 1): floor(log10) + 1 decades over 200 rows.
// Totals of 10^8 and more keep the eight decades the grid table covers.
THistLogScale BuildLogScale(int32_t MaxCount);

struct TColumnSums {
  uint32_t Sum = 0;      // of all columns
  uint32_t Largest = 0;  // the largest column
};
// Columns[k] := sum of bins k*f .. k*f + f - 1 with f = Count / ColumnCount, for f of 1 to
// 64 in powers of two; any other f merges nothing and gives zero sums.
TColumnSums ReduceBins(const uint32_t *Bins, uint32_t Count, uint32_t ColumnCount, uint32_t *Columns);

struct TScaleEntry {
  QString Text;
  int32_t Number;  // bins per column; 0 for "Авто"
};
// "Авто", then "x 1/1" up to "x 1/2^(b-8)", b the lowest set bit of Count among bits 8-16.
std::vector<TScaleEntry> ScaleEntries(uint32_t Count);
// The number of the entry that ScaleDivisor selects: ScaleDivisor itself when the list
// offers it, else 1 (one bin per column).
int32_t OfferedScaleDivisor(const std::vector<TScaleEntry> &Entries, int32_t ScaleDivisor);
// Columns of Count bins with ScaleDivisor bins each (0: Count / 256), at least one.
uint32_t ColumnCountFor(uint32_t Count, int32_t ScaleDivisor);

// What one drawing of the plot needs.
struct TPlotView {
  const uint32_t *Columns = nullptr;  // at least FirstColumn + PlotWidth of them
  int32_t FirstColumn = 0;
  int32_t PlotWidth = 0;  // columns drawn from FirstColumn on, at most the bitmap's width
  uint8_t NormMode = 1;   // 0 logarithmic, else linear with Scale
  double Scale = 0;       // rows per unit of a column value (linear modes)
  const THistLogScale *Log = nullptr;
  int64_t SelFirst = 0, SelLast = -1;  // columns marked as the selected range
};
// Red bars from the base line, each non-zero column at least one pixel high, then the
// columns of the selected range XOR-marked from row 200 up to row 1.
void DrawBars(plat::Bitmap &Plot, const TPlotView &View);
// Over the bitmap's whole width: vertical lines at columns that are multiples of 32 (rows
// 200 to 1); horizontal lines at the logarithmic grid rows, or every 20 rows when linear.
void DrawGrid(plat::Bitmap &Plot, const TPlotView &View);

// The x-axis labels: the level at the left edge of every 32nd (64th from 10 bits) column.
void DrawXAxis(QImage &Axis, const QFont &Font, const QColor &Background, int32_t DisplayBits,
               uint32_t ColumnCount, int32_t FirstColumn, int32_t PlotWidth);
// The y-axis labels: 0.2 to 1.0 in the linear modes, 10^1 to 10^Decades in the logarithmic
// mode. Plot row r lies level with picture row LabelH + r.
void DrawYAxis(QImage &Axis, const QFont &Font, const QColor &Background, uint8_t NormMode,
               const THistLogScale &Log);
