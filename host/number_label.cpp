// NumberLabel: a decimal figure rewritten in place and painted from pictures of its digits.
#include "number_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QtMath>
#include <algorithm>
#include <charconv>

namespace {
constexpr qsizetype kWidestNumber = 11;  // "-2147483648"
constexpr char kGlyphChars[] = "0123456789-";

// The place of `c` among the glyphs, or -1.
int GlyphIndex(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  return c == u'-' ? 10 : -1;
}
}  // namespace

NumberLabel::NumberLabel(QWidget *parent, const QRect &bounds, const QString &caption)
    : QLabel(QStringLiteral("0"), parent) {
  setGeometry(bounds);
  setFixedSize(bounds.size());
  // Opaque, so that a new number repaints the label alone and not the window or group
  // box beneath it, whose captions would be laid out anew.
  setAutoFillBackground(true);
  if (!caption.isEmpty()) setAccessibleName(caption);
  for (QString &text : texts_) text.reserve(kWidestNumber);
  MakeGlyphs();
}

void NumberLabel::SetNumber(int32_t value) {
  char digits[kWidestNumber];
  const qsizetype n = std::to_chars(digits, digits + sizeof digits, value).ptr - digits;
  if (text() == QLatin1String(digits, n)) return;
  // The label holds the other text, so this one is not shared and keeps its room: nothing
  // is allocated unless someone else kept a copy of it.
  QString &next = texts_[next_];
  next.resize(n);
  QChar *out = next.data();
  for (qsizetype i = 0; i < n; ++i) out[i] = QLatin1Char(digits[i]);
  setText(next);
  next_ ^= 1;
}

// Each glyph as the label's font and text colour draw it (the colour of its state: enabled,
// active), at the screen's pixel ratio, at each of the quarter-pixel positions.
void NumberLabel::MakeGlyphs() {
  const QFontMetricsF metrics(font());
  const qreal ratio = devicePixelRatioF();
  height_ = metrics.height();
  ascent_ = metrics.ascent();
  // Each picture holds its glyph with the baseline on a whole row, a row below its top.
  baselineRow_ = qCeil(ascent_) + 1;
  const int rows = baselineRow_ + qCeil(metrics.descent()) + 1;
  halfX_ = QFontMetrics(font()).horizontalAdvance(u'x') / 2;
  for (int i = 0; i < kGlyphCount; ++i) {
    const QChar c = QLatin1Char(kGlyphChars[i]);
    advances_[i] = metrics.horizontalAdvance(c);
    advances64_[i] = qRound(advances_[i] * 64);
    for (int phase = 0; phase < kPhases; ++phase) {
      QImage glyph(qCeil((advances_[i] + 2) * ratio), qCeil(rows * ratio), QImage::Format_ARGB32_Premultiplied);
      glyph.setDevicePixelRatio(ratio);
      glyph.fill(Qt::transparent);
      QPainter p(&glyph);
      p.setFont(font());
      p.setPen(palette().color(foregroundRole()));
      p.drawText(QPointF(qreal(phase) / kPhases, baselineRow_), QString(c));
      glyphs_[i][phase] = glyph;
    }
  }
}

void NumberLabel::changeEvent(QEvent *e) {
  QLabel::changeEvent(e);
  switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
    case QEvent::StyleChange:
      MakeGlyphs();
      update();
      break;
    default:
      break;
  }
}

// Placed as a label places a text of one line: aligned in the contents, indented by half an
// "x" on the aligned side when there is a frame, and cut at the edges of that room.
void NumberLabel::paintEvent(QPaintEvent *e) {
  const QString shown = text();
  qreal width = 0;
  for (QChar c : shown) {
    const int i = GlyphIndex(c);
    if (i < 0) return QLabel::paintEvent(e);  // not a number: drawn as any label is
    width += advances_[i];
  }
  QPainter p(this);
  drawFrame(&p);
  QRect room = contentsRect();
  const int inset = indent() >= 0 ? indent() : frameWidth() > 0 ? halfX_ : 0;
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  if (align & Qt::AlignLeft) room.setLeft(room.left() + inset);
  if (align & Qt::AlignRight) room.setRight(room.right() - inset);
  qreal x = room.left();
  if (align & Qt::AlignRight) x = room.right() + 1 - width;
  if (align & Qt::AlignHCenter) x = room.left() + (room.width() - width) / 2;
  qreal top = room.top() + (room.height() - height_) / 2;
  if (align & Qt::AlignTop) top = room.top();
  if (align & Qt::AlignBottom) top = room.bottom() + 1 - height_;
  const int y = qRound(top + ascent_) - baselineRow_;
  const qreal ratio = devicePixelRatioF();
  // Positions in 64ths of a pixel, as text drawing keeps them; a glyph goes to the quarter
  // that its position plus one 64th falls in.
  int position = int(x * 64);
  for (QChar c : shown) {
    const int i = GlyphIndex(c);
    const int quarters = (position + 1) >> 4;
    const int left = quarters >> 2;
    const QImage &glyph = glyphs_[i][quarters & 3];
    position += advances64_[i];
    // The part of the picture inside the room, in the picture's pixels.
    const int from = std::max(room.left() - left, 0);
    const int to = std::min(room.right() + 1 - left, int(glyph.width() / ratio));
    if (from < to)
      p.drawImage(QPoint(left + from, y), glyph, QRect(qRound(from * ratio), 0, qRound((to - from) * ratio), glyph.height()));
  }
}
