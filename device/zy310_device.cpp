// The simulated device: description template, construction, Open/Close, the tick, the
// picture controls, converter and image bits, capture, accumulation, statistics, I/O and
// banks. Signals, windows and input presets are in zy310_windows.cpp.
#include "zy310_device.h"

#include <algorithm>
#include <cstring>

#include "zy_copy_kernels.h"
#include "zy_frame_timer.h"
#include "zy_model.h"

TZy5nnDevice *CreateModelDevice() { return new TZy310Device(); }

namespace {
TDeviceInfo makeInfoTemplate() {
  TDeviceInfo i{};
  i.DeviceId = 1;
  i.DeviceSubId = 0;
  i.InputsCount = 4;
  i.BrightnessMax = i.ContrastMax = 255;
  i.AdcBitsMask = i.DacBitsMask = 1;  // 8 bits only
  i.ADCMax = i.DACMax = 8;
  // Input and output take the same signals: 64 us lines, 10 to 20 MHz, 944 samples a line.
  i.InFreqMin = i.OutFreqMin = 10000000.0f;
  i.InFreqMax = i.OutFreqMax = 20000000.0f;
  i.InLineTimeMin = i.InLineTimeMax = i.OutLineTimeMin = i.OutLineTimeMax = 64000;
  i.InLenLineMin = i.InLenLineMax = i.OutLenLineMin = i.OutLenLineMax = 944;
  i.InWidthMin = i.OutWidthMin = 64;
  i.InWidthMax = i.OutWidthMax = 1024;
  i.InHeightMin = i.OutHeightMin = 2;
  i.InHeightMax = i.OutHeightMax = 1024;
  i.InHBlankMin = i.OutHBlankMin = 4;
  i.InVBlankMin = i.OutVBlankMin = 2;
  i.BufferSize = Zy310BufferSize;
  i.MaxLevel = 255;
  i.WindowsCount = 2;
  i.StrobeMode = 2;
  i.ReservedA4 = i.Reserved100 = i.Reserved108 = i.Reserved10C = i.Reserved148 = 1;
  i.ReservedAC = 7;
  return i;
}
}  // namespace

const TDeviceInfo &Zy310InfoTemplate() {
  static const TDeviceInfo info = makeInfoTemplate();
  return info;
}

namespace {
const char kModelName[] = "ZY310VX";

// Brightness and contrast take 0..255; a value outside is clamped and reported.
flag setPictureControl(int32_t &Field, int32_t Value) {
  Field = std::clamp(Value, 0, 255);
  return Value >= 0 && Value <= 255;
}

bool oneOf(int32_t Value, std::initializer_list<int32_t> Accepted) {
  return std::find(Accepted.begin(), Accepted.end(), Value) != Accepted.end();
}
}  // namespace

TZy310Device::TZy310Device()
    : Picture(Zy310Signal),
      CaptureBuffer(Zy310BufferSize),
      StrobeBuffer(Zy310BufferSize),
      Histogram(size_t{1} << Zy310InfoTemplate().ADCMax) {
  F.HistogramBuffer = Histogram.data();
  F.Buffers[0] = CaptureBuffer.data();
  F.Buffers[1] = StrobeBuffer.data();
  F.BufferIndex = 0;
}

TZy310Device::~TZy310Device() {
  if (F.Opened) Close();
}

void TZy310Device::Reserved0() {}
void TZy310Device::Reserved1() {}
flag TZy310Device::Reserved12() { return true; }
int32_t TZy310Device::Reserved13() { return 0; }

// Without the frame timer there is nothing to deliver frames with: the device stays closed
// and Open answers "no link to the driver".
int32_t TZy310Device::Open(const char *, const char *) {
  if (F.Opened) Close();
  F.Opened = FrameTimerRunning();
  if (!F.Opened) return OpenDriverError;
  F.DeviceInfo = Zy310InfoTemplate();
  std::memcpy(F.DeviceInfo.Name, kModelName, sizeof kModelName - 1);
  std::memcpy(F.DeviceInfo.SecondName, kModelName, sizeof kModelName - 1);
  F.DeviceInfo.DeviceId = 1;
  F.DeviceInfo.DeviceSubId = 0;
  F.DmaSequenceMode = 0;
  F.RegisterArea = F.RegisterShadow = F.VarArea = DeviceBlock;
  F.StatisticsChanel = StatCaptureWindow;
  F.LenLineTolerance = 0;
  SetADCBits(8);
  SetDACBits(8);
  SetImageBits(8);
  SetImageBitsOut(8);
  SetSerialOrderFrames(false);
  SetInverseOrderLines(false);
  SetBrightness(128);
  SetContrast(64);
  SetTickDevice(this);
  SetCfgDefault();
  SetCaptureMode(CaptureStop);
  return OpenOk;
}

// Closing any open device stops the timer's deliveries, whichever device it drives.
void TZy310Device::Close() {
  if (F.Opened) {
    SetTickDevice(nullptr);
    SetCaptureMode(CaptureStop);
    F.Opened = false;
  }
  TZy5nnDevice::Close();
}

// ---- The tick ----

void TZy310Device::DeliverWindow(const TTvSignal &Win, const uint8_t *Lut, uint8_t *Buffer,
                                 TDeviceCallback Callback, uint8_t *Continue) {
  const bool bottomUp = F.InverseOrderLines != 0;
  const TPictureWindow rect{Win.ActiveOffset, Win.FirstActiveLine * F.FieldFactorIn,
                            Win.ActiveLen, Win.ActiveLines};
  CopyWindowThroughLut(Picture.PictureBits, Picture.Pitch(), Picture.Height(), rect, Lut,
                       bottomUp, Buffer, Zy310BufferSize);
  DuplicateFieldLines(F.FieldsShowMode, bottomUp, F.ADCBits, Win.ActiveLines, Win.ActiveLen,
                      Buffer);
  Callback(InputPicture, 0, Continue);
}

// The callbacks may change settings: the strobe callback is read again after the capture
// callback returns.
void TZy310Device::Tick() {
  uint8_t proceed = 1;  // handed to the callbacks, never read back
  if (!F.CaptureCallback && !F.StrobeCallback) return;
  Picture.Draw();
  if (F.CaptureCallback)
    DeliverWindow(F.CaptureWin, CaptureLut, CaptureBuffer.data(), F.CaptureCallback, &proceed);
  if (F.StrobeCallback)
    DeliverWindow(F.StrobeWin, StrobeLut, StrobeBuffer.data(), F.StrobeCallback, &proceed);
}

// ---- Picture controls ----

flag TZy310Device::SetBrightness(int32_t Value) {
  const flag valid = setPictureControl(F.Brightness, Value);
  BuildLuts(F.Brightness, F.Contrast, CaptureLut, StrobeLut);
  return valid;
}

flag TZy310Device::SetContrast(int32_t Value) {
  const flag valid = setPictureControl(F.Contrast, Value);
  BuildLuts(F.Brightness, F.Contrast, CaptureLut, StrobeLut);
  return valid;
}

flag TZy310Device::AutoBrightnessContrast(TDeviceCallback Callback) {
  SetBrightness(128);
  SetContrast(64);
  uint8_t scratch = 1;
  if (Callback) Callback(InputPicture, 0, &scratch);
  return true;
}

// ---- Converter and image bits: the converters are 8-bit only ----

flag TZy310Device::SetADCBits(int32_t Bits) {
  if (Bits != 8) return false;
  F.BufferSizeIn = Zy310BufferSize;
  F.ADCBits = 8;
  F.BytesPerPixelIn = 1;
  return true;
}

flag TZy310Device::SetDACBits(int32_t Bits) {
  if (Bits != 8) return false;
  F.DACBits = 8;
  F.BytesPerPixelOut = 1;
  F.BufferSizeOut = F.DeviceInfo.BufferSize;
  return true;
}

// 0 stands for the converter's bits.
flag TZy310Device::SetImageBits(int32_t Bits) {
  if (!oneOf(Bits, {0, 8, 10})) return false;
  F.ImageBits = Bits == 0 ? F.ADCBits : Bits;
  return true;
}

flag TZy310Device::SetImageBitsOut(int32_t Bits) {
  if (!oneOf(Bits, {0, 8, 10, 12, 14, 16})) return false;
  F.ImageBitsOut = Bits == 0 ? F.DACBits : Bits;
  return true;
}

// Neither an output display nor one-field capture: the flags stay off, as in the base.
flag TZy310Device::SetShowOut(flag Value) { return TZy5nnDevice::SetShowOut(Value); }
flag TZy310Device::SetOneFieldMode(flag Value) { return TZy5nnDevice::SetOneFieldMode(Value); }

// ---- Capture ----

flag TZy310Device::SetCaptureMode(int32_t Mode) {
  F.CaptureCallback = F.StrobeCallback = nullptr;
  F.SpareCallback1 = F.SpareCallback2 = nullptr;
  const bool valid = Mode >= CaptureStop && Mode <= CaptureFramesStrobe;
  F.CaptureMode = valid ? Mode : CaptureStop;
  F.DmaSequenceMode = 0;
  return valid;
}

flag TZy310Device::StartCaptureFrame(TDeviceCallback Callback) {
  const bool capturing = F.CaptureMode == CaptureFrames || F.CaptureMode == CaptureFramesStrobe;
  if (capturing) F.BufferIndex = 0;
  F.CaptureCallback = capturing ? Callback : nullptr;
  return capturing;
}

flag TZy310Device::StartCaptureStrobe(TDeviceCallback Callback) {
  const bool capturing = F.CaptureMode == CaptureFramesStrobe;
  F.StrobeCallback = capturing ? Callback : nullptr;
  return capturing;
}

void TZy310Device::CopyOut(void *Dest, int32_t Bits, const TTvSignal &Win, const void *Buffer) {
  const int32_t minMax = InVar(VarMinMax);
  F.FrameMin = minMax & 255;
  F.FrameMax = (minMax >> 8) & 255;
  if (!Dest) return;
  CopyImage(F.HistogramMode ? F.HistogramBuffer : nullptr, F.ScalingMode, Bits, F.ADCBits,
            Win.ActiveLines, Win.ActiveLen, Dest, Buffer);
}

flag TZy310Device::CaptureFrame(void *Dest, flag) {
  CopyOut(Dest, F.ImageBits, F.CaptureWin, CaptureBuffer.data());
  return true;
}

flag TZy310Device::CaptureStrobe(void *Dest, flag) {
  CopyOut(Dest, F.ImageBitsStb, F.StrobeWin, StrobeBuffer.data());
  return true;
}

void *TZy310Device::DmaBufferPtrStb() { return StrobeBuffer.data(); }
int32_t TZy310Device::StartOutFrame(void *) { return 0; }
int32_t TZy310Device::OutFrame(void *) { return 0; }

// ---- Accumulation, processing, statistics ----

flag TZy310Device::SetAccumMode(uint8_t Mode) { return TZy5nnDevice::SetAccumMode(Mode); }

// Method 1 needs a recursion mask, method 0 an averaging mask; otherwise the device takes
// the other one. The accumulation mode is kept across the change.
flag TZy310Device::SetAccumMethod(int32_t Method) {
  if (Method < AccumAverage || Method > AccumRecurse) return false;
  const uint8_t mode = F.AccumMode;
  SetAccumMode(0);
  if (Method == AccumRecurse)
    F.AccumMethod = F.DeviceInfo.RecurseMask != 0 ? AccumRecurse : AccumAverage;
  else
    F.AccumMethod = F.DeviceInfo.AccumMask != 0 ? AccumAverage : AccumRecurse;
  SetAccumMode(mode);
  return F.AccumMethod == Method;
}

int32_t TZy310Device::CountAccumFrames() { return 1; }
flag TZy310Device::SetDspOperation(uint8_t Op) { return TZy5nnDevice::SetDspOperation(Op); }
flag TZy310Device::SetStatisticsChanel(int32_t Channel) { return Channel == F.StatisticsChanel; }

flag TZy310Device::GetHistogram(uint32_t **Data, int32_t *Count, int32_t *Bits) {
  const int32_t bits = F.ADCBits;
  const int32_t count = int32_t{1} << std::clamp(bits, 0, 30);
  if (Data) *Data = F.HistogramBuffer;
  if (Count) *Count = count;
  if (Bits) *Bits = bits;
  if (!F.HistogramMode)
    std::fill_n(Histogram.begin(), std::min<size_t>(size_t(count), Histogram.size()), 0u);
  return F.HistogramMode;
}

// ---- I/O lines: none ----

flag TZy310Device::SetIoDirection(int32_t) { return false; }
int32_t TZy310Device::WaitPulse(int32_t, int32_t, int32_t, flag, int32_t) { return 0; }
void TZy310Device::OutPort(int32_t) {}
int32_t TZy310Device::InPort() { return 0; }

// ---- Banks: the one bank is the capture buffer; the bank number is ignored ----

bool TZy310Device::BankRange(uint32_t &Offset, uint32_t &Size) {
  Offset &= ~15u;
  Size &= ~15u;
  return F.CaptureMode == CaptureStop && Size >= 16 &&
         uint64_t{Offset} + Size <= uint64_t{Zy310BufferSize};
}

flag TZy310Device::WriteBank(const void *Src, int32_t, uint32_t Offset, uint32_t Size) {
  if (!BankRange(Offset, Size)) return false;
  uint8_t *dst = CaptureBuffer.data() + Offset;
  if (Src)
    std::memcpy(dst, Src, Size);
  else
    std::memset(dst, 0, Size);
  return true;
}

flag TZy310Device::ReadBank(void *Dest, int32_t, uint32_t Offset, uint32_t Size) {
  if (!Dest || !BankRange(Offset, Size)) return false;
  std::memcpy(Dest, CaptureBuffer.data() + Offset, Size);
  return true;
}

flag TZy310Device::ClearBank(int32_t Bank, uint32_t Offset, uint32_t Size, int32_t) {
  return WriteBank(nullptr, Bank, Offset, Size);
}
