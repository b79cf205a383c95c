// TStartNotice: the small window that shows a start under way while the main window's
// start-up makes the recording buffer's memory block resident, the long step of a start in
// memory mode, before any window of the program can be shown.
#pragma once

#include "vm_form.h"

class QLabel;
class QProgressBar;

class TStartNotice : public plat::Form {
  Q_OBJECT

 public:
  // Shown at once, in the middle of the screen, without a frame, as wide as its text needs in
  // the application's font; it goes with the object.
  TStartNotice();

  QLabel *Text;
  QProgressBar *Busy;  // moves while the events run, between the commit's slices
};
