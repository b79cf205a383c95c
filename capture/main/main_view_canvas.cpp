// Painter-free drawing on the paint box canvas: pictures, dotted outlines, text stamps.
#include "main_view_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>

#include "plat_bitmap.h"
#include "vm_strings.h"

namespace mainview {

TGrayPicture GrayPicture(const plat::Bitmap &bitmap) {
  const ptrdiff_t pitch = bitmap.RowPitch();
  const uint8_t *bottom = bitmap.Pixels();
  const uint8_t *top = bottom ? bottom + (bitmap.Height() - 1) * pitch : nullptr;
  // Pixels() is taken as the bottom row, so the top row lies Height - 1 pitches on and rows are
  // walked with -pitch. A bitmap without pixels gives a nil Top, which DrawPicture rejects.
  return {top, -pitch, bitmap.Width(), bitmap.Height(), bitmap.Palette()};
}

namespace {

// Canvas row y, or nothing outside the canvas.
QRgb *CanvasRow(QImage &canvas, int32_t y) {
  return y >= 0 && y < canvas.height() ? reinterpret_cast<QRgb *>(canvas.scanLine(y)) : nullptr;
}

void DottedPixel(QImage &canvas, int32_t x, int32_t y, QRgb color) {
  // The parity test drops every other pixel first. x is clipped here, and y by CanvasRow.
  if (((x + y) & 1) != 0 || x < 0 || x >= canvas.width()) return;
  if (QRgb *row = CanvasRow(canvas, y)) row[x] = color;
}

// The picture index under the centre of destination pixel i of n over `from` pixels.
int32_t CentreSource(int32_t i, int32_t n, int32_t from) {
  // 64-bit products keep large sizes from overflowing. Mapping 2 source pixels onto 4 gives
  // (1*2)/8 = 0, 3*2/8 = 0, 5*2/8 = 1 and 7*2/8 = 1, so each source pixel is doubled.
  return static_cast<int32_t>((2 * int64_t{i} + 1) * from / (2 * int64_t{n}));
}

}  // namespace

void DrawDottedRect(QImage &canvas, const QRect &r, QRgb color) {
  // Rows are written as QRgb, so any other format is left untouched.
  if (canvas.format() != QImage::Format_RGB32 || r.isEmpty()) return;
  // Sides are clipped to the canvas here, and a side lying wholly outside it is dropped pixel by
  // pixel in DottedPixel.
  const int32_t x0 = std::max(r.left(), 0), x1 = std::min(r.right(), canvas.width() - 1);
  for (int32_t x = x0; x <= x1; ++x) {
    DottedPixel(canvas, x, r.top(), color);
    DottedPixel(canvas, x, r.bottom(), color);
  }
  const int32_t y0 = std::max(r.top(), 0), y1 = std::min(r.bottom(), canvas.height() - 1);
  for (int32_t y = y0; y <= y1; ++y) {
    DottedPixel(canvas, r.left(), y, color);
    DottedPixel(canvas, r.right(), y, color);
  }
}

void TViewCanvas::DrawPicture(const TGrayPicture &picture, QImage &canvas, int32_t width, int32_t height) {
  if (!picture.Top || picture.Width <= 0 || picture.Height <= 0 || width <= 0 || height <= 0 ||
      canvas.format() != QImage::Format_RGB32)
    return;
  // The palette is turned into QRgb once per call, so that each pixel is one table lookup.
  std::array<QRgb, 256> colors;
  for (size_t i = 0; i < colors.size(); ++i)
    colors[i] = qRgb(picture.Palette[i].Red, picture.Palette[i].Green, picture.Palette[i].Blue);
  const bool unscaledX = width == picture.Width;
  // The column table is kept while the picture and target widths stay the same.
  if (!unscaledX && (columnsFrom_ != picture.Width || columnsTo_ != width)) {
    columns_.resize(size_t(width));  // made again only when the layout changes
    for (int32_t x = 0; x < width; ++x) columns_[size_t(x)] = CentreSource(x, width, picture.Width);
    columnsFrom_ = picture.Width;
    columnsTo_ = width;
  }
  const int32_t w = std::min(width, canvas.width()), h = std::min(height, canvas.height());
  for (int32_t y = 0; y < h; ++y) {
    // Rows are chosen by their centres as the columns are, and a negative Step makes the product
    // walk backwards through memory.
    const uint8_t *src = picture.Top + picture.Step * CentreSource(y, height, picture.Height);
    QRgb *dst = CanvasRow(canvas, y);
    if (unscaledX)
      for (int32_t x = 0; x < w; ++x) dst[x] = colors[src[x]];
    else
      for (int32_t x = 0; x < w; ++x) dst[x] = colors[src[columns_[size_t(x)]]];
  }
}

const QImage &TViewCanvas::Stamp(int textId, const QFont &font) {
  // The search is linear by text id, and each text keeps at most one stamp.
  auto it = std::find_if(stamps_.begin(), stamps_.end(), [&](const TStamp &s) { return s.TextId == textId; });
  if (it != stamps_.end() && it->Font == font) return it->Image;
  if (it == stamps_.end()) it = stamps_.insert(stamps_.end(), TStamp{textId, font, QImage()});
  // One stamp a text: a new font renders it again in place.
  const QString text = LoadStr(textId);
  const QFontMetrics metrics(font);
  // The image is at least 1 x 1, so an empty text still gives a usable image.
  QImage image(std::max(metrics.horizontalAdvance(text), 1), std::max(metrics.height(), 1),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setFont(font);
  p.setPen(Qt::black);
  // Drawing at the ascent puts the text cell's top-left corner at the image origin.
  p.drawText(0, metrics.ascent(), text);
  p.end();
  it->Font = font;
  it->Image = std::move(image);
  return it->Image;
}

void TViewCanvas::DrawText(QImage &canvas, QPoint at, int textId, const QFont &font) {
  if (canvas.format() != QImage::Format_RGB32) return;
  const QImage &stamp = Stamp(textId, font);
  // x1 is exclusive, and the horizontal clip is worked out once for every row.
  const int32_t x0 = std::max(at.x(), 0), x1 = std::min(at.x() + stamp.width(), canvas.width());
  for (int32_t y = 0; y < stamp.height(); ++y) {
    QRgb *dst = CanvasRow(canvas, at.y() + y);
    if (!dst) continue;
    const QRgb *src = reinterpret_cast<const QRgb *>(stamp.constScanLine(y));
    for (int32_t x = x0; x < x1; ++x) {
      const QRgb s = src[x - at.x()];
      // Coverage leaves keep / 255 of the canvas. A transparent pixel is skipped, and a full black
      // pixel gives black. Black at alpha 128 over canvas 200 gives (200*127 + 127) / 255 = 100.
      const uint32_t keep = 255 - uint32_t(qAlpha(s));
      if (keep == 255) continue;
      // Premultiplied: the stamp's colour plus what its coverage leaves of the canvas.
      dst[x] = qRgb(qRed(s) + (qRed(dst[x]) * keep + 127) / 255, qGreen(s) + (qGreen(dst[x]) * keep + 127) / 255,
                    qBlue(s) + (qBlue(dst[x]) * keep + 127) / 255);
    }
  }
}

}  // namespace mainview
