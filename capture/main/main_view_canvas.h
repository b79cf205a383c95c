// The main window's drawing on its paint box canvas without a painter: the display bitmap
// put on the canvas unscaled or stretched to the nearest pixel, dotted window rectangles,
// and texts of the string table stamped on the picture. Once a layout's column table and
// a text's stamp are made, drawing allocates nothing.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vm_bitmap_record.h"

namespace plat {
class Bitmap;
}

namespace mainview {

// An 8-bit picture: Height rows of Width indexes into Palette, the top row at Top and each
// further row Step bytes on (negative for memory that holds the bottom row first).
struct TGrayPicture {
  const uint8_t *Top;
  ptrdiff_t Step;
  int32_t Width, Height;
  const VmPaletteEntry *Palette;  // 256 entries
};
// The picture of an 8-bit platform bitmap.
TGrayPicture GrayPicture(const plat::Bitmap &bitmap);

// Canvas pixel (x, y) of the dotted outline of `r` (right and bottom inclusive) is drawn
// when x + y is even: one pixel on, one off along every side.
void DrawDottedRect(QImage &canvas, const QRect &r, QRgb color);

class TViewCanvas {
 public:
  // Puts `picture` on the top-left width x height pixels of the RGB32 `canvas`: canvas
  // pixel (x, y) takes picture pixel ((2x + 1) * W / (2 width), (2y + 1) * H / (2 height)),
  // the pixel under its centre, which is the picture unscaled when the sizes are the same.
  // Clipped to the canvas.
  void DrawPicture(const TGrayPicture &picture, QImage &canvas, int32_t width, int32_t height);
  // Text `textId` of the string table in `font` and black, its cell's top-left corner at
  // `at`, blended over the canvas as a painter would draw it.
  void DrawText(QImage &canvas, QPoint at, int textId, const QFont &font);

 private:
  struct TStamp {
    int TextId;
    QFont Font;
    QImage Image;  // premultiplied ARGB32: the text on a transparent ground
  };
  const QImage &Stamp(int textId, const QFont &font);

  std::vector<int32_t> columns_;        // picture column of each canvas column
  int32_t columnsFrom_ = -1, columnsTo_ = -1;  // the widths columns_ was made for
  std::vector<TStamp> stamps_;  // one a text, in the font it was last drawn in
};

}  // namespace mainview
