// Drawing of the test picture. The four texts are rendered once into sprites with QPainter;
// each draw then only fills the active area and composites the sprites, so a draw neither
// allocates nor needs Qt's text machinery.
#include "zy310_picture.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace {

const char kMakerName[] = "Ксолар";
const char kMakerWeb[] = "www.ksolar.example";
const char kFontFamily[] = "Times New Roman";
const char kFontTwin[] = "Liberation Serif";  // its metric twin

// SizePt is turned into pixels by textFont; Gray is the level the glyphs are painted in.
struct TTextSpec {
  const char *Text;
  int32_t SizePt;
  bool Bold, Italic;
  uint8_t Gray;
  int32_t Y;       // top of the text cell
  int32_t StepPx;  // per draw; > 0 runs right and re-enters left, < 0 the reverse
};

// Indexes match Sprites and TextX; directions alternate between entries.
constexpr TTextSpec kTexts[PictureTexts] = {
    {kMakerName, 80, false, true, 96, 50, +3},
    {kMakerWeb, 70, true, false, 0, 180, -4},
    {kMakerName, 110, false, false, 128, 330, +8},
    {kMakerWeb, 72, true, true, 64, 470, -6},
};

QFont textFont(const TTextSpec &Spec) {
  // Runs once per process: the substitution is installed only when the family is absent, before
  // the first font is built.
  static const bool substituted = [] {
    if (!QFontDatabase::hasFamily(kFontFamily)) QFont::insertSubstitution(kFontFamily, kFontTwin);
    return true;
  }();
  (void)substituted;
  QFont font(kFontFamily);
  // Adding 36, half of 72, rounds to the nearest pixel: 80 pt gives 7716 / 72 = 107.
  font.setPixelSize((Spec.SizePt * 96 + 36) / 72);  // points on a 96 dpi screen
  font.setBold(Spec.Bold);
  font.setItalic(Spec.Italic);
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

}  // namespace

// ClipRegion is in frame rows, so FirstActiveLine is doubled; Right and Bottom are exclusive.
TZy310Picture::TZy310Picture(const TTvSignal &Signal)
    : TestPicture(Signal.LenLine, Signal.LinesCount, QImage::Format_Grayscale8),
      ClipRegion{Signal.ActiveOffset, 2 * Signal.FirstActiveLine,
                 Signal.ActiveOffset + Signal.ActiveLen,
                 2 * Signal.FirstActiveLine + Signal.ActiveLines},
      PictureBits(TestPicture.bits()) {
  // Blanking stays black; only the active area gets the starting gray.
  TestPicture.fill(0);
  for (int32_t y = ClipRegion.Top; y < ClipRegion.Bottom; ++y)
    std::memset(PictureBits + y * Pitch() + ClipRegion.Left, PictureStartGray,
                ClipRegion.Right - ClipRegion.Left);
  // Fonts need a GUI application; otherwise the sprites are left as constructed and Draw
  // composites those.
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) RenderTexts();
}

void TZy310Picture::RenderTexts() {
  for (int32_t i = 0; i < PictureTexts; ++i) {
    const TTextSpec &spec = kTexts[i];
    const QString text = QString::fromUtf8(spec.Text);
    const QFont font = textFont(spec);
    const QFontMetrics fm(font);
    const QRect cell(0, 0, fm.horizontalAdvance(text), fm.height());
    const QRect ink = fm.boundingRect(text).translated(0, fm.ascent()).adjusted(-2, -2, 2, 2);
    // The cell is advance by line height; the ink box, grown by 2 pixels, catches glyph overhang
    // such as italic slant, so the sprite is their union and may start left of or above the text
    // origin.
    const QRect box = cell.united(ink);
    QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.translate(-box.topLeft());
    // Inside the cell the sprite is opaque active gray; outside it only glyph pixels carry alpha.
    p.fillRect(cell, QColor(PictureActiveGray, PictureActiveGray, PictureActiveGray));
    p.setFont(font);
    p.setPen(QColor(spec.Gray, spec.Gray, spec.Gray));
    p.drawText(0, fm.ascent(), text);
    p.end();

    TTextSprite &s = Sprites[i];
    // OriginX and OriginY locate the text origin inside the sprite; Composite subtracts them to
    // place it.
    s = TTextSprite{box.width(), box.height(), -box.left(), -box.top(), cell.width(), {}, {}};
    s.Gray.resize(size_t(s.Width) * s.Height);
    s.Alpha.resize(s.Gray.size());
    for (int32_t y = 0; y < s.Height; ++y) {
      const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
      for (int32_t x = 0; x < s.Width; ++x) {
        // qGray of a premultiplied pixel keeps the gray premultiplied, which the source-over in
        // Composite expects.
        s.Gray[size_t(y) * s.Width + x] = static_cast<uint8_t>(qGray(row[x]));
        s.Alpha[size_t(y) * s.Width + x] = static_cast<uint8_t>(qAlpha(row[x]));
      }
    }
  }
}

// Source-over of a premultiplied sprite whose text position is (X, Y), clipped to the
// active area.
void TZy310Picture::Composite(const TTextSprite &Sprite, int32_t X, int32_t Y) {
  const int32_t left = X - Sprite.OriginX, top = Y - Sprite.OriginY;
  // x0..x1 and y0..y1 are the sprite's overlap with the active area; with no overlap the loops run
  // zero times.
  const int32_t x0 = std::max(left, ClipRegion.Left);
  const int32_t x1 = std::min(left + Sprite.Width, ClipRegion.Right);
  const int32_t y0 = std::max(top, ClipRegion.Top);
  const int32_t y1 = std::min(top + Sprite.Height, ClipRegion.Bottom);
  for (int32_t y = y0; y < y1; ++y) {
    const size_t row = size_t(y - top) * Sprite.Width;
    const uint8_t *gray = Sprite.Gray.data() + row;
    const uint8_t *alpha = Sprite.Alpha.data() + row;
    uint8_t *dst = PictureBits + y * Pitch();
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t a = alpha[x - left], g = gray[x - left];
      // Example: alpha 128, gray 50 over 200 gives 50 + (200 * 127 + 127) / 255 = 50 + 100 = 150;
      // alpha 0 leaves the pixel unchanged.
      dst[x] = a == 255 ? g : static_cast<uint8_t>(g + (dst[x] * (255 - a) + 127) / 255);
    }
  }
}

void TZy310Picture::Draw() {
  const int32_t w = Width();
  // Refilling the active area erases the texts of the previous draw.
  for (int32_t y = ClipRegion.Top; y < ClipRegion.Bottom; ++y)
    std::memset(PictureBits + y * Pitch() + ClipRegion.Left, PictureActiveGray,
                ClipRegion.Right - ClipRegion.Left);
  for (int32_t i = 0; i < PictureTexts; ++i) {
    Composite(Sprites[i], TextX[i], kTexts[i].Y);
    // The wrap test comes after drawing and replaces the step.
    int32_t &x = TextX[i];
    const int32_t textWidth = Sprites[i].TextWidth;
    // Example with w 944 and a 300-pixel text stepping +3: x 945 jumps to -300, so the text slides
    // back in from the left; negative steps mirror this at the right edge.
    if (kTexts[i].StepPx > 0)
      x = x > w ? -textWidth : x + kTexts[i].StepPx;
    else
      x = x < -textWidth ? w : x + kTexts[i].StepPx;
  }
}
