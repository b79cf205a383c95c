// A paint box: a fixed-size area whose canvas keeps what is drawn on it until drawn over,
// and is put on the screen whenever the box repaints.
#pragma once

#include <QImage>
#include <QWidget>

class TPaintBox : public QWidget {
  Q_OBJECT

 public:
  TPaintBox(const QString &name, int width, int height, QWidget *parent = nullptr);
  // The canvas, of the box's size, at first in the window's background colour.
  const QImage &Canvas() const { return canvas_; }
  // Draws the top-left `width` x `height` pixels of `picture` at (0, 0), clipped to the box.
  void Draw(const QImage &picture, int width, int height);

 protected:
  void paintEvent(QPaintEvent *e) override;

 private:
  QImage canvas_;
};
