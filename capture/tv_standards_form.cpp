// The signal standards editor window, centred on the screen.
#include "tv_standards_form.h"

TEditSignal::TEditSignal(QWidget *owner) : Form(owner) {
  setObjectName("EditSignal");
  setWindowTitle("Выбор телевизионного сигнала");
  setFixedSize(392, 444);
  SetPosition(plat::FormPosition::ScreenCenter);
}
