// Statistics of a histogram and their texts for the histogram window's panel.
#include "histogram_stat.h"

#include <algorithm>
#include <cmath>

void CalcStatistics(const uint32_t *Bins, uint32_t Count, int32_t Bits, THistStat &Stat) {
  const uint32_t levels = 1u << Bits;
  const uint32_t bw = levels / Count;  // levels per bin
  Stat.RangeLow = std::min(Stat.RangeLow, levels - 1);
  Stat.RangeHigh = std::min(Stat.RangeHigh, levels - 1);

  uint32_t total = 0;
  uint64_t moment = 0;
  for (uint32_t i = 0; i < Count; ++i) {
    total += Bins[i];
    moment += uint64_t(i) * Bins[i];
  }
  Stat.Total = total;
  Stat.Mean = total ? double(moment) / total : 0;

  // A count that does not divide the levels leaves levels beyond the last bin.
  const uint32_t first = std::min(Stat.RangeLow / bw, Count - 1);
  const uint32_t last = std::min(Stat.RangeHigh / bw, Count - 1);
  Stat.RangeBins = last >= first ? last - first + 1 : 0;
  uint32_t inRange = 0;
  double squares = 0;
  for (uint32_t i = first; i <= last && last >= first; ++i) {
    inRange += Bins[i];
    squares += (i - Stat.Mean) * (i - Stat.Mean) * Bins[i];
  }
  Stat.RangeCount = inRange;
  // In double: the product with 100 would wrap in 32 bits above 42.9 million pixels.
  Stat.Percent = total ? double(inRange) * 100.0 / total : 0;
  Stat.Deviation = total ? std::sqrt(squares / total) : 0;

  uint32_t lo = 0, hi = Count;
  while (lo < Count && Bins[lo] == 0) ++lo;
  while (hi > 0 && Bins[hi - 1] == 0) --hi;
  Stat.Min = lo < Count ? int32_t(lo * bw) : 0;
  Stat.Max = lo < Count ? int32_t(hi * bw - 1) : int32_t(bw - 1);
}

QString FixedText(double Value, int Decimals, int Width) {
  return QString::number(Value, 'f', Decimals).rightJustified(Width, ' ');
}

QString PointToText(int32_t X, int32_t Y) { return QString("( %1, %2 )").arg(X).arg(Y); }

QString AreaText(const TWindowItem &Item) {
  return PointToText(Item.Left, Item.Top) + " , " +
         PointToText(Item.Left + Item.Width - 1, Item.Top + Item.Height - 1);
}
