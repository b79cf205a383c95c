// The capture, strobe and output window controls of the device settings window: each
// track bar, edit and up-down calls one device setter, reads the value back and shows what
// the device kept; the default and centre buttons and the window check boxes.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "device_setup_form.h"
#include "setup_controls.h"
#include "up_down.h"
#include "zy_proxy.h"

namespace {

using D = zyproxy::TZy5nnDevice;
using SetFn = void(VM_CALL *)(int32_t);
using GetFn = int32_t(VM_CALL *)();

// One window quantity: setter, value, lowest and highest.
struct Quantity {
  SetFn D::*set;
  GetFn D::*get, D::*min, D::*max;
};
#define WIN_QUANTITY(Q, W) {&D::Set##Q##W, &D::Q##W, &D::Q##Min##W, &D::Q##Max##W}

struct WindowOps {
  Quantity left, top, width, height, lenLine;  // lenLine.set is null for the strobe
  void(VM_CALL *D::*toCentre)();
  float(VM_CALL *D::*freqPixel)();  // null for the strobe
};
const WindowOps kOps[3] = {
    {WIN_QUANTITY(Left, ), WIN_QUANTITY(Top, ), WIN_QUANTITY(Width, ), WIN_QUANTITY(Height, ),
     WIN_QUANTITY(LenLine, ), &D::WinToCentre, &D::FreqPixel},
    {WIN_QUANTITY(Left, Stb), WIN_QUANTITY(Top, Stb), WIN_QUANTITY(Width, Stb), WIN_QUANTITY(Height, Stb),
     {}, &D::WinStbToCentre, nullptr},
    {WIN_QUANTITY(Left, Out), WIN_QUANTITY(Top, Out), WIN_QUANTITY(Width, Out), WIN_QUANTITY(Height, Out),
     WIN_QUANTITY(LenLine, Out), &D::WinOutToCentre, &D::FreqPixelOut},
};
#undef WIN_QUANTITY

int32_t Get(D &d, GetFn D::*fn) { return (d.*fn)(); }

// A track bar gets the quantity's range, then its value.
void ShowOnBar(D &d, QSlider &bar, const Quantity &q) {
  setupctl::SetRange(bar, Get(d, q.min), Get(d, q.max));
  bar.setValue(Get(d, q.get));
}

void ShowNumber(QLineEdit &edit, int32_t v) { edit.setText(QString::number(v)); }

// The pixel clock in MHz with two decimals, right-aligned in five characters.
QString FreqText(float hz) { return QString::asprintf("%5.2f", hz / 1000000.0); }

}  // namespace

void TDeviceSetup::ReInitWidth() { ReInitWidthOf(WinCapture); }
void TDeviceSetup::ReInitHeight() { ReInitHeightOf(WinCapture); }
void TDeviceSetup::ReInitWidthStb() { ReInitWidthOf(WinStrobe); }
void TDeviceSetup::ReInitHeightStb() { ReInitHeightOf(WinStrobe); }
void TDeviceSetup::ReInitWidthOut() { ReInitWidthOf(WinOutput); }
void TDeviceSetup::ReInitHeightOut() { ReInitHeightOf(WinOutput); }

// While a refresh runs its own track bars do not reach the device.
void TDeviceSetup::ReInitWidthOf(TWin w) {
  TWinControls &c = Win[w];
  const WindowOps &ops = kOps[w];
  D &d = Dev();
  c.WidthControlsReady = false;
  ShowOnBar(d, *c.TrBarLeft, ops.left);
  ShowNumber(*c.EditLeft, Get(d, ops.left.get));
  if (c.TrBarLenLine) {
    ShowOnBar(d, *c.TrBarLenLine, ops.lenLine);
    ShowNumber(*c.EditLenLine, Get(d, ops.lenLine.get));
  }
  c.UpDownWidth->SetRange(Get(d, ops.width.min), Get(d, ops.width.max));
  c.UpDownWidth->SetIncrement(16);
  c.UpDownWidth->SetPosition(Get(d, ops.width.get));
  ShowNumber(*c.EditWidth, Get(d, ops.width.get));
  if (c.StFreq) c.StFreq->setText(FreqText((d.*ops.freqPixel)()));
  c.WidthControlsReady = true;
}

void TDeviceSetup::ReInitHeightOf(TWin w) {
  TWinControls &c = Win[w];
  const WindowOps &ops = kOps[w];
  D &d = Dev();
  c.HeightControlsReady = false;
  ShowOnBar(d, *c.TrBarTop, ops.top);
  ShowNumber(*c.EditTop, Get(d, ops.top.get));
  ShowNumber(*c.EditHeight, Get(d, ops.height.get));
  c.UpDownHeight->SetRange(Get(d, ops.height.min), Get(d, ops.height.max));
  c.UpDownHeight->SetIncrement(2);
  c.UpDownHeight->SetPosition(Get(d, ops.height.get));
  c.HeightControlsReady = true;
}

void TDeviceSetup::TrBarLeftChange(TWin w) {
  if (!Win[w].WidthControlsReady || !HasDevice()) return;
  (Dev().*kOps[w].left.set)(Win[w].TrBarLeft->value());
  ShowNumber(*Win[w].EditLeft, Get(Dev(), kOps[w].left.get));
  if (w == WinCapture) WinChanged = true;
}

void TDeviceSetup::TrBarTopChange(TWin w) {
  if (!Win[w].HeightControlsReady || !HasDevice()) return;
  (Dev().*kOps[w].top.set)(Win[w].TrBarTop->value());
  ShowNumber(*Win[w].EditTop, Get(Dev(), kOps[w].top.get));
  if (w == WinCapture) WinChanged = true;
}

// The line length changes the window's limits, so the whole width group is read again.
void TDeviceSetup::TrBarLenLineChange(TWin w) {
  if (!Win[w].WidthControlsReady || !kOps[w].lenLine.set || !HasDevice()) return;
  (Dev().*kOps[w].lenLine.set)(Win[w].TrBarLenLine->value());
  ReInitWidthOf(w);
}

// Left and Top are taken only inside the device's range; other values are dropped.
void TDeviceSetup::EditPositionExit(TWin w, bool top) {
  if (!HasDevice()) return;
  TWinControls &c = Win[w];
  const Quantity &q = top ? kOps[w].top : kOps[w].left;
  D &d = Dev();
  if (auto v = setupctl::ReadInt(top ? *c.EditTop : *c.EditLeft))
    if (*v >= Get(d, q.min) && *v <= Get(d, q.max)) (d.*q.set)(*v);
  top ? ShowTop(w) : ShowLeft(w);
  if (w == WinCapture) WinChanged = true;
}

void TDeviceSetup::ShowLeft(TWin w) {
  ShowNumber(*Win[w].EditLeft, Get(Dev(), kOps[w].left.get));
  Win[w].TrBarLeft->setValue(Get(Dev(), kOps[w].left.get));
}

void TDeviceSetup::ShowTop(TWin w) {
  ShowNumber(*Win[w].EditTop, Get(Dev(), kOps[w].top.get));
  Win[w].TrBarTop->setValue(Get(Dev(), kOps[w].top.get));
}

void TDeviceSetup::EditLeftExit(TWin w) { EditPositionExit(w, false); }
void TDeviceSetup::EditTopExit(TWin w) { EditPositionExit(w, true); }

// Width and Height go to the device as typed; it clamps them.
void TDeviceSetup::EditWidthExit(TWin w) {
  if (!HasDevice()) return;
  TWinControls &c = Win[w];
  const WindowOps &ops = kOps[w];
  D &d = Dev();
  if (auto v = setupctl::ReadInt(*c.EditWidth)) (d.*ops.width.set)(*v);
  ShowNumber(*c.EditWidth, Get(d, ops.width.get));
  c.UpDownWidth->SetPosition(Get(d, ops.width.get));
  setupctl::SetRange(*c.TrBarLeft, c.TrBarLeft->minimum(), Get(d, ops.left.max));
  ShowLeft(w);
  if (w == WinCapture) WinChanged = true;
}

void TDeviceSetup::EditHeightExit(TWin w) {
  if (!HasDevice()) return;
  TWinControls &c = Win[w];
  const WindowOps &ops = kOps[w];
  if (auto v = setupctl::ReadInt(*c.EditHeight)) (Dev().*ops.height.set)(*v);
  ShowNumber(*c.EditHeight, Get(Dev(), ops.height.get));
  c.UpDownHeight->SetPosition(Get(Dev(), ops.height.get));
  if (w == WinCapture) WinChanged = true;
}

void TDeviceSetup::EditLenLineExit(TWin w) {
  if (!kOps[w].lenLine.set || !HasDevice()) return;
  if (auto v = setupctl::ReadInt(*Win[w].EditLenLine)) (Dev().*kOps[w].lenLine.set)(*v);
  ReInitWidthOf(w);
}

// A step outside the device's range is refused before the up-down moves.
bool TDeviceSetup::UpDownWidthChangingEx(TWin w, int16_t NewValue) {
  if (!HasDevice()) return false;
  const WindowOps &ops = kOps[w];
  D &d = Dev();
  if (NewValue < Get(d, ops.width.min) || NewValue > Get(d, ops.width.max)) return false;
  (d.*ops.width.set)(NewValue);
  setupctl::SetRange(*Win[w].TrBarLeft, Win[w].TrBarLeft->minimum(), Get(d, ops.left.max));
  ShowLeft(w);
  if (w == WinCapture) WinChanged = true;
  return true;
}

bool TDeviceSetup::UpDownHeightChangingEx(TWin w, int16_t NewValue) {
  if (!HasDevice()) return false;
  const WindowOps &ops = kOps[w];
  D &d = Dev();
  if (NewValue < Get(d, ops.height.min) || NewValue > Get(d, ops.height.max)) return false;
  (d.*ops.height.set)(NewValue);
  setupctl::SetRange(*Win[w].TrBarTop, Win[w].TrBarTop->minimum(), Get(d, ops.top.max));
  Win[w].TrBarTop->setValue(Get(d, ops.top.get));
  if (w == WinCapture) WinChanged = true;
  return true;
}

void TDeviceSetup::ButWinToCentreClick(TWin w) {
  if (!HasDevice()) return;
  (Dev().*kOps[w].toCentre)();
  ReInitWidthOf(w);
  ReInitHeightOf(w);
  if (w == WinCapture) WinChanged = true;
}

// The window becomes the whole active area of the input signal (the output window too,
// whatever the output signal): size first, then the top left corner.
void TDeviceSetup::FillActiveArea(TWin w) {
  if (!HasDevice()) return;
  TTvSignal s{};
  Dev().GetInSignal(&s);
  const WindowOps &ops = kOps[w];
  D &d = Dev();
  (d.*ops.width.set)(s.ActiveLen);
  (d.*ops.height.set)(s.ActiveLines);
  (d.*ops.left.set)(0);
  (d.*ops.top.set)(0);
  ReInitWidthOf(w);
  ReInitHeightOf(w);
}

void TDeviceSetup::ButWinDefaultClick() {
  if (!HasDevice()) return;
  FillActiveArea(WinCapture);
  WinChanged = true;
}

// A strobe of the capture window's size where it is (strobe mode 3), else a centred
// strobe of half the active area.
void TDeviceSetup::ButWinStbDefaultClick() {
  if (!HasDevice()) return;
  TDeviceInfo info{};
  Dev().GetDeviceInfo(&info);
  TTvSignal s{};
  Dev().GetInSignal(&s);
  if (info.StrobeMode == 3) {
    Dev().SetWidthStb(Dev().Width());
    Dev().SetHeightStb(Dev().Height());
  } else {
    Dev().SetWidthStb(s.ActiveLen / 2);
    Dev().SetHeightStb(s.ActiveLines / 2);
    Dev().WinStbToCentre();
  }
  ReInitWidthStb();
  ReInitHeightStb();
}

void TDeviceSetup::ButWinOutDefaultClick() { FillActiveArea(WinOutput); }

void TDeviceSetup::ChBoxStrobeRectClick() {
  if (HasDevice()) Dev().SetShowStrobeRect(ChBoxStrobeRect->isChecked());
}
void TDeviceSetup::CbOneFieldModeClick() {
  if (HasDevice()) Dev().SetOneFieldMode(CbOneFieldMode->isChecked());
}
// A ticked box turns the video output off.
void TDeviceSetup::CbScreenOffClick() {
  if (HasDevice()) Dev().SetShowOut(!CbScreenOff->isChecked());
}

void TDeviceSetup::InitStrobeWindowControls(const TDeviceInfo &info) {
  ChBoxStrobeRect->setEnabled((info.ControlFlags & 8) != 0);
  ChBoxStrobeRect->setChecked((Dev().ShowStrobeRect() & 0xFF) != 0);
  const bool strobe = static_cast<uint32_t>(info.WindowsCount) > 1;
  const TWinControls &c = Win[WinStrobe];
  for (QWidget *control : std::initializer_list<QWidget *>{c.TrBarLeft, c.TrBarTop, c.EditLeft, c.EditTop,
                                                            c.EditWidth, c.EditHeight, c.UpDownWidth,
                                                            c.UpDownHeight})
    control->setEnabled(strobe);
  ReInitWidthStb();
  ReInitHeightStb();
  c.ButDefault->setEnabled(strobe);
  c.ButToCentre->setEnabled(strobe);
}

void TDeviceSetup::InitOutputWindowControls() {
  CbOneFieldMode->setChecked((Dev().OneFieldMode() & 0xFF) != 0);
  CbScreenOff->setChecked((Dev().ShowOut() & 0xFF) == 0);
  ReInitWidthOut();
  ReInitHeightOut();
}
