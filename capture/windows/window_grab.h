// Grabs of a window or of the screen into a platform bitmap (Ctrl+W, the clipboard copy).
#pragma once

#include <cstdint>

#include "plat_bitmap.h"

class QWidget;

// Copies the top-left Width x Height pixels of a window (of the primary screen when null)
// into the bitmap, in its own pixel format. A shown window is taken from the screen, frame
// and title bar included, where the platform can read the screen (X11); elsewhere the
// picture is its client area. The bitmap is sized Width x Height, but no larger than the
// picture. False when there is no screen to grab from.
bool CaptureWindow(QWidget *window, int32_t width, int32_t height, plat::Bitmap &bitmap);
// The whole primary screen, in device pixels.
bool CaptureScreen(plat::Bitmap &bitmap);
