// Grabs of a window or the screen into a platform bitmap, in the bitmap's own format.
#include "window_grab.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "vm_bitmap.h"

namespace {

using plat::Bitmap;
using plat::PixelFormat;
using plat::RGBColor;

TEST(CaptureWindow, CopiesTheWindowIntoTheBitmapsOwnFormat) {
  QWidget w;
  w.setAutoFillBackground(true);
  QPalette pal = w.palette();
  pal.setColor(QPalette::Window, QColor(255, 0, 0));
  w.setPalette(pal);
  w.resize(40, 30);
  Bitmap rgb;
  // The window is 40 by 30 but the capture asks for 50 by 30, so the bitmap's width must follow
  // the window's picture rather than the request.
  ASSERT_TRUE(CaptureWindow(&w, 50, 30, rgb));
  EXPECT_EQ(rgb.Width(), 40) << "no wider than the window's picture, so no band is left unfilled";
  EXPECT_EQ(rgb.Height(), 30);
  // A default bitmap is expected to come out in 32-bit colour.
  EXPECT_EQ(rgb.Format(), PixelFormat::pf32bit);
  EXPECT_EQ(rgb.Pixel(5, 5), RGBColor(255, 0, 0));
  // (39, 29) is the last column and row, so the red fill must reach both far edges.
  EXPECT_EQ(rgb.Pixel(39, 29), RGBColor(255, 0, 0));
  std::unique_ptr<Bitmap> gray = CreateGrayBitmap();
  // The gray bitmap must keep its 8-bit format, with red mapped to a palette index rather than
  // stored as colour.
  ASSERT_TRUE(CaptureWindow(&w, 20, 10, *gray));
  EXPECT_EQ(gray->Format(), PixelFormat::pf8bit);
  EXPECT_EQ(gray->ScanLine(3)[3], 85) << "the gray index nearest to red";
}

TEST(CaptureScreen, HasThePrimaryScreensSize) {
  QScreen *screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  Bitmap b;
  ASSERT_TRUE(CaptureScreen(b));
  // Geometry is in device-independent pixels. For example, 1280x720 at a ratio of 2 is 2560x1440
  // device pixels.
  const QSize size = screen->geometry().size() * screen->devicePixelRatio();
  EXPECT_EQ(b.Width(), size.width());
  EXPECT_EQ(b.Height(), size.height());
}

}  // namespace
