// The simulated device's fixed signal, its window validators (each clamp tests the upper
// bound first, so a lower bound above the upper one wins) and its per-input presets.
#include <algorithm>

#include "zy310_device.h"

namespace {

int32_t upperFirst(int32_t Value, int32_t Lo, int32_t Hi) { return std::max(std::min(Value, Hi), Lo); }

constexpr int32_t kWidthMaxPx = 1024;
constexpr int32_t kHBlankPx = 4;  // at least this many samples on each side of a window

// Width, left, height and top of a window after its sampling length is settled.
void fitWindow(TTvSignal &Win, TWinLimits &Lim, int32_t WidthMin, int32_t BytesPerPixel,
               int32_t FieldFactor) {
  Lim.WidthMin = WidthMin;
  Lim.WidthMax = std::min(Win.LenLine - 2 * kHBlankPx, kWidthMaxPx);
  Win.ActiveLen = upperFirst(Win.ActiveLen, Lim.WidthMin, Lim.WidthMax) & ~15;
  Lim.LeftMin = kHBlankPx;
  Lim.LeftMax = Win.LenLine - Win.ActiveLen - kHBlankPx;
  Win.ActiveOffset = upperFirst(Win.ActiveOffset, Lim.LeftMin, Lim.LeftMax);
  Win.ActiveLines = upperFirst(Win.ActiveLines, Lim.HeightMin, Lim.HeightMax);
  const int64_t lineBytes = int64_t{Win.ActiveLen} * BytesPerPixel;
  if (lineBytes * Win.ActiveLines > Zy310BufferSize)
    Win.ActiveLines = static_cast<int32_t>(Zy310BufferSize / lineBytes);
  Win.ActiveLines &= ~1;
  // A device that never took a signal has no field factor yet; count it as progressive.
  const int32_t factor = std::max(FieldFactor, 1);
  Lim.TopMin = 2 / factor;
  Lim.TopMax = (Win.LinesCount - Win.ActiveLines - 2) / factor;
  Win.FirstActiveLine = upperFirst(Win.FirstActiveLine, Lim.TopMin, Lim.TopMax);
}

}  // namespace

flag TZy310Device::CheckInSignal() { return true; }

// The argument is ignored: the device always takes its fixed signal, and every window
// becomes the whole active area. The result reports that the asked signal was not taken.
flag TZy310Device::SetInSignal(TTvSignal) {
  const TTvSignal &s = Zy310Signal;
  F.InSignal = F.CaptureWin = F.StrobeWin = s;
  F.TimeFrame = static_cast<double>(int64_t{s.LinesCount} * s.LineTimeNs) * 1e-9;
  F.LenLineMin = F.LenLineMax = s.LenLine;
  F.CaptureLimits.HeightMin = F.StrobeLimits.HeightMin = F.DeviceInfo.InHeightMin;
  F.CaptureLimits.HeightMax = F.StrobeLimits.HeightMax =
      (s.LinesCount - 2 * F.DeviceInfo.InVBlankMin) / 2 * 2;
  F.FieldFactorIn = 2;
  ValidateWindow(WinChangedAll);
  ValidateWindowStb(WinChangedAll);
  return false;
}

flag TZy310Device::SetOutSignal(TTvSignal) {
  F.FieldFactorOut = 2;
  ValidateWindowOut(WinChangedAll);
  return false;
}

void TZy310Device::ValidateWindow(int32_t Changed) {
  TTvSignal &w = F.CaptureWin;
  if (Changed == WinChangedLenLine && w.LenLine < w.ActiveLen + 2 * kHBlankPx)
    w.LenLine = w.ActiveLen + 2 * kHBlankPx;
  w.LenLine = upperFirst(w.LenLine, F.LenLineMin, F.LenLineMax);
  if (Changed == WinChangedWidth && w.ActiveLen > w.LenLine - 2 * kHBlankPx)
    w.ActiveLen = w.LenLine - 2 * kHBlankPx;
  fitWindow(w, F.CaptureLimits, 64, F.BytesPerPixelIn, F.FieldFactorIn);
}

void TZy310Device::ValidateWindowStb(int32_t) {
  fitWindow(F.StrobeWin, F.StrobeLimits, 16, F.BytesPerPixelIn, F.FieldFactorIn);
}

// The output channel has no settings of its own: every change puts the output window back
// on the whole active area of the fixed signal.
void TZy310Device::ValidateWindowOut(int32_t) {
  const TTvSignal &s = Zy310Signal;
  F.OutSignal = F.OutWin = s;
  F.LenLineMinOut = F.LenLineMaxOut = s.LenLine;
  F.OutLimits = TWinLimits{0, 0, s.ActiveLen, s.ActiveLines, 0, 0, s.ActiveLen, s.ActiveLines};
}

// Switching inputs saves the current picture settings and windows as the old input's
// preset; in personal mode the new input's preset is then applied. Offset black, capture
// range and synchronisation are not part of the switch.
flag TZy310Device::SetVideoIn(int32_t Input) {
  if (Input < 1 || Input > F.DeviceInfo.InputsCount) return false;
  const int32_t n = F.VideoIn;
  TDeviceCfgBody b = CfgPresets();
  if (n >= 1 && n <= ZY_CFG_INPUTS) {  // no preset to save before the first input is chosen
    b.Brightness[n - 1] = F.Brightness;
    b.Contrast[n - 1] = F.Contrast;
  }
  SaveInputWindows(b, n);
  SaveOutputWindow(b);
  StoreCfgPresets(b);
  if (Input != n && F.PersonalMode && Input <= ZY_CFG_INPUTS) {
    SetBrightness(b.Brightness[Input - 1]);
    SetContrast(b.Contrast[Input - 1]);
    ApplyInputWindows(b, Input);
    ApplyOutputWindow(b);
  }
  F.VideoIn = Input;
  return true;
}
