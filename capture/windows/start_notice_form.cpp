// The start notice window: a text and a moving bar, centred on the screen, as wide as its text
// needs in the font it is drawn with.
#include "start_notice_form.h"

#include <QLabel>
#include <QProgressBar>

namespace {
const char *const kCaption = "Буфер видеозаписи";
const char *const kText = "Выделение оперативной памяти для буфера видеозаписи…";
constexpr int kMargin = 12;
constexpr int kGap = 6;  // between the text and the bar
constexpr int kBarHeight = 16;
const QSize kLeastText(336, 20);  // the designed size, kept where the font needs less
}  // namespace

TStartNotice::TStartNotice() {
  setObjectName("StartNotice");
  setWindowTitle(kCaption);
  setWindowFlags(Qt::SplashScreen);
  setAttribute(Qt::WA_QuitOnClose, false);  // not a window whose closing ends the program
  SetPosition(plat::FormPosition::ScreenCenter);
  Text = new QLabel(kText, this);
  Text->setObjectName("Text");
  Text->setAlignment(Qt::AlignCenter);
  // Desktop fonts differ by a tenth and more in width (DejaVu Sans against Liberation Sans):
  // the text's own size in the label's font, so that no font cuts it.
  const QSize text = Text->sizeHint().expandedTo(kLeastText);
  Text->setGeometry(kMargin, kMargin - 2, text.width(), text.height());
  Busy = new QProgressBar(this);
  Busy->setObjectName("Busy");
  Busy->setGeometry(kMargin, Text->geometry().bottom() + 1 + kGap, text.width(), kBarHeight);
  Busy->setRange(0, 0);  // no figure: only that the work goes on
  Busy->setTextVisible(false);
  setFixedSize(text.width() + 2 * kMargin, Busy->geometry().bottom() + 1 + kMargin);
  show();
}
