// Draws the "NOVIDEOCPU" picture: a light background shading from white to gray, a thin
// dark border, a bold heading and two lists of possible reasons.
#include "no_video_picture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int kMarginX = 24;
constexpr int kBulletIndent = 18;
constexpr int kLineStep = 18;

const char *const kReasonsNoChoice[] = {"Вы не выбрали видеопроцессор из списка.",
                                        "Список видеопроцессоров пуст."};
const char *const kReasonsNoDevice[] = {"Видеопроцессор не установлен.",
                                        "Не установлены драйверы видеопроцессора.",
                                        "Видеопроцессор занят другим приложением.",
                                        "Программа не находит динамическую библиотеку."};

// "Возможные причины:" with its bullet points from line `y`; returns the next free line.
template <size_t N>
int DrawReasons(QPainter &p, int y, const char *const (&reasons)[N]) {
  p.drawText(kMarginX, y, QString::fromUtf8("Возможные причины:"));
  for (const char *r : reasons) {
    y += kLineStep;
    p.drawText(kMarginX + kBulletIndent, y, QString::fromUtf8("\u2022  ") + QString::fromUtf8(r));
  }
  return y + kLineStep + 8;
}

}  // namespace

QImage NoVideoPicture() {
  QImage image(kNoVideoWidth, kNoVideoHeight, QImage::Format_Grayscale8);
  QPainter p(&image);
  QLinearGradient shade(0, 0, 0, kNoVideoHeight);
  shade.setColorAt(0, QColor(255, 255, 255));
  shade.setColorAt(1, QColor(176, 176, 176));
  p.fillRect(image.rect(), shade);
  p.setPen(QColor(64, 64, 64));
  p.drawRect(0, 0, kNoVideoWidth - 1, kNoVideoHeight - 1);

  QFont font("Arial");
  font.setPixelSize(16);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(0, 0, 0));
  p.drawText(QRect(0, 12, kNoVideoWidth, 24), Qt::AlignCenter,
             QString::fromUtf8("Внимание ! Видеопроцессор не выбран !"));

  font.setPixelSize(13);
  font.setBold(false);
  p.setFont(font);
  p.setPen(QColor(32, 32, 32));
  int y = DrawReasons(p, 64, kReasonsNoChoice);
  DrawReasons(p, y, kReasonsNoDevice);
  return image;
}
