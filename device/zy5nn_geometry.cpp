// Signal check and window geometry (interim: stored values, no translation).
#include "zy5nn_device.h"

bool TZy5nnDevice::CheckSignalFields(TTvSignal, int32_t) { return false; }
flag TZy5nnDevice::SetInSignal(TTvSignal) { return false; }
flag TZy5nnDevice::SetOutSignal(TTvSignal) { return false; }
double TZy5nnDevice::FreqPixel() { return 0; }
double TZy5nnDevice::FreqPixelOut() { return 0; }
double TZy5nnDevice::TimeFrame() { return F.TimeFrame; }
double TZy5nnDevice::TimeFrameOut() { return F.TimeFrameOut; }
double TZy5nnDevice::FreqFrame() { return 0; }
double TZy5nnDevice::FreqFrameOut() { return 0; }
void TZy5nnDevice::WinToCentre() {}
void TZy5nnDevice::WinStbToCentre() {}
void TZy5nnDevice::WinOutToCentre() {}
void TZy5nnDevice::SetLeft(int32_t Value) { F.CaptureWin.ActiveOffset = Value; }
int32_t TZy5nnDevice::Left() { return F.CaptureWin.ActiveOffset; }
int32_t TZy5nnDevice::LeftMin() { return F.CaptureLimits.LeftMin; }
int32_t TZy5nnDevice::LeftMax() { return F.CaptureLimits.LeftMax; }
void TZy5nnDevice::SetTop(int32_t Value) { F.CaptureWin.FirstActiveLine = Value; }
int32_t TZy5nnDevice::Top() { return F.CaptureWin.FirstActiveLine; }
int32_t TZy5nnDevice::TopMin() { return F.CaptureLimits.TopMin; }
int32_t TZy5nnDevice::TopMax() { return F.CaptureLimits.TopMax; }
void TZy5nnDevice::SetWidth(int32_t Value) { F.CaptureWin.ActiveLen = Value; }
int32_t TZy5nnDevice::Width() { return F.CaptureWin.ActiveLen; }
int32_t TZy5nnDevice::WidthMin() { return F.CaptureLimits.WidthMin; }
int32_t TZy5nnDevice::WidthMax() { return F.CaptureLimits.WidthMax; }
void TZy5nnDevice::SetHeight(int32_t Value) { F.CaptureWin.ActiveLines = Value; }
int32_t TZy5nnDevice::Height() { return F.CaptureWin.ActiveLines; }
int32_t TZy5nnDevice::HeightMin() { return F.CaptureLimits.HeightMin; }
int32_t TZy5nnDevice::HeightMax() { return F.CaptureLimits.HeightMax; }
void TZy5nnDevice::SetLenLine(int32_t Value) { F.CaptureWin.LenLine = Value; }
int32_t TZy5nnDevice::LenLine() { return F.CaptureWin.LenLine; }
int32_t TZy5nnDevice::LenLineMin() { return F.LenLineMin; }
int32_t TZy5nnDevice::LenLineMax() { return F.LenLineMax; }
void TZy5nnDevice::SetLeftOut(int32_t Value) { F.OutWin.ActiveOffset = Value; }
int32_t TZy5nnDevice::LeftOut() { return F.OutWin.ActiveOffset; }
int32_t TZy5nnDevice::LeftMinOut() { return F.OutLimits.LeftMin; }
int32_t TZy5nnDevice::LeftMaxOut() { return F.OutLimits.LeftMax; }
void TZy5nnDevice::SetTopOut(int32_t Value) { F.OutWin.FirstActiveLine = Value; }
int32_t TZy5nnDevice::TopOut() { return F.OutWin.FirstActiveLine; }
int32_t TZy5nnDevice::TopMinOut() { return F.OutLimits.TopMin; }
int32_t TZy5nnDevice::TopMaxOut() { return F.OutLimits.TopMax; }
void TZy5nnDevice::SetWidthOut(int32_t Value) { F.OutWin.ActiveLen = Value; }
int32_t TZy5nnDevice::WidthOut() { return F.OutWin.ActiveLen; }
int32_t TZy5nnDevice::WidthMinOut() { return F.OutLimits.WidthMin; }
int32_t TZy5nnDevice::WidthMaxOut() { return F.OutLimits.WidthMax; }
void TZy5nnDevice::SetHeightOut(int32_t Value) { F.OutWin.ActiveLines = Value; }
int32_t TZy5nnDevice::HeightOut() { return F.OutWin.ActiveLines; }
int32_t TZy5nnDevice::HeightMinOut() { return F.OutLimits.HeightMin; }
int32_t TZy5nnDevice::HeightMaxOut() { return F.OutLimits.HeightMax; }
void TZy5nnDevice::SetLenLineOut(int32_t Value) { F.OutWin.LenLine = Value; }
int32_t TZy5nnDevice::LenLineOut() { return F.OutWin.LenLine; }
int32_t TZy5nnDevice::LenLineMinOut() { return F.LenLineMinOut; }
int32_t TZy5nnDevice::LenLineMaxOut() { return F.LenLineMaxOut; }
void TZy5nnDevice::SetLeftStb(int32_t Value) { F.StrobeWin.ActiveOffset = Value; }
int32_t TZy5nnDevice::LeftStb() { return F.StrobeWin.ActiveOffset; }
int32_t TZy5nnDevice::LeftMinStb() { return F.StrobeLimits.LeftMin; }
int32_t TZy5nnDevice::LeftMaxStb() { return F.StrobeLimits.LeftMax; }
void TZy5nnDevice::SetTopStb(int32_t Value) { F.StrobeWin.FirstActiveLine = Value; }
int32_t TZy5nnDevice::TopStb() { return F.StrobeWin.FirstActiveLine; }
int32_t TZy5nnDevice::TopMinStb() { return F.StrobeLimits.TopMin; }
int32_t TZy5nnDevice::TopMaxStb() { return F.StrobeLimits.TopMax; }
void TZy5nnDevice::SetWidthStb(int32_t Value) { F.StrobeWin.ActiveLen = Value; }
int32_t TZy5nnDevice::WidthStb() { return F.StrobeWin.ActiveLen; }
int32_t TZy5nnDevice::WidthMinStb() { return F.StrobeLimits.WidthMin; }
int32_t TZy5nnDevice::WidthMaxStb() { return F.StrobeLimits.WidthMax; }
void TZy5nnDevice::SetHeightStb(int32_t Value) { F.StrobeWin.ActiveLines = Value; }
int32_t TZy5nnDevice::HeightStb() { return F.StrobeWin.ActiveLines; }
int32_t TZy5nnDevice::HeightMinStb() { return F.StrobeLimits.HeightMin; }
int32_t TZy5nnDevice::HeightMaxStb() { return F.StrobeLimits.HeightMax; }
