// The main window's view arithmetic: rounding, the zoom captions, the conversions between
// frame and paint-box coordinates, and the layout of the paint box and its scroll bars.
// Pure functions, so that the window code only applies their results.
#pragma once

#include <QString>
#include <cstdint>

#include "window_item.h"

namespace mainview {

// Zoom factors by zoom index 0 to 6.
inline constexpr double kZoomTable[7] = {0.125, 0.25, 0.5, 1, 2, 4, 8};
inline constexpr int kZoomMin = 0, kZoomMax = 6, kZoomUnit = 3;

// Nearest integer, halves to even.
int32_t RoundEven(double x);
// RoundEven(x) for x >= 0, else 0.
int32_t RoundNonNegative(double x);
// "12.5%", "25.0%", "50.0%", "100%" ... "800%".
QString ZoomCaption(double zoom);

// Frame column (line) of the scroll position: a multiple of 8 (even).
int32_t FrameOffsetX(int32_t position, double zoom);
int32_t FrameOffsetY(int32_t position, double zoom);

struct TPaintRect {
  int32_t Left, Top, Right, Bottom;  // right and bottom exclusive
};
// The paint-box rectangle of a window item; at zoom 1 it covers Width x Height pixels.
TPaintRect ItemToRect(const TWindowItem &item, double zoomX, double zoomY, int32_t paintOffsetX,
                      int32_t paintOffsetY);

struct TLayoutInput {
  int32_t WindowWidth, WindowHeight;          // outer size
  int32_t NonClientWidth, NonClientHeight;    // outer minus client size
  int32_t H0;                                 // tool bar top + height
  int32_t PaintLeft;
  int32_t ScrollBarXHeight, ScrollBarYWidth, StatusBarHeight;
  int32_t FrameWidth, FrameHeight;
  double ZoomX, ZoomY;
};
struct TLayout {
  int32_t GranuleX, GranuleY;
  int32_t PaintWidth, PaintHeight;
  bool NeedX, NeedY;        // the scroll bars shown
  int32_t MaxX, MaxY;       // their maximum positions (0 when hidden)
};
// The paint box grows in whole granules (8 frame columns, 2 frame lines); it is the
// zoomed frame's size when that fits, and scroll bars appear when it does not.
TLayout ComputeLayout(const TLayoutInput &in);

}  // namespace mainview
