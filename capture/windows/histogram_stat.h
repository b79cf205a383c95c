// THistStat: the statistics of a histogram that the histogram window shows (extremes, mean,
// deviation, pixels counted, pixels in a chosen level range), and the texts it shows them in.
#pragma once

#include <QString>
#include <cstdint>

#include "window_item.h"

struct THistStat {
  int32_t Min = 0;           // lowest level present
  int32_t Max = 0;           // highest level present
  double Mean = 0;           // mean bin index (the level for one level per bin)
  double Deviation = 0;      // root of the range's squared distances over the whole total
  uint32_t Total = 0;        // pixels counted: the sum of all bins
  uint32_t RangeBins = 0;    // bins in the level range
  uint32_t RangeLow = 0;     // level range, inclusive: input, clamped to the levels
  uint32_t RangeHigh = 0;
  uint32_t RangeCount = 0;   // pixels in the level range
  double Percent = 0;        // RangeCount in per cent of Total
};

// Fills Stat from Count bins of 2^Bits levels (Levels / Count levels per bin), with the
// level range taken from Stat.RangeLow and Stat.RangeHigh. The caller guarantees
// 1 <= Bits <= 16 and 1 <= Count <= 2^Bits. A range past the last bin ends at it.
void CalcStatistics(const uint32_t *Bins, uint32_t Count, int32_t Bits, THistStat &Stat);

// Value in fixed point with `decimals` decimals, padded with leading blanks to `width`.
QString FixedText(double Value, int Decimals, int Width);
// "( x, y )".
QString PointToText(int32_t X, int32_t Y);
// The first and last pixel of the item: "( l, t ) , ( r, b )".
QString AreaText(const TWindowItem &Item);
