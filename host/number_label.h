// NumberLabel: a static text of the host's window that shows one 32-bit number in decimal and
// takes and paints a new number without allocating, so that figures set for every live frame
// cost no heap memory when only their digits change.
#pragma once

#include <QImage>
#include <QLabel>
#include <QString>
#include <cstdint>

class NumberLabel : public QLabel {
  Q_OBJECT

 public:
  // Shows "0" at `bounds` of `parent`. The size stays fixed: a size that followed the text
  // would make every change ask the parent for a new layout. A label without an accessible
  // name reports each new text to assistive technology through a lookup that allocates, so
  // a figure that changes with every frame is given one: `caption`, what its row shows.
  NumberLabel(QWidget *parent, const QRect &bounds, const QString &caption = QString());

  void SetNumber(int32_t value);

 protected:
  // Puts the digits together from pictures of them made beforehand: laying out a text anew
  // for every paint allocates.
  void paintEvent(QPaintEvent *e) override;
  void changeEvent(QEvent *e) override;

 private:
  static constexpr int kGlyphCount = 11;  // "0" to "9" and "-"
  void MakeGlyphs();

  // The label shares one of the two texts; the other is rewritten in place for the next
  // number. Both hold room for the widest number, "-2147483648".
  QString texts_[2];
  int next_ = 0;
  static constexpr int kPhases = 4;  // glyph positions a pixel holds, as text drawing has them
  QImage glyphs_[kGlyphCount][kPhases];
  qreal advances_[kGlyphCount] = {};
  int advances64_[kGlyphCount] = {};  // in 64ths of a pixel
  qreal height_ = 0, ascent_ = 0;  // of a line of the font
  int baselineRow_ = 0;            // of the glyphs in their pictures
  int halfX_ = 0;                  // half the width of an "x": a framed label's indent
};
