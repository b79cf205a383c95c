// Base device: construction, the non-virtual routines and the base answer of every
// operation family except the signal/window geometry and the configuration block.
#include "zy5nn_device.h"

#include <x86intrin.h>

#include <cstring>

// Gives the base device its default answer to each operation, all kept in F. Getters copy fields
// out, register and variable words are read and written only inside their areas, and register
// writes and reads are mirrored into RegisterShadow when it exists. Most setters store the value,
// pass it with a fixed value to acceptOnly, or set the field to 0 and report false. The two
// accumulation helpers convert between a frame count and a power-of-two mode for the accumulation
// setters and capture times. Capture, DSP operand, histogram, bank, port and control-panel
// operations answer with false, zero or null.
uint8_t AccumModeFromFrames(int32_t Frames) {
  if (Frames == 0) return 0;
  // Counts above 512 saturate at mode 9. A negative count is read by its unsigned bits further
  // down, so -1 also gives 9.
  if (Frames > 512) return 9;
  const uint32_t v = static_cast<uint32_t>(Frames);
  // Returns the highest set bit from 9 down to 1, rounding the count down to a power of two: 100
  // is binary 1100100, bit 6, mode 6. A count of 1 has only bit 0, so it falls through to 0, the
  // same as 0 frames.
  for (int bit = 9; bit >= 1; --bit)
    if (v & (1u << bit)) return static_cast<uint8_t>(bit);
  return 0;
}

// Inverse of AccumModeFromFrames for modes 1 to 30: mode 6 gives 64. Mode 0 and modes of 31 or
// more give 0 frames, so 100 frames round-trips to 64.
int32_t AccumFramesFromMode(uint8_t Mode) { return Mode == 0 ? 0 : (Mode < 31 ? 1 << Mode : 0); }

TZy5nnDevice::TZy5nnDevice() {
  F.LenLineTolerance = 20;
  F.FreqDivider = 1;
  // SetCfgDefault reads this signal as the preset for every input.
  F.DefaultSignal = TTvSignal{-1, 64000, 944, 625, 768, 576, 158, 22, 0, 0};
}

TZy5nnDevice::~TZy5nnDevice() = default;

// ---- Non-virtual routines ----

void TZy5nnDevice::GetDeviceInfo(TDeviceInfo *Info) {
  // The three getters below ignore a null destination.
  if (Info) *Info = F.DeviceInfo;
}
void TZy5nnDevice::GetInSignal(TTvSignal *Signal) {
  if (Signal) *Signal = F.InSignal;
}
void TZy5nnDevice::GetOutSignal(TTvSignal *Signal) {
  if (Signal) *Signal = F.OutSignal;
}
int32_t TZy5nnDevice::CaptureMode() { return F.CaptureMode; }

// No device of this library has a driver object: the record reads as zeros.
void TZy5nnDevice::GetDriverInfo(TDriverInfo *Info) {
  if (!Info) return;
  if (F.Driver)
    std::memcpy(Info, static_cast<const uint8_t *>(F.Driver) + 12, sizeof(TDriverInfo));
  else
    std::memset(Info, 0, sizeof(TDriverInfo));
}

// Offsets outside an area read 0 and write nothing.
int32_t TZy5nnDevice::InReg(int32_t Offset) {
  // For offsets up to (ZyAreaSize - 8) / 2, the shadow slot at 2 * Offset is 8 bytes, so its end 2
  // * Offset + 8 never passes ZyAreaSize. A read copies the value into the slot's second word:
  // offset 16 writes shadow bytes 36 to 39.
  if (!inArea(F.RegisterArea, Offset, 4)) return 0;
  int32_t v;
  // memcpy reads the word at any offset without needing alignment.
  std::memcpy(&v, F.RegisterArea + Offset, 4);
  if (Offset <= (ZyAreaSize - 8) / 2 && F.RegisterShadow)
    std::memcpy(F.RegisterShadow + 2 * Offset + 4, &v, 4);
  return v;
}

void TZy5nnDevice::OutReg(int32_t Offset, int32_t Value) {
  if (!inArea(F.RegisterArea, Offset, 4)) return;
  std::memcpy(F.RegisterArea + Offset, &Value, 4);
  // A write zeroes the first word of the shadow slot and puts the value in the second, unlike a
  // read, which leaves the first word as it is.
  if (Offset <= (ZyAreaSize - 8) / 2 && F.RegisterShadow) {
    const int32_t zero = 0;
    std::memcpy(F.RegisterShadow + 2 * Offset, &zero, 4);
    std::memcpy(F.RegisterShadow + 2 * Offset + 4, &Value, 4);
  }
}

int32_t TZy5nnDevice::InVar(int32_t Offset) {
  if (!inArea(F.VarArea, Offset, 4)) return 0;
  int32_t v;
  std::memcpy(&v, F.VarArea + Offset, 4);
  return v;
}

void TZy5nnDevice::OutVar(int32_t Offset, int32_t Value) {
  if (inArea(F.VarArea, Offset, 4)) std::memcpy(F.VarArea + Offset, &Value, 4);
}

int64_t TZy5nnDevice::ReadVar64(int32_t Offset) {
  if (!inArea(F.VarArea, Offset, 8)) return 0;
  int64_t v;
  std::memcpy(&v, F.VarArea + Offset, 8);
  return v;
}

// Reads the processor's time stamp counter directly; unlike CpuCount, it does not go through the
// variable area.
int64_t TZy5nnDevice::CurrentCpuCount() { return static_cast<int64_t>(__rdtsc()); }

// ---- Virtual operations: base answers ----

void TZy5nnDevice::Reserved0() {}
void TZy5nnDevice::Reserved1() {}
void TZy5nnDevice::Reserved2() {}
void TZy5nnDevice::ValidateWindow(int32_t) {}
void TZy5nnDevice::ValidateWindowStb(int32_t) {}
void TZy5nnDevice::ValidateWindowOut(int32_t) {}
void TZy5nnDevice::Reserved6() {}
void TZy5nnDevice::Reserved7() {}
void TZy5nnDevice::Reserved8() {}
void TZy5nnDevice::Reserved9() {}
void TZy5nnDevice::Reserved10() {}
void TZy5nnDevice::Reserved11() {}
flag TZy5nnDevice::Reserved12() { return false; }
int32_t TZy5nnDevice::Reserved13() { return 0; }
void TZy5nnDevice::Tick() {}
flag TZy5nnDevice::WriteDspOperandCore(const void *, int32_t, flag, flag, int32_t) { return false; }

int32_t TZy5nnDevice::Open(const char *, const char *) {
  F.Opened = true;
  return OpenOk;
}
void TZy5nnDevice::Close() { F.Opened = false; }

// The base device reports no input signal; the simulated device answers true.
flag TZy5nnDevice::CheckInSignal() { return false; }
flag TZy5nnDevice::SetCaptureRange(int32_t Flags) { return acceptOnly(F.CaptureRange, Flags, 0); }
flag TZy5nnDevice::SetExternalSyncMode(int32_t Mode) {
  return acceptOnly(F.ExternalSyncMode, Mode, 0);
}
// The base device keeps no picture setting: whatever is asked, the field becomes 0 and the call
// reports failure. SetCfg and SetVideoIn reach these through the device, so a derived device must
// override them to keep values.
flag TZy5nnDevice::SetBrightness(int32_t) {
  F.Brightness = 0;
  return false;
}
flag TZy5nnDevice::SetContrast(int32_t) {
  F.Contrast = 0;
  return false;
}
flag TZy5nnDevice::SetOffsetBlack(int32_t) {
  F.OffsetBlack = 0;
  return false;
}
flag TZy5nnDevice::AutoBrightnessContrast(TDeviceCallback) { return false; }
flag TZy5nnDevice::SetContrastMul(int32_t Value) { return acceptOnly(F.ContrastMul, Value, 0); }
flag TZy5nnDevice::SetContrastOfs(int32_t Value) { return acceptOnly(F.ContrastOfs, Value, 0); }
flag TZy5nnDevice::SetContrastMulStb(int32_t Value) {
  return acceptOnly(F.ContrastMulStb, Value, 0);
}
flag TZy5nnDevice::SetContrastOfsStb(int32_t Value) {
  return acceptOnly(F.ContrastOfsStb, Value, 0);
}
flag TZy5nnDevice::SetLUT(const void *) { return false; }

void TZy5nnDevice::GetLUT(uint16_t *Table) {
  if (!Table) return;
  // ADCMax is used as the table's bit count. Outside 0 to 16 nothing is written; otherwise the
  // caller's table must hold 1 << bits entries, 256 for 8 bits.
  const int32_t bits = ADCMax();
  if (bits < 0 || bits > 16) return;
  const int32_t count = 1 << bits;
  for (int32_t i = 0; i < count; ++i)
    Table[i] = F.LutTable ? F.LutTable[i] : static_cast<uint16_t>(i);
}

flag TZy5nnDevice::SetFilterMode(int32_t Mode) { return acceptOnly(F.FilterMode, Mode, 0); }
flag TZy5nnDevice::SetVideoIn(int32_t) {
  // The base device has a single input: any request selects input 1. SetCfg sets F.VideoIn before
  // calling this, so the override sees the old input there.
  F.VideoIn = 1;
  return true;
}
flag TZy5nnDevice::SetPersonalMode(flag Value) {
  F.PersonalMode = Value;
  return true;
}
flag TZy5nnDevice::SetADCBits(int32_t Bits) { return acceptOnly(F.ADCBits, Bits, 8); }
flag TZy5nnDevice::SetADCBitsStb(int32_t Bits) { return acceptOnly(F.ADCBitsStb, Bits, 8); }
flag TZy5nnDevice::SetDACBits(int32_t Bits) { return acceptOnly(F.DACBits, Bits, 8); }
flag TZy5nnDevice::SetImageBits(int32_t Bits) { return acceptOnly(F.ImageBits, Bits, 8); }
flag TZy5nnDevice::SetImageBitsStb(int32_t Bits) { return acceptOnly(F.ImageBitsStb, Bits, 8); }
flag TZy5nnDevice::SetImageBitsOut(int32_t Bits) { return acceptOnly(F.ImageBitsOut, Bits, 8); }
int32_t TZy5nnDevice::ADCBits() { return F.ADCBits; }
int32_t TZy5nnDevice::ADCBitsStb() { return F.ADCBitsStb; }
int32_t TZy5nnDevice::DACBits() { return F.DACBits; }
int32_t TZy5nnDevice::ADCMax() { return F.DeviceInfo.ADCMax; }
int32_t TZy5nnDevice::DACMax() { return F.DeviceInfo.DACMax; }
int32_t TZy5nnDevice::ImageBits() { return F.ImageBits; }
int32_t TZy5nnDevice::ImageBitsStb() { return F.ImageBitsStb; }
int32_t TZy5nnDevice::ImageBitsOut() { return F.ImageBitsOut; }

flag TZy5nnDevice::SetInverseOrderLines(flag Value) {
  F.InverseOrderLines = Value;
  return true;
}
flag TZy5nnDevice::SetSerialOrderFrames(flag Value) {
  // Only 1 selects serial fields; 0 and any other value select whole frames.
  SetFieldsShowMode(Value == 1 ? ShowFieldsSerial : ShowFrame);
  return true;
}
flag TZy5nnDevice::SetSerialOrderFields(flag Value) { return SetSerialOrderFrames(Value); }

flag TZy5nnDevice::SetFieldsShowMode(int32_t Mode) {
  if (Mode < ShowFrame || Mode > ShowFieldsSerial) return false;
  // A non-interlaced input always shows whole frames, and the call still reports success.
  // SerialOrderFrames is kept equal to the mode, so the two never disagree.
  if (F.InSignal.Interlaced == 0) Mode = ShowFrame;
  F.SerialOrderFrames = Mode == ShowFieldsSerial;
  F.FieldsShowMode = Mode;
  return true;
}

flag TZy5nnDevice::SetInverseOrderLinesOut(flag Value) {
  F.InverseOrderLinesOut = Value;
  return true;
}
flag TZy5nnDevice::SetSerialOrderFramesOut(flag Value) {
  F.SerialOrderFramesOut = Value;
  return true;
}
flag TZy5nnDevice::SetSerialOrderFieldsOut(flag Value) { return SetSerialOrderFramesOut(Value); }
flag TZy5nnDevice::SetScalingMode(uint8_t Value) {
  F.ScalingMode = Value;
  return true;
}
flag TZy5nnDevice::SetShowOut(flag) {
  F.ShowOut = 0;
  return false;
}
flag TZy5nnDevice::SetOneFieldMode(flag) {
  F.OneFieldMode = 0;
  return false;
}
flag TZy5nnDevice::SetSyncInOutSignals(flag) {
  F.SyncInOutSignals = 0;
  return false;
}
flag TZy5nnDevice::SetShowStrobeRect(flag) {
  F.ShowStrobeRect = 0;
  return false;
}
void TZy5nnDevice::Synchronize(void (*)()) {}

flag TZy5nnDevice::SetCaptureMode(int32_t Mode) {
  // Both spare callbacks are cleared on every call, even when the asked mode is refused.
  F.SpareCallback1 = nullptr;
  F.SpareCallback2 = nullptr;
  return acceptOnly(F.CaptureMode, Mode, CaptureStop);
}
flag TZy5nnDevice::StartCaptureFrame(TDeviceCallback) { return false; }
flag TZy5nnDevice::StartCaptureStrobe(TDeviceCallback) { return false; }
flag TZy5nnDevice::CaptureFrame(void *, flag) { return false; }
flag TZy5nnDevice::CaptureStrobe(void *, flag) { return false; }

void *TZy5nnDevice::DmaBufferPtr() {
  // Only indices 0 to 3 name a buffer; any other index, including -1, gives null.
  return F.BufferIndex >= 0 && F.BufferIndex < 4 ? F.Buffers[F.BufferIndex] : nullptr;
}
void *TZy5nnDevice::DmaBufferPtrStb() { return nullptr; }
flag TZy5nnDevice::DmaSequenceMode() { return F.DmaSequenceMode != 0; }
int64_t TZy5nnDevice::CpuCount() { return ReadVar64(VarCpuCount); }
int64_t TZy5nnDevice::CpuCountStb() { return ReadVar64(VarCpuCountStb); }
int32_t TZy5nnDevice::StartOutFrame(void *) { return 0; }
int32_t TZy5nnDevice::OutFrame(void *) { return 0; }
int32_t TZy5nnDevice::OutRect(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

flag TZy5nnDevice::SetCountFrames(int32_t Count) {
  if (!F.VarArea) return false;
  OutVar(VarCountFrames, Count);
  return true;
}
// Without a variable area the count reads -1, which cannot be mistaken for a stored count of 0.
int32_t TZy5nnDevice::CountFrames() { return F.VarArea ? InVar(VarCountFrames) : -1; }

double TZy5nnDevice::TimeCapture() {
  // Averaging takes 1 << mode frame times: mode 3 gives 8 times TimeFrame. The mask keeps the
  // shift below 32. Any other method takes one frame time.
  return F.AccumMethod == AccumAverage ? TimeFrame() * (1 << (F.AccumMode & 31)) : TimeFrame();
}
double TZy5nnDevice::TimeCaptureStb() {
  return F.AccumMethodStb == AccumAverage ? TimeFrame() * (1 << (F.AccumModeStb & 31))
                                          : TimeFrame();
}

// ---- Accumulation ----

flag TZy5nnDevice::SetAccumMode(uint8_t Mode) {
  // The base device holds only mode 0, so the call succeeds only when 0 is asked. Through
  // SetAccumValue that means 0 or 1 frames, since 1 also maps to mode 0.
  F.AccumMode = 0;
  return Mode == 0;
}
flag TZy5nnDevice::SetAccumValue(int32_t Frames) { return SetAccumMode(AccumModeFromFrames(Frames)); }
int32_t TZy5nnDevice::AccumValue() { return AccumFramesFromMode(F.AccumMode); }
flag TZy5nnDevice::SetAccumMethod(int32_t Method) { return acceptOnly(F.AccumMethod, Method, 0); }
int32_t TZy5nnDevice::CountAccumFrames() { return 0; }
flag TZy5nnDevice::SetAccumModeStb(uint8_t Mode) {
  F.AccumModeStb = 0;
  return Mode == 0;
}
flag TZy5nnDevice::SetAccumValueStb(int32_t Frames) {
  return SetAccumModeStb(AccumModeFromFrames(Frames));
}
int32_t TZy5nnDevice::AccumValueStb() { return AccumFramesFromMode(F.AccumModeStb); }
flag TZy5nnDevice::SetAccumMethodStb(int32_t Method) {
  return acceptOnly(F.AccumMethodStb, Method, 0);
}
int32_t TZy5nnDevice::CountAccumFramesStb() { return 0; }

// ---- DSP ----

flag TZy5nnDevice::SetDspOperation(uint8_t Op) {
  // As with accumulation, only operation 0 is held, and only asking for it succeeds.
  F.DspOperation = 0;
  return Op == 0;
}
flag TZy5nnDevice::SetDspLevel(int32_t Value) { return acceptOnly(F.DspLevel, Value, 0); }
flag TZy5nnDevice::SetRecurseIndex(int32_t Value) { return acceptOnly(F.RecurseIndex, Value, 0); }
flag TZy5nnDevice::SetDspWeight(int32_t Value) { return acceptOnly(F.DspWeight, Value, 0); }
flag TZy5nnDevice::WriteDspOperand(const void *Data, int32_t Bits, flag InverseOrder, flag Flag) {
  // The last argument selects the channel: 0 for capture here, 1 for strobe in the Stb variants.
  // Clearing passes null data with 8 bits. The base core refuses all of them.
  return WriteDspOperandCore(Data, Bits, InverseOrder, Flag, 0);
}
flag TZy5nnDevice::ClearDspOperand() { return WriteDspOperandCore(nullptr, 8, false, false, 0); }
flag TZy5nnDevice::SetDspOperationStb(uint8_t Op) {
  F.DspOperationStb = 0;
  return Op == 0;
}
flag TZy5nnDevice::SetDspLevelStb(int32_t Value) { return acceptOnly(F.DspLevelStb, Value, 0); }
flag TZy5nnDevice::SetRecurseIndexStb(int32_t Value) {
  return acceptOnly(F.RecurseIndexStb, Value, 0);
}
flag TZy5nnDevice::SetDspWeightStb(int32_t Value) { return acceptOnly(F.DspWeightStb, Value, 0); }
flag TZy5nnDevice::WriteDspOperandStb(const void *Data, int32_t Bits, flag InverseOrder,
                                      flag Flag) {
  return WriteDspOperandCore(Data, Bits, InverseOrder, Flag, 1);
}
flag TZy5nnDevice::ClearDspOperandStb() { return WriteDspOperandCore(nullptr, 8, false, false, 1); }

// ---- Statistics ----

flag TZy5nnDevice::SetHistogramMode(flag On) {
  F.HistogramMode = On;
  return true;
}
flag TZy5nnDevice::HistogramMode() { return F.HistogramMode; }
flag TZy5nnDevice::SetStatisticsChanel(int32_t Channel) {
  return acceptOnly(F.StatisticsChanel, Channel, 0);
}
int32_t TZy5nnDevice::StatisticsChanel() { return F.StatisticsChanel; }
void TZy5nnDevice::GetMinMax(int32_t *Min, int32_t *Max) {
  if (Min) *Min = F.FrameMin;
  if (Max) *Max = F.FrameMax;
}

namespace {
flag noHistogram(uint32_t **Data, int32_t *Count, int32_t *Bits) {
  // Each given output is set empty, so a caller never reads a stale pointer or count after the
  // false result.
  if (Data) *Data = nullptr;
  if (Count) *Count = 0;
  if (Bits) *Bits = 0;
  return false;
}
}  // namespace

flag TZy5nnDevice::GetHistogram(uint32_t **Data, int32_t *Count, int32_t *Bits) {
  return noHistogram(Data, Count, Bits);
}
flag TZy5nnDevice::GetHardHistogram(uint32_t **Data, int32_t *Count, int32_t *Bits) {
  return noHistogram(Data, Count, Bits);
}

// ---- Control panel, I/O, priority, banks, time, divider ----

int32_t TZy5nnDevice::ShowControlPanel(void *, int32_t, int32_t) { return 0; }
int32_t TZy5nnDevice::SetControlPanelPos(int32_t, int32_t) { return 0; }
int32_t TZy5nnDevice::GetControlPanelPos(int32_t, int32_t) { return 0; }
int32_t TZy5nnDevice::HideControlPanel() { return 0; }
flag TZy5nnDevice::SetIoDirection(int32_t) { return false; }
int32_t TZy5nnDevice::WaitPulse(int32_t, int32_t, int32_t, flag, int32_t) { return 0; }
void TZy5nnDevice::OutPort(int32_t) {}
int32_t TZy5nnDevice::InPort() { return 0; }

flag TZy5nnDevice::OutSyncPulse(uint32_t Line, uint32_t Kind) {
  if (!F.VarArea || Line < 1 || Line > 4 || Kind > 2) return false;
  const int32_t mask = 1 << (Line - 1);
  if ((F.IoDirection & mask) == 0) return false;
  OutVar(VarSyncPulse0, Kind >= 1 ? mask : 0);
  OutVar(VarSyncPulse1, Kind == 2 ? mask : 0);
  OutVar(VarSyncPulse2, Kind == 0 ? 15 : (mask ^ 15));
  return true;
}

// No capture thread is ever created: the priority reads as normal and cannot be set.
flag TZy5nnDevice::SetCapturePriority(uint8_t) { return false; }
uint8_t TZy5nnDevice::CapturePriority() { return PriorityNormal; }

flag TZy5nnDevice::WriteBank(const void *, int32_t, uint32_t, uint32_t) { return false; }
flag TZy5nnDevice::ReadBank(void *, int32_t, uint32_t, uint32_t) { return false; }
flag TZy5nnDevice::ClearBank(int32_t, uint32_t, uint32_t, int32_t) { return false; }
int32_t TZy5nnDevice::SetTime(TDeviceTime) { return 0; }
int32_t TZy5nnDevice::GetTime(TDeviceTime *) { return 0; }
int32_t TZy5nnDevice::GetTimeBeginCapture(TDeviceTime *) { return 0; }
// Only divider 1 is accepted, and nothing is stored; F.FreqDivider stays at the 1 set in the
// constructor.
flag TZy5nnDevice::SetFreqDivider(int32_t Divider) { return Divider == 1; }
