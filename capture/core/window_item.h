// TWindowItem: a rectangle over a frame with its colour and visibility, as kept by the main
// window's window items, the histogram area and the stored settings.
#pragma once

#include <cstddef>
#include <cstdint>

struct TWindowItem {
  int32_t Width;    // pixels
  int32_t Height;   // rows
  int32_t Left;     // first column, from 0
  int32_t Top;      // first row, from 0, counted from the top of the picture
  int32_t Color;    // RGB colour of the drawn rectangle
  int32_t Visible;  // non-zero: drawn on every frame
};
static_assert(sizeof(TWindowItem) == 24);
static_assert(offsetof(TWindowItem, Color) == 16 && offsetof(TWindowItem, Visible) == 20);
