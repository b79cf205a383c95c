// THistogram: the histogram window of the signal levels of the displayed frame.
#pragma once

#include <cstdint>

#include "vm_form.h"

class THistogram : public plat::Form {
  Q_OBJECT

 public:
  explicit THistogram(QWidget *owner);
  // The window item the histogram is computed over: 0 full frame, 1 strobe,
  // 2 window #1, 3 window #2.
  uint8_t GetAreaIndex() const { return AreaIndex; }

  uint8_t AreaIndex = 0;
};
