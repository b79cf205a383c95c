// Paint box drawing through its canvas.
#include "paint_box.h"

#include <QPainter>

// The canvas is filled here because a new QImage holds undefined pixels, so an undrawn box shows
// the window's background colour.
TPaintBox::TPaintBox(const QString &name, int width, int height, QWidget *parent)
    : QWidget(parent), canvas_(width, height, QImage::Format_RGB32) {
  setObjectName(name);
  setFixedSize(width, height);
  canvas_.fill(palette().color(QPalette::Window));
}

void TPaintBox::Draw(const QImage &picture, int width, int height) {
  QPainter painter(&canvas_);
  painter.drawImage(QPoint(0, 0), picture, QRect(0, 0, width, height));
  // This only schedules a repaint, so several draws before the next paint are shown in one paint.
  update();
}

void TPaintBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.drawImage(0, 0, canvas_);
}
