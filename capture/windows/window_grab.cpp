// Grabs of a window or the screen into a platform bitmap.
#include "window_grab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// X11 lets a program read the screen, window frames included; offscreen and on Wayland a
// window can only be grabbed from its own client area.
bool ScreenReadable() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The shown window as the screen shows it, frame and title bar included, where the screen can
// be read; otherwise (or when the grab fails, as for a window reaching off the screen) its
// client area.
QImage WindowPicture(QWidget &window) {
  QScreen *screen = window.screen();
  if (ScreenReadable() && window.isVisible() && screen) {
    const QRect outer = window.frameGeometry().translated(-screen->geometry().topLeft());
    const QImage shot = screen->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height()).toImage();
    if (shot.size() == outer.size()) return shot;
  }
  return window.grab().toImage();
}

}  // namespace

bool CaptureWindow(QWidget *window, int32_t width, int32_t height, plat::Bitmap &bitmap) {
  QScreen *screen = QGuiApplication::primaryScreen();
  if (!window && !screen) return false;
  const QImage picture = window ? WindowPicture(*window) : screen->grabWindow(0).toImage();
  // The bitmap is no larger than the picture: no band of it is left unfilled.
  bitmap.SetHeight(std::min(height, picture.height()));
  bitmap.SetWidth(std::min(width, picture.width()));
  bitmap.CopyFromImage(picture, bitmap.Width(), bitmap.Height());
  return true;
}

bool CaptureScreen(plat::Bitmap &bitmap) {
  QScreen *screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  const QSize size = screen->geometry().size() * screen->devicePixelRatio();
  return CaptureWindow(nullptr, size.width(), size.height(), bitmap);
}
