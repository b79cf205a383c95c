// The test picture of the simulated device: an 8-bit gray picture of one whole frame of the
// fixed signal, black outside the active area, with four texts that scroll on every draw.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "zy_device_types.h"

constexpr int32_t PictureTexts = 4;
constexpr uint8_t PictureStartGray = 32;  // active area until the first draw
constexpr uint8_t PictureActiveGray = 16;  // active area behind the texts

// Rectangle with exclusive right and bottom.
struct TPictureRect {
  int32_t Left, Top, Right, Bottom;
};

class TZy310Picture {
 public:
  // A LenLine x LinesCount picture of Signal, black, its active area gray 32. The texts are
  // rendered once here; without a QGuiApplication there is no font, and no text is drawn.
  explicit TZy310Picture(const TTvSignal &Signal);
  TZy310Picture(const TZy310Picture &) = delete;
  TZy310Picture &operator=(const TZy310Picture &) = delete;

  // Redraws the active area: gray 16, then each text at its position, then moves the texts.
  void Draw();

  int32_t Width() const { return TestPicture.width(); }
  int32_t Height() const { return TestPicture.height(); }
  int32_t Pitch() const { return static_cast<int32_t>(TestPicture.bytesPerLine()); }
  // Width of text i in its own font (0 without fonts).
  int32_t TextWidth(int32_t Index) const { return Sprites[Index].TextWidth; }

  QImage TestPicture;       // Format_Grayscale8: a pixel's value is its gray level
  TPictureRect ClipRegion;  // the active area; nothing is drawn outside it
  uint8_t *PictureBits;     // row 0 is the top row, Pitch bytes a row
  int32_t TextX[PictureTexts] = {};

 private:
  // A text drawn opaque: its cell (advance x font height) is covered, ink that overhangs
  // the cell is blended. Gray is premultiplied by Alpha.
  struct TTextSprite {
    int32_t Width = 0, Height = 0;
    int32_t OriginX = 0, OriginY = 0;  // the text position inside the sprite
    int32_t TextWidth = 0;
    std::vector<uint8_t> Gray, Alpha;
  };
  void RenderTexts();
  void Composite(const TTextSprite &Sprite, int32_t X, int32_t Y);

  TTextSprite Sprites[PictureTexts];
};
