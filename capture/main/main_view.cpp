/*
 * Supplies the pure arithmetic behind the main window's view: rounding halves to even and clamped
 * to the int32 range, zoom captions, scroll positions turned into frame offsets, item rectangles
 * in paint-box coordinates, and the paint-box and scroll-bar layout. ComputeLayout settles the
 * width first, then the height, and checks the width again once a vertical bar takes room.
 */
#include "main_view.h"

#include <algorithm>
#include <cmath>

namespace mainview {

int32_t RoundEven(double x) {
  // nearbyint follows the current rounding mode, which the library never changes.
  const double r = std::nearbyint(x);
  if (!(r > -2147483648.0)) return INT32_MIN;  // NaN and values below the range
  if (r > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(r);
}

int32_t RoundNonNegative(double x) { return x >= 0 ? RoundEven(x) : 0; }

QString ZoomCaption(double zoom) {
  return zoom < 0.99 ? QString::asprintf("%4.1f%%", zoom * 100) : QString::asprintf("%d%%", RoundEven(zoom * 100));
}

int32_t FrameOffsetX(int32_t position, double zoom) {
  // Clearing the low three bits snaps the column down to a multiple of 8: position 100 at zoom 2
  // gives 50, then 48.
  return static_cast<int32_t>(std::trunc(position / zoom)) & ~7;
}

int32_t FrameOffsetY(int32_t position, double zoom) {
  // Clearing the low bit keeps the line even: 51 becomes 50.
  return static_cast<int32_t>(std::trunc(position / zoom)) & ~1;
}

TPaintRect ItemToRect(const TWindowItem &item, double zoomX, double zoomY, int32_t paintOffsetX,
                      int32_t paintOffsetY) {
  TPaintRect r;
  r.Left = RoundEven(item.Left * zoomX) - paintOffsetX;
  r.Top = RoundEven(item.Top * zoomY) - paintOffsetY;
  // The extra zoom - 1 widens the last frame pixel to its whole zoomed cell. For width 10 at zoom
  // 2 from Left 0, this is 0 + 1 + 18 + 1 = 20, so 20 pixels. At zoom 0.5 it is 1 + RoundEven(4.5)
  // = 5.
  r.Right = r.Left + 1 + RoundEven((item.Width - 1) * zoomX) + RoundNonNegative(zoomX - 1);
  r.Bottom = r.Top + 1 + RoundEven((item.Height - 1) * zoomY) + RoundNonNegative(zoomY - 1);
  return r;
}

namespace {
// Whole granules in `room`; never below 0 in a window too small for any.
int32_t Granules(int32_t room, int32_t granule) { return granule * std::max(room / granule, 0); }
}  // namespace

TLayout ComputeLayout(const TLayoutInput &in) {
  TLayout l{};
  // At least 1, so zoom 0.125 still gives a granule of RoundEven(1) = 1 pixel, while zoom 8 gives
  // 64.
  l.GranuleX = std::max(RoundEven(8 * in.ZoomX), 1);
  l.GranuleY = std::max(RoundEven(2 * in.ZoomY), 1);
  const int32_t fw = RoundEven(in.FrameWidth * in.ZoomX);
  const int32_t fh = RoundEven(in.FrameHeight * in.ZoomY);
  const auto heightFor = [&](bool withBarX) {
    const int32_t bars = withBarX ? 15 + in.ScrollBarXHeight : 10;
    return Granules(in.WindowHeight - in.H0 - bars - in.StatusBarHeight - in.NonClientHeight, l.GranuleY);
  };
  int32_t pw = Granules(in.WindowWidth - in.NonClientWidth - 8, l.GranuleX);
  l.NeedX = fw > pw;
  int32_t ph = heightFor(l.NeedX);
  l.NeedY = fh > ph;
  // A vertical bar narrows the paint box, which can make a horizontal bar needed only now. The
  // height is then worked out again with that bar's room.
  if (l.NeedY) {
    pw = Granules(in.WindowWidth - in.PaintLeft - 8 - in.ScrollBarYWidth - in.NonClientWidth, l.GranuleX);
    l.NeedX = fw > pw;
    if (l.NeedX) ph = heightFor(true);
  }
  l.PaintWidth = l.NeedX ? pw : fw;
  // The scroll range is the zoomed frame's excess in paint pixels: a frame 1024 wide in an
  // 800-wide box gives 224.
  l.MaxX = l.NeedX ? fw - pw : 0;
  l.PaintHeight = l.NeedY ? ph : fh;
  l.MaxY = l.NeedY ? fh - ph : 0;
  return l;
}

}  // namespace mainview
