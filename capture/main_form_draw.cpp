// The frame message of the main window: the host's draw callback, the stored window items
// applied with the first frame, and the frame put on the paint box while the window is
// shown; and the 40 ms redraw of a still frame or picture.
#include <QPainter>

#include "image_box.h"
#include "main_form.h"
#include "vm_controls.h"

void TMain::DrawFrame(plat::Message &Msg) {
  if (!FrameBox) return;
  const int32_t status = static_cast<int32_t>(Msg.WParam);
  if (DrawCallback) {
    int32_t keep = 0;  // not read afterwards
    DrawCallback(FrameBox->Buffer(), FrameBox->Width(), FrameBox->Height(),
                 static_cast<int32_t>(FrameBox->Bits()), status, RecStatus, &keep);
  }
  WinBox->SetFrameWidth(FrameBox->Width());
  WinBox->SetFrameHeight(FrameBox->Height());
  if (!WinBox->Restored()) {
    for (int i = 0; i < 3; ++i) WinBox->SetWindow(i + 1, MainConfig.WindowItems[i]);
    WinBox->SetRestored(true);
  }
  if (!MainShown) return;
  FrameBox->DrawTo(0, 0, *DisplayBitmap);
  ++FramesDrawn;
  QPainter(&Paint->Canvas()).drawImage(0, 0, DisplayBitmap->ToImage());
  Paint->Invalidate();
}

void TMain::PlayerTimerTimer() {
  if (!MainShown) return;
  if (ViewMode == ViewStill) {
    plat::Message m{WM_DRAWFRAME, 0, SourceStill, 0};
    DrawFrame(m);
  }
  if (ViewMode == ViewPicture) {
    plat::Message m{WM_DRAWFRAME, 0, SourcePicture, 0};
    DrawFrame(m);
  }
}
