// The start notice window: a text and a moving bar, centred on the screen.
#include "start_notice_form.h"

#include <QLabel>
#include <QProgressBar>

namespace {
const char *const kCaption = "Буфер видеозаписи";
const char *const kText = "Выделение оперативной памяти для буфера видеозаписи…";
}  // namespace

TStartNotice::TStartNotice() {
  setObjectName("StartNotice");
  setWindowTitle(kCaption);
  setWindowFlags(Qt::SplashScreen);
  setAttribute(Qt::WA_QuitOnClose, false);  // not a window whose closing ends the program
  setFixedSize(360, 64);
  SetPosition(plat::FormPosition::ScreenCenter);
  Text = new QLabel(kText, this);
  Text->setObjectName("Text");
  Text->setGeometry(12, 10, 336, 20);
  Text->setAlignment(Qt::AlignCenter);
  Busy = new QProgressBar(this);
  Busy->setObjectName("Busy");
  Busy->setGeometry(12, 36, 336, 16);
  Busy->setRange(0, 0);  // no figure: only that the work goes on
  Busy->setTextVisible(false);
  show();
}
