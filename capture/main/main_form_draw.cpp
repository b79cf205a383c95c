// The frame message of the main window: the host's draw callback, the stored window items
// applied with the first frame, the feeds of the other windows, the frame drawn with the
// current zoom and pan, the status texts, the mouse selection and the strobe kept in step
// with the device; the frame-rate and redraw timers and the loading of the DSP bank.

#include "call_scope.h"
#include "device_setup_form.h"
#include "histogram_form.h"
#include "image_box.h"
#include "main_form.h"
#include "main_view.h"
#include "main_view_status.h"
#include "vm_controls.h"
#include "vm_strings.h"
#include "zy_proxy.h"

namespace {

// In inverse line order frame line y shows device line Top + Height - 1 - y, so a strobe
// over frame lines [t, t + h) covers device lines [Top + Height - h - t, Top + Height - t).

// The device's strobe window in frame coordinates, with the colour and visibility of `keep`.
TWindowItem ReadDeviceStrobe(zyproxy::TZy5nnDevice &d, const TWindowItem &keep) {
  TWindowItem item = keep;
  item.Width = d.WidthStb();
  item.Height = d.HeightStb();
  item.Left = d.LeftStb() - d.Left();
  item.Top = d.InverseOrderLines() ? d.Top() + d.Height() - d.TopStb() - d.HeightStb() : d.TopStb() - d.Top();
  return item;
}

// The histogram of the window's chosen area goes to the histogram window.
void FeedHistogram(TImageBox &frame, const TWinBox &items, THistogram &window) {
  const TWindowItem item = items.GetWindow(window.GetAreaIndex() & 3);
  frame.SetArea(item);
  window.SetArea(item);
  uint32_t *bins = nullptr;
  int32_t count = 0;
  uint32_t bits = 0;
  frame.GetHistogram(bins, count, bits);
  window.SetData(bins, static_cast<uint32_t>(count), static_cast<int32_t>(bits));
}

// Puts window item `item` (frame coordinates) on the device's strobe window.
void PushDeviceStrobe(zyproxy::TZy5nnDevice &d, const TWindowItem &item) {
  d.SetWidthStb(item.Width);
  d.SetHeightStb(item.Height);
  d.SetLeftStb(d.Left() + item.Left);
  d.SetTopStb(d.InverseOrderLines() ? d.Top() + d.Height() - d.HeightStb() - item.Top : d.Top() + item.Top);
}

}  // namespace

void TMain::DrawFrame(plat::Message &Msg) {
  if (!FrameBox) return;
  const int32_t status = static_cast<int32_t>(Msg.WParam);
  const int32_t source = static_cast<int32_t>(Msg.LParam);
  int32_t keep = 0;  // not read afterwards
  callscope::CallHost(DrawCallback, FrameBox->Buffer(), FrameBox->Width(), FrameBox->Height(),
                      static_cast<int32_t>(FrameBox->Bits()), status, int32_t{RecStatus}, &keep);
  if (!IsCurrent()) return;  // the host closed the library in its callback
  WinBox->SetFrameWidth(FrameBox->Width());
  WinBox->SetFrameHeight(FrameBox->Height());
  if (!WinBox->Restored()) {
    for (int i = 0; i < 3; ++i) WinBox->SetWindow(i + 1, MainConfig.WindowItems[i]);
    WinBox->SetRestored(true);
  }
  if (HistogramShown && Histogram) FeedHistogram(*FrameBox, *WinBox, *Histogram);
  if (DeviceProxy && ViewMode == ViewLive) {
    int32_t lo = 0, hi = 0;
    DeviceProxy->GetMinMax(&lo, &hi);
    if (DeviceSetup) DeviceSetup->SetMinMax(lo, hi);
    if (DspStep & 7) DspOperandStep();
  }
  if (!MainShown) return;

  PaintFrame(status, source);
  if (SelectState == 7) {
    WinBox->SetWindowPoints(SelectItem, SelectCorner1, SelectCorner2);
    if (DeviceSetup) DeviceSetup->WinChanged = SelectItem == 1;
    SelectState = 5;
  }
  SyncStrobe();
  DrawRect(1, MainConfig.ShowStrobe != 0);
  Paint->Invalidate();
}

// Steps of a shown frame: the picture with the current zoom and pan, the status texts and
// the rectangle of a selection under way.
void TMain::PaintFrame(int32_t status, int32_t source) {
  ResizeForm(FrameBox->Width(), FrameBox->Height());
  FrameBox->DrawTo(OfsLeft(0), OfsTop(0), *DisplayBitmap);
  ++FramesDrawn;
  QImage &canvas = Paint->Canvas();
  // At 100 % the bitmap goes on unscaled, otherwise stretched over the whole paint box.
  const mainview::TGrayPicture shown = mainview::GrayPicture(*DisplayBitmap);
  if (ZoomIndexX == 3 && ZoomIndexY == 3)
    ViewCanvas.DrawPicture(shown, canvas, shown.Width, shown.Height);
  else
    ViewCanvas.DrawPicture(shown, canvas, Paint->width(), Paint->height());

  int32_t s = 0;
  if (status == 0 && ViewMode == ViewLive && DeviceProxy && DeviceProxy->AccumMode()) s = 3;
  if (status == 1 || status == 2)
    ViewCanvas.DrawText(canvas, QPoint(4, 16), status == 1 ? SNoVideoSignal : STimeout, Paint->font());
  if (status != 0) s = status;
  VideoStatus(static_cast<uint32_t>(s + source * 256));

  const uint32_t amplitude = FrameBox->GetPixel(MouseFrameX, MouseFrameY);
  if (amplitude != ShownAmplitude) {
    ShownAmplitude = amplitude;
    StatusBar1->SetPanelText(2, mainview::AmplitudeText(amplitude));
  }
  if (SelectState == 6)
    mainview::DrawDottedRect(canvas, QRect(FrameToPaint(SelectCorner1), FrameToPaint(SelectCorner2)).normalized(),
                             qRgb(255, 0, 0));
}

// Keeps item 1, the strobe rectangle, in step with the device's strobe window.
void TMain::SyncStrobe() {
  if (!DeviceProxy || !DeviceSetup) return;
  zyproxy::TZy5nnDevice &d = *DeviceProxy;
  if (DeviceSetup->WinChanged) {
    DeviceSetup->WinChanged = false;
    if (DeviceSetup->StatArea == 0 && StrobeStatistics) {
      d.SetLeftStb(d.Left());
      d.SetTopStb(d.Top());
      d.SetWidthStb(d.Width());
      d.SetHeightStb(d.Height());
    }
    if (DeviceSetup->StatArea == 1 || DeviceSetup->StatArea == -1) {
      const TWindowItem item = WinBox->GetWindow(1);
      PushDeviceStrobe(d, item);
      TWindowItem back = ReadDeviceStrobe(d, item);
      back.Color = WinBox->GetWindowColor(1);
      WinBox->SetWindow(1, back);
    }
  } else if (DeviceSetup->StatArea == -1) {
    const TWindowItem item = ReadDeviceStrobe(d, WinBox->GetWindow(1));
    if (!WinBox->SameWindow(1, item)) WinBox->SetWindow(1, item);
  }
}

void TMain::VideoStatus(uint32_t Code) {
  if (static_cast<int32_t>(Code) == LastStatusCode) return;
  LastStatusCode = static_cast<int32_t>(Code);
  StatusBar1->SetPanelText(4, " " + mainview::VideoStatusText(Code));
}

void TMain::TimerTimer() {
  if (!MainShown) return;
  if (FramesDrawn != ShownFrameCount) {
    ShownFrameCount = FramesDrawn;
    StatusBar1->SetPanelText(3, mainview::FrameRateText(FramesDrawn));
  }
  FramesDrawn = 0;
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

void TMain::DspOperandStep() {
  if (++DspStep < 4 || !DeviceProxy) return;
  DeviceProxy->SetDspOperation(SavedDspOperation);
  DeviceProxy->WriteDspOperand(FrameBox->Buffer(), static_cast<int32_t>(FrameBox->Bits()),
                               FrameBox->Inverse() ? 1 : 0, 0);
  DspStep = 0;
}

void DspBankAction(int32_t Code) {
  if (!Main || !Main->DeviceProxy) return;
  zyproxy::TZy5nnDevice &d = *Main->DeviceProxy;
  switch (Code) {
    case 0:
      d.ClearDspOperand();
      break;
    case 1:
      if (d.CaptureMode() == 8) {
        // The picture as it is shown, cut or extended to the device's frame.
        plat::Bitmap copy;
        copy.Assign(*Main->DisplayBitmap);
        copy.SetSize(d.Width(), d.Height());
        d.WriteDspOperand(copy.Pixels(), 8, 1, 0);
      } else {
        Main->SavedDspOperation = d.DspOperation();
        d.SetDspOperation(0);  // the next frames come unprocessed
        Main->DspStep = 1;
      }
      break;
    case 4:
      d.ClearDspOperandStb();
      break;
    default:
      break;
  }
}
