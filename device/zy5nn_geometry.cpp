// Signal check and window geometry of the base device: the six tests of a TTvSignal against
// the device's limits, taking an input or output signal, the frequencies and frame times,
// and the capture, strobe and output windows in the caller's coordinates.
//
// A window stores line-start samples (at its own sampling length) and field lines; a caller
// works in samples from the left edge of the active area and frame lines from the first
// active line. Every change goes through the window's validator.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "zy5nn_device.h"

int64_t Nearest(long double X) {
  const long double r = std::nearbyintl(X);  // default rounding: halves to even
  if (!(r >= -0x1p63L && r < 0x1p63L)) return INT64_MIN;
  return static_cast<int64_t>(r);
}

namespace {

// Nearest, as an int32 field stores it.
int32_t round32(long double x) { return static_cast<int32_t>(Nearest(x)); }
int32_t low32(int64_t v) { return static_cast<int32_t>(v); }

// The twelve limits of one side of a device, in the order TDeviceInfo holds them twice.
struct TSignalLimits {
  float FreqMin, FreqMax;
  int32_t LineTimeMin, LineTimeMax, LenLineMin, LenLineMax, WidthMin, WidthMax, HeightMin,
      HeightMax, HBlankMin, VBlankMin;
};
static_assert(offsetof(TDeviceInfo, InVBlankMin) - offsetof(TDeviceInfo, InFreqMin) ==
              sizeof(TSignalLimits) - 4);
static_assert(offsetof(TDeviceInfo, OutVBlankMin) - offsetof(TDeviceInfo, OutFreqMin) ==
              sizeof(TSignalLimits) - 4);

TSignalLimits limitsOf(const TDeviceInfo &info, int32_t Output) {
  const size_t at = Output ? offsetof(TDeviceInfo, OutFreqMin) : offsetof(TDeviceInfo, InFreqMin);
  TSignalLimits l;
  std::memcpy(&l, reinterpret_cast<const uint8_t *>(&info) + at, sizeof l);
  return l;
}

int32_t fieldFactor(const TTvSignal &s) { return s.Interlaced != 0 ? 2 : 1; }

// Pixel clock in Hz of a signal whose line period passed the check: the unsigned low 32 bits
// of the rounded quotient, so a negative sampling length reads as a huge clock.
uint32_t pixelClockHz(const TTvSignal &s) {
  const uint32_t lineNs = static_cast<uint32_t>(s.LineTimeNs);
  if (lineNs == 0) return 0;
  return static_cast<uint32_t>(Nearest(static_cast<long double>(s.LenLine) * 1e9L / lineNs));
}

// Samples per line at the lowest and highest pixel clock, inside the device's range and
// within the tolerance around the signal's own sampling length.
void lenLineLimits(TZy5nnFields &f, const TTvSignal &s, const TSignalLimits &l, int32_t &lenMin,
                   int32_t &lenMax) {
  f.LenLineTolerance = std::min(f.LenLineTolerance, 50);
  const long double t = f.LenLineTolerance / 100.0L;
  const int32_t a = round32((1 - t) * s.LenLine), b = round32((1 + t) * s.LenLine);
  const long double lineNs = static_cast<uint32_t>(s.LineTimeNs);
  lenMin = round32(lineNs * l.FreqMin * 1e-9L);
  lenMax = round32(lineNs * l.FreqMax * 1e-9L);
  lenMax = std::min(lenMax, l.LenLineMax);
  lenMin = std::max(lenMin, l.LenLineMin);
  lenMin = std::max(lenMin, a);
  lenMax = std::min(lenMax, b);
}

// Window heights on a signal: the device's minimum, and the lines left after the vertical
// blanking rounded down to even (the shift works on the unsigned difference).
void heightLimits(TWinLimits &w, const TTvSignal &s, const TSignalLimits &l) {
  w.HeightMin = l.HeightMin;
  const uint32_t lines =
      static_cast<uint32_t>(s.LinesCount) - 2u * static_cast<uint32_t>(l.VBlankMin);
  w.HeightMax = static_cast<int32_t>((lines >> 1) * 2);
}

double frameSeconds(const TTvSignal &s) {
  const int64_t ns = int64_t{s.LinesCount} * static_cast<uint32_t>(s.LineTimeNs);
  return static_cast<double>(ns) * 1e-9;
}

double pixelRateHz(const TTvSignal &win) {
  return win.LineTimeNs == 0 ? 0 : win.LenLine / (win.LineTimeNs * 1e-9);
}

double frameRateHz(double seconds) { return seconds <= 1e-10 ? 0 : 1 / seconds; }

// ---- Windows ----

enum TWindowKind { WinCapture, WinStrobe, WinOut };
enum class TAxis { Size, X, Y };

// One window as the caller sees it: where its stored values live and the origin and scale
// of the caller's coordinates.
struct TWinView {
  TTvSignal &Win;
  TWinLimits &Limits;
  const TTvSignal &Signal;
  double Ratio;    // window samples per signal sample; the strobe window uses the capture's
  int32_t Factor;  // frame lines per field line
};

TWinView viewOf(TZy5nnFields &f, TWindowKind k) {
  const double inRatio = double(f.CaptureWin.LenLine) / double(f.InSignal.LenLine);
  if (k == WinCapture) return {f.CaptureWin, f.CaptureLimits, f.InSignal, inRatio, f.FieldFactorIn};
  if (k == WinStrobe) return {f.StrobeWin, f.StrobeLimits, f.InSignal, inRatio, f.FieldFactorIn};
  const double outRatio = double(f.OutWin.LenLine) / double(f.OutSignal.LenLine);
  return {f.OutWin, f.OutLimits, f.OutSignal, outRatio, f.FieldFactorOut};
}

// Samples from the line start to the active area at the window's sampling; 0 while the
// ratio is undefined (no signal yet).
int32_t leftOrigin(const TWinView &v) {
  return round32(static_cast<long double>(v.Ratio) * v.Signal.ActiveOffset);
}

int32_t toCaller(const TWinView &v, TAxis axis, int32_t stored) {
  if (axis == TAxis::X) return low32(int64_t{stored} - leftOrigin(v));
  if (axis == TAxis::Y) return low32((int64_t{stored} - v.Signal.FirstActiveLine) * v.Factor);
  return stored;
}

// Before any signal the field factor is 0; a frame line then counts as one field line.
int32_t toStored(const TWinView &v, TAxis axis, int32_t value) {
  if (axis == TAxis::X) return low32(int64_t{value} + leftOrigin(v));
  if (axis == TAxis::Y)
    return low32(int64_t{value} / (v.Factor != 0 ? v.Factor : 1) + v.Signal.FirstActiveLine);
  return value;
}

void validate(TZy5nnDevice &d, TWindowKind k, int32_t changed) {
  if (k == WinCapture) d.ValidateWindow(changed);
  if (k == WinStrobe) d.ValidateWindowStb(changed);
  if (k == WinOut) d.ValidateWindowOut(changed);
}

void setWindowValue(TZy5nnDevice &d, TWindowKind k, int32_t TTvSignal::*member, TAxis axis,
                    int32_t changed, int32_t value) {
  const TWinView v = viewOf(d.F, k);
  v.Win.*member = toStored(v, axis, value);
  validate(d, k, changed);
}

int32_t readWindowValue(TZy5nnFields &f, TWindowKind k, int32_t TTvSignal::*member, TAxis axis) {
  const TWinView v = viewOf(f, k);
  return toCaller(v, axis, v.Win.*member);
}

int32_t readLimit(TZy5nnFields &f, TWindowKind k, int32_t TWinLimits::*member, TAxis axis) {
  const TWinView v = viewOf(f, k);
  return toCaller(v, axis, v.Limits.*member);
}

// A stored Left scaled from ratio r0 to r1; kept as it is when the scale is undefined.
int32_t rescaled(int32_t left, double r0, double r1) {
  if (r0 == 0) return left;
  const long double x = static_cast<long double>(r1) * left / r0;
  return std::isfinite(x) ? round32(x) : left;
}

// A new sampling length moves the stored horizontal positions with it: the capture window
// carries the strobe window, which shares its ratio.
void setLenLine(TZy5nnDevice &d, TWindowKind k, int32_t value) {
  const double r0 = viewOf(d.F, k).Ratio;
  viewOf(d.F, k).Win.LenLine = value;
  validate(d, k, WinChangedLenLine);
  const double r1 = viewOf(d.F, k).Ratio;
  const bool carriesStrobe = k == WinCapture;
  TTvSignal &win = viewOf(d.F, k).Win;
  win.ActiveOffset = rescaled(win.ActiveOffset, r0, r1);
  if (carriesStrobe) d.F.StrobeWin.ActiveOffset = rescaled(d.F.StrobeWin.ActiveOffset, r0, r1);
  validate(d, k, WinChangedLeft);
  if (carriesStrobe) validate(d, WinStrobe, WinChangedLeft);
}

// The shortest line around a window: its width and the blanking on both sides.
int32_t shortestLine(int32_t hBlankMin, int32_t width) {
  return low32(2 * int64_t{hBlankMin} + width);
}

using TSetter = void (TZy5nnDevice::*)(int32_t);

void centre(TZy5nnDevice &d, TWindowKind k, TSetter setLeft, TSetter setTop) {
  {
    const TWinView v = viewOf(d.F, k);
    (d.*setLeft)(
        round32((static_cast<long double>(v.Ratio) * v.Signal.ActiveLen - v.Win.ActiveLen) / 2));
  }
  const TWinView v = viewOf(d.F, k);
  (d.*setTop)(low32((int64_t{v.Signal.ActiveLines} - v.Win.ActiveLines) / 2));
}

}  // namespace

// ---- Signals ----

bool TZy5nnDevice::CheckSignalFields(TTvSignal Signal, int32_t Output) {
  const TSignalLimits l = limitsOf(F.DeviceInfo, Output);
  const TTvSignal &s = Signal;
  const uint32_t lineNs = static_cast<uint32_t>(s.LineTimeNs);
  const bool lineOk = static_cast<uint32_t>(l.LineTimeMin) <= lineNs &&
                      lineNs <= static_cast<uint32_t>(l.LineTimeMax);
  const long double freqHz = lineOk ? pixelClockHz(s) : 0;
  const bool freqOk = l.FreqMin <= freqHz && freqHz <= l.FreqMax;
  const bool linesOk =
      int64_t{s.LinesCount} >= int64_t{s.ActiveLines} + fieldFactor(s) * int64_t{s.FirstActiveLine};
  const bool heightOk = l.HeightMin <= s.ActiveLines && s.ActiveLines <= l.HeightMax;
  const bool insideLine = int64_t{s.ActiveOffset} + s.ActiveLen <= s.LenLine;
  const bool widthOk = l.WidthMin <= s.ActiveLen && s.ActiveLen <= l.WidthMax;
  return lineOk && freqOk && linesOk && heightOk && insideLine && widthOk;
}

flag TZy5nnDevice::SetInSignal(TTvSignal Signal) {
  if (!CheckSignalFields(Signal, 0)) return false;
  const TSignalLimits l = limitsOf(F.DeviceInfo, 0);
  lenLineLimits(F, Signal, l, F.LenLineMin, F.LenLineMax);
  heightLimits(F.CaptureLimits, Signal, l);
  heightLimits(F.StrobeLimits, Signal, l);
  F.InSignal = F.CaptureWin = F.StrobeWin = Signal;
  F.FieldFactorIn = fieldFactor(Signal);
  ValidateWindow(WinChangedAll);
  ValidateWindowStb(WinChangedAll);
  F.TimeFrame = frameSeconds(Signal);
  F.SignalFlags |= 1;
  if (Signal.Interlaced == 0) SetFieldsShowMode(ShowFrame);
  return true;
}

flag TZy5nnDevice::SetOutSignal(TTvSignal Signal) {
  if (!CheckSignalFields(Signal, 1)) return false;
  const TSignalLimits l = limitsOf(F.DeviceInfo, 1);
  lenLineLimits(F, Signal, l, F.LenLineMinOut, F.LenLineMaxOut);
  heightLimits(F.OutLimits, Signal, l);
  F.OutSignal = F.OutWin = Signal;
  F.FieldFactorOut = fieldFactor(Signal);
  ValidateWindowOut(WinChangedAll);
  F.TimeFrameOut = frameSeconds(Signal);
  F.SignalFlags |= 2;
  return true;
}

// ---- Frequencies and times ----

double TZy5nnDevice::FreqPixel() { return pixelRateHz(F.CaptureWin); }
double TZy5nnDevice::FreqPixelOut() { return pixelRateHz(F.OutWin); }
double TZy5nnDevice::TimeFrame() { return F.TimeFrame; }
double TZy5nnDevice::TimeFrameOut() { return F.TimeFrameOut; }
double TZy5nnDevice::FreqFrame() { return frameRateHz(F.TimeFrame); }
double TZy5nnDevice::FreqFrameOut() { return frameRateHz(F.TimeFrameOut); }

// ---- Window operations ----

// The four quantities every window has: name, stored word, axis, change code.
#define ZY_WIN_QUANTITIES(OP, W, K)                        \
  OP(W, K, Left, ActiveOffset, TAxis::X, WinChangedLeft)   \
  OP(W, K, Top, FirstActiveLine, TAxis::Y, WinChangedTop)  \
  OP(W, K, Width, ActiveLen, TAxis::Size, WinChangedWidth) \
  OP(W, K, Height, ActiveLines, TAxis::Size, WinChangedHeight)

#define ZY_WIN_OPS(W, K, Q, Member, Axis, Changed)                                         \
  void TZy5nnDevice::Set##Q##W(int32_t Value) {                                            \
    setWindowValue(*this, K, &TTvSignal::Member, Axis, Changed, Value);                    \
  }                                                                                        \
  int32_t TZy5nnDevice::Q##W() { return readWindowValue(F, K, &TTvSignal::Member, Axis); } \
  int32_t TZy5nnDevice::Q##Min##W() { return readLimit(F, K, &TWinLimits::Q##Min, Axis); } \
  int32_t TZy5nnDevice::Q##Max##W() { return readLimit(F, K, &TWinLimits::Q##Max, Axis); }

ZY_WIN_QUANTITIES(ZY_WIN_OPS, , WinCapture)
ZY_WIN_QUANTITIES(ZY_WIN_OPS, Stb, WinStrobe)
ZY_WIN_QUANTITIES(ZY_WIN_OPS, Out, WinOut)
#undef ZY_WIN_OPS
#undef ZY_WIN_QUANTITIES

void TZy5nnDevice::SetLenLine(int32_t Value) { setLenLine(*this, WinCapture, Value); }
int32_t TZy5nnDevice::LenLine() { return F.CaptureWin.LenLine; }
int32_t TZy5nnDevice::LenLineMin() {
  return shortestLine(F.DeviceInfo.InHBlankMin, F.CaptureWin.ActiveLen);
}
int32_t TZy5nnDevice::LenLineMax() { return F.LenLineMax; }

void TZy5nnDevice::SetLenLineOut(int32_t Value) { setLenLine(*this, WinOut, Value); }
int32_t TZy5nnDevice::LenLineOut() { return F.OutWin.LenLine; }
int32_t TZy5nnDevice::LenLineMinOut() {
  return shortestLine(F.DeviceInfo.OutHBlankMin, F.OutWin.ActiveLen);
}
int32_t TZy5nnDevice::LenLineMaxOut() { return F.LenLineMaxOut; }

// ---- Centring, through the setters so that the validators clamp the result ----

void TZy5nnDevice::WinToCentre() {
  centre(*this, WinCapture, &TZy5nnDevice::SetLeft, &TZy5nnDevice::SetTop);
}
void TZy5nnDevice::WinStbToCentre() {
  centre(*this, WinStrobe, &TZy5nnDevice::SetLeftStb, &TZy5nnDevice::SetTopStb);
}
void TZy5nnDevice::WinOutToCentre() {
  centre(*this, WinOut, &TZy5nnDevice::SetLeftOut, &TZy5nnDevice::SetTopOut);
}
