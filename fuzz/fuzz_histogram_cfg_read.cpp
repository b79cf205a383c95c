// The block "HISTOGRAM_FORM" (the first 20 bytes of the input) read as the histogram window
// reads it when it is made, its scale entry taken for the bins of the rest of the input (a
// sample width, one byte, and the counters, as fuzz_histogram_cfg lays them out, but only as
// many bins as the input gives counters), and one plot drawn from them as the window draws
// it at its first width, without the window. The
// block the window writes back is the one it read, but for an area it does not have (the
// full frame instead) and a scale entry the bins do not offer (one bin per column instead),
// and it reads back as the settings it was written from.
#include <cstring>
#include <vector>

#include "fuzz_env.h"
#include "histogram_form.h"
#include "histogram_plot.h"
#include "histogram_stat.h"
#include "vm_bitmap.h"
#include "vm_cfg.h"

namespace {
constexpr size_t kMaxBins = size_t(1) << 16;

std::string BlockOf(const THistogramCfg &cfg) {
  return std::string(reinterpret_cast<const char *>(&cfg), sizeof cfg);
}

// The plot of one frame at the window's first width, from its first column, with the
// selection it starts with (level 0 alone).
void DrawFirstPlot(const THistogramCfg &cfg, const uint32_t *bins, uint32_t count, int32_t bits) {
  static std::vector<uint32_t> columns(kMaxBins);  // as the window's, which only grow
  static const std::unique_ptr<plat::Bitmap> plot = [] {
    VmPaletteEntry palette[VM_PALETTE_SIZE];
    MakePlotPalette(palette);
    std::unique_ptr<plat::Bitmap> bitmap = CreatePaletteBitmap(palette);
    bitmap->SetSize(256, kPlotRows);
    return bitmap;
  }();
  const uint32_t columnCount = ColumnCountFor(count, cfg.ScaleDivisor);
  if (cfg.StatVisible) {
    THistStat stat;
    CalcStatistics(bins, count, bits, stat);
    FuzzCheck(stat.RangeBins == 1 && stat.RangeLow == 0, "the selection starts at level 0 alone");
  }
  const TColumnSums sums = ReduceBins(bins, count, columnCount, columns.data());
  FillBitmap(*plot, kPlotWhiteColor);
  // The scale follows the pixel total once there are more than two; the window starts at 1000.
  const THistLogScale log = BuildLogScale(sums.Sum > 2 ? int32_t(std::min<uint32_t>(sums.Sum, INT32_MAX)) : 1000);
  TPlotView view;
  view.Columns = columns.data();
  view.PlotWidth = int32_t(std::min<uint32_t>(256, columnCount));
  view.NormMode = cfg.NormMode;
  view.Log = &log;
  if (sums.Sum > 2) {
    const uint32_t norm = cfg.NormMode == 1 ? sums.Largest : sums.Sum;
    view.Scale = norm ? 200.0 / norm : 0;
    view.SelFirst = 0;
    view.SelLast = 0;
    if (cfg.GridMode == 1) DrawGrid(*plot, view);
    DrawBars(*plot, view);
  }
  if (cfg.GridMode == 2) DrawGrid(*plot, view);
}
}  // namespace

FUZZ_ASAN_OPTIONS(FUZZ_FAST_ASAN_OPTIONS)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string input = InputBytes(data, size);
  const std::string block = Fitted(input.substr(0, kHistogramCfgBlockSize), kHistogramCfgBlockSize);
  CfgStore() = TCfgStore();
  WriteCfgBlock(kHistogramCfgBlockName, block.data(), kHistogramCfgBlockSize);
  THistogramCfg cfg = ReadHistogramCfg();

  const size_t rest = std::min(input.size(), size_t(kHistogramCfgBlockSize));
  const int32_t bits = rest < input.size() ? 8 + static_cast<uint8_t>(input[rest]) % 9 : 8;  // 8 to 16
  // The window takes any number of bins up to one a level; here as many as the input gives.
  const size_t given = input.size() > rest + 1 ? input.size() - rest - 1 : 0;
  const uint32_t count = uint32_t(std::clamp<size_t>((given + 3) / 4, 1, size_t(1) << bits));
  static std::vector<uint32_t> bins(kMaxBins);
  std::memset(bins.data(), 0, count * sizeof(uint32_t));
  if (given) std::memcpy(bins.data(), input.data() + rest + 1, std::min<size_t>(given, count * sizeof(uint32_t)));

  cfg.ScaleDivisor = OfferedScaleDivisor(ScaleEntries(count), cfg.ScaleDivisor);
  DrawFirstPlot(cfg, bins.data(), count, bits);

  THistogramCfg expected;
  std::memcpy(&expected, block.data(), sizeof expected);
  if (expected.AreaIndex > 3) expected.AreaIndex = 0;
  // The list offers "Авто" and one to 2^(b - 8) bins a column, b the lowest of bits 8 to 16
  // that the bin count has.
  int32_t lowest = 8;
  while (lowest <= 16 && !(count >> lowest & 1)) ++lowest;
  const int32_t d = expected.ScaleDivisor;
  if (d != 0 && !(lowest <= 16 && d > 0 && (d & (d - 1)) == 0 && d <= (1 << (lowest - 8)))) expected.ScaleDivisor = 1;
  FuzzCheck(BlockOf(cfg) == BlockOf(expected), "the block is kept but for what the window cannot show");

  WriteCfgBlock(kHistogramCfgBlockName, &cfg, kHistogramCfgBlockSize);
  FuzzCheck(BlockOf(ReadHistogramCfg()) == BlockOf(cfg), "the written block reads back as written");
  return 0;
}
