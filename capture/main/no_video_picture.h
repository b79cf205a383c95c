// The picture "NOVIDEOCPU" that the main window shows while no device is open: 512 x 256
// gray levels with a warning and the likely reasons.
#pragma once

#include <QImage>

constexpr int kNoVideoWidth = 512, kNoVideoHeight = 256;

// The picture as 8-bit gray levels (Format_Grayscale8).
QImage NoVideoPicture();
