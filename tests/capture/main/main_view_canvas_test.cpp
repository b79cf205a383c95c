// Drawing on the paint box canvas: the picture unscaled and stretched to the nearest pixel
// in both directions, bottom-up pictures, clipping to the canvas, dotted rectangles at and
// beyond the canvas edges, and stamped texts against the same text drawn by a painter.
#include <gtest/gtest.h>

#include <QPainter>
#include <cstdlib>
#include <random>

#include "main_view_canvas.h"
#include "vm_strings.h"

namespace {

using namespace mainview;

// A random w x h picture with a palette that tells the indexes apart in every channel.
struct Picture {
  std::vector<uint8_t> pixels;
  VmPaletteEntry palette[256];
  int32_t w, h;
  Picture(int32_t w, int32_t h) : pixels(size_t(w) * size_t(h)), w(w), h(h) {
    std::mt19937 random(uint32_t(w * 7919 + h));
    for (uint8_t &p : pixels) p = uint8_t(random());
    for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x5A), 0};
  }
  QRgb color(int32_t x, int32_t y) const {
    const VmPaletteEntry &e = palette[pixels[size_t(y) * size_t(w) + size_t(x)]];
    return qRgb(e.Red, e.Green, e.Blue);
  }
  TGrayPicture topDown() const { return {pixels.data(), w, w, h, palette}; }
};

QImage Canvas(int w, int h) {
  QImage c(w, h, QImage::Format_RGB32);
  c.fill(qRgb(1, 2, 3));
  return c;
}

TEST(ViewCanvas, PicturesAreStretchedToThePixelUnderEachCentre) {
  const struct {
    int32_t pw, ph, dw, dh;
  } rows[] = {{48, 20, 48, 20},    // unscaled
              {8, 6, 64, 48},      // 800 %: 8 x 8 blocks
              {768, 24, 96, 3},    // 12.5 %
              {40, 10, 100, 30},   // uneven factors
              {33, 7, 33, 21}};    // one direction only
  for (const auto &r : rows) {
    const Picture p(r.pw, r.ph);
    QImage canvas = Canvas(r.dw + 5, r.dh + 4);
    TViewCanvas view;
    view.DrawPicture(p.topDown(), canvas, r.dw, r.dh);
    int wrong = 0, touched = 0;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) {
        const bool inside = x < r.dw && y < r.dh;
        const QRgb want = inside ? p.color(int(int64_t(2 * x + 1) * r.pw / (2 * r.dw)), int(int64_t(2 * y + 1) * r.ph / (2 * r.dh)))
                                 : qRgb(1, 2, 3);
        wrong += canvas.pixel(x, y) != want;
        touched += canvas.pixel(x, y) != qRgb(1, 2, 3) && !inside;
      }
    EXPECT_EQ(wrong, 0) << r.pw << "x" << r.ph << " to " << r.dw << "x" << r.dh;
    EXPECT_EQ(touched, 0);
  }
  // At 800 % one picture pixel covers exactly an 8 x 8 block.
  const Picture p(8, 6);
  QImage canvas = Canvas(64, 48);
  TViewCanvas().DrawPicture(p.topDown(), canvas, 64, 48);
  EXPECT_EQ(canvas.pixel(7, 7), p.color(0, 0));
  EXPECT_EQ(canvas.pixel(8, 15), p.color(1, 1));
  EXPECT_EQ(canvas.pixel(63, 47), p.color(7, 5));
}

TEST(ViewCanvas, BottomUpPicturesAndCanvasesSmallerThanTheTarget) {
  const Picture p(16, 10);
  // The same rows stored bottom row first.
  std::vector<uint8_t> flipped(p.pixels.size());
  for (int32_t y = 0; y < p.h; ++y)
    std::copy_n(p.pixels.begin() + y * p.w, p.w, flipped.begin() + (p.h - 1 - y) * p.w);
  const TGrayPicture bottomUp{flipped.data() + (p.h - 1) * p.w, -p.w, p.w, p.h, p.palette};
  QImage small = Canvas(20, 12);  // the target is 32 x 20: cut at the canvas
  TViewCanvas view;
  view.DrawPicture(bottomUp, small, 32, 20);
  int wrong = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) wrong += small.pixel(x, y) != p.color(x / 2, y / 2);
  EXPECT_EQ(wrong, 0);
  // Nothing to draw: the canvas is left as it is.
  QImage c = Canvas(8, 8);
  view.DrawPicture({nullptr, 0, 0, 0, p.palette}, c, 8, 8);
  view.DrawPicture(p.topDown(), c, 0, 8);
  EXPECT_EQ(c, Canvas(8, 8));
}

TEST(ViewCanvas, DottedRectanglesDrawEveryOtherPixelOfTheOutlineOnly) {
  QImage c = Canvas(40, 30);
  const QRgb green = qRgb(0, 255, 0);
  DrawDottedRect(c, QRect(QPoint(4, 6), QPoint(23, 15)), green);
  int on = 0, stray = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool outline = (x == 4 || x == 23) && y >= 6 && y <= 15 ? true : (y == 6 || y == 15) && x >= 4 && x <= 23;
      const bool lit = c.pixel(x, y) == green;
      if (lit && (!outline || (x + y) % 2 != 0)) ++stray;
      on += lit;
    }
  EXPECT_EQ(stray, 0);
  EXPECT_EQ(on, (20 + 20 + 8 + 8) / 2) << "half of the outline's 56 pixels";
  // Sides beyond the canvas are cut, not wrapped into other rows.
  QImage edge = Canvas(10, 10);
  DrawDottedRect(edge, QRect(QPoint(-5, -3), QPoint(14, 5)), green);
  int lit = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) lit += edge.pixel(x, y) == green;
  EXPECT_EQ(lit, 5) << "only the bottom side lies on the canvas";
  const QImage before = edge.copy();
  DrawDottedRect(edge, QRect(QPoint(-50, -50), QPoint(-20, -20)), green);
  DrawDottedRect(edge, QRect(QPoint(100, 100), QPoint(200, 200)), green);
  EXPECT_EQ(edge, before) << "wholly outside: nothing";
}

// Pixels of two pictures of one size that differ by more than `tolerance` in a channel.
int FarPixels(const QImage &a, const QImage &b, int tolerance) {
  int far = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      far += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
             std::abs(qBlue(p) - qBlue(q)) > tolerance;
    }
  return far;
}

// The stamp of a text matches the text drawn by a painter at the same place, to within
// the rounding of one blend, also where it reaches past the canvas.
TEST(ViewCanvas, TextsLookAsAPainterDrawsThem) {
  TViewCanvas view;
  const struct {
    int w, h, text;
    QPoint at;
    int points;
  } rows[] = {{240, 48, SNoVideoSignal, {4, 16}, 10},
              {30, 10, STimeout, {-10, -5}, 10},
              {40, 20, STimeout, {25, 8}, 10},
              {300, 60, SNoVideoSignal, {4, 16}, 16}};  // another font: rendered again
  for (const auto &r : rows) {
    QFont font;
    font.setPointSize(r.points);
    QImage ground = Canvas(r.w, r.h);
    ground.fill(qRgb(200, 120, 40));
    QImage want = ground.copy();
    {
      QPainter p(&want);
      p.setFont(font);
      p.drawText(r.at.x(), r.at.y() + QFontMetrics(font).ascent(), LoadStr(r.text));
    }
    QImage got = ground.copy();
    view.DrawText(got, r.at, r.text, font);
    EXPECT_EQ(FarPixels(got, want, 2), 0) << r.w;
    EXPECT_GT(FarPixels(got, ground, 0), 5) << r.w << ": the text is there";
  }
}

}  // namespace
