// The histogram window: always on top of other windows, with key preview.
#include "histogram_form.h"

THistogram::THistogram(QWidget *owner) : Form(owner) {
  setObjectName("Histogram");
  setWindowTitle("Гистограмма распределения уровня сигнала");
  SetStayOnTop(true);
  SetKeyPreview(true);
}
