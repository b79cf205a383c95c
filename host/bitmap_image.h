// The picture behind a bitmap handle of the capture library (TVmBitmap: bottom row first,
// rows padded, 8 bits with a palette or 24/32 bits of blue, green, red) as an upright QImage.
#pragma once

#include <QImage>

#include "vidmora_api.h"

// Fills `image` with the bitmap's picture, top line first. The image keeps its memory when
// size and format stay the same, so a picture per frame allocates nothing. False, with the
// image left as it was, for a null or malformed record.
bool BitmapToImage(const TVmBitmap *bitmap, QImage &image);
