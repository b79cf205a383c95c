// TZy5nnDevice: the base device. Holds every setting, limit, window and preset of a device
// and answers every operation as a device that lacks the feature would. A model derives
// from it and overrides what it supports.
#pragma once

#include <cstdint>

#include "zy_device_cfg.h"
#include "zy_device_types.h"

using flag = uint8_t;  // one-byte Boolean: 0 false, non-zero true

// Limits of one window, stored in absolute terms (line-start samples, field lines).
struct TWinLimits {
  int32_t LeftMin, TopMin, WidthMin, HeightMin, LeftMax, TopMax, WidthMax, HeightMax;
};

// Every field of the device, in declaration order; zero-filled at construction.
struct TZy5nnFields {
  flag Opened;
  void *Driver;         // driver object; never created here
  void *CaptureThread;  // capture thread object; never created here
  uint8_t *RegisterArea;
  uint8_t *RegisterShadow;  // 8 bytes per register, entry of register k at byte 2k
  uint8_t *VarArea;
  void *Buffers[4];  // 0 capture, 1 strobe
  int32_t BufferIndex;
  int32_t DmaSequenceMode;
  uint16_t *LutTable;  // never set
  int32_t CfgBody[200];
  TTvSignal InSignal;
  TTvSignal CaptureWin, StrobeWin, OutWin;
  TTvSignal OutSignal;
  int32_t FieldFactorIn, FieldFactorOut;
  TWinLimits CaptureLimits, OutLimits, StrobeLimits;
  int32_t LenLineMin, LenLineMax, LenLineMinOut, LenLineMaxOut;
  int32_t LenLineTolerance;  // percent, at most 50
  int32_t BufferSizeIn, BufferSizeOut;
  int32_t SignalFlags;  // bit 0 input signal set, bit 1 output signal set
  int32_t StatisticsChanel;
  flag HistogramMode;
  uint32_t *HistogramBuffer;  // 2^ADCMax bins, owned by the model
  flag PersonalMode;
  int32_t FrameMin, FrameMax;
  int32_t ADCBits, ADCBitsStb, DACBits;
  int32_t BytesPerPixelIn, BytesPerPixelOut, BytesPerPixelStb;
  int32_t ImageBits, ImageBitsStb, ImageBitsOut;
  uint8_t AccumMode, AccumModeStb;
  int32_t RecurseIndex, RecurseIndexStb;
  int32_t AccumMethod, AccumMethodStb;
  int32_t ContrastMul, ContrastOfs, ContrastMulStb, ContrastOfsStb;
  uint8_t DspOperation;
  int32_t DspLevel;
  uint8_t DspOperationStb;
  int32_t DspLevelStb;
  flag InverseOrderLines, InverseOrderLinesOut, SerialOrderFrames, SerialOrderFramesOut,
      ScalingMode, ThroughMode, ShowOut, OneFieldMode;
  TDeviceInfo DeviceInfo;
  flag ShowStrobeRect, SyncInOutSignals;
  int32_t CaptureMode;
  int32_t VideoIn;  // 1-based, 0 until an input is chosen
  int32_t Brightness, Contrast, OffsetBlack;
  int32_t IoDirection;
  int32_t FilterMode;
  TDeviceCallback CaptureCallback, StrobeCallback;
  TDeviceCallback SpareCallback1, SpareCallback2;  // cleared by SetCaptureMode, never set
  int32_t ReservedCfg1, ReservedCfg2;
  double TimeFrame, TimeFrameOut;  // seconds
  int32_t CaptureRange;
  int32_t FieldsShowMode;
  int32_t ExternalSyncMode;
  int32_t DspWeight, DspWeightStb;
  int32_t FreqDivider;
  TTvSignal DefaultSignal;
};

// Byte sizes of the register and variable areas; a model points them at its own block.
constexpr int32_t ZyAreaSize = 16384;

// Variables the device itself uses, by byte offset in VarArea.
enum : int32_t {
  VarMinMax = 156, VarCpuCount = 272, VarCpuCountStb = 280, VarCountFrames = 304,
  VarSyncPulse0 = 308, VarSyncPulse1 = 312, VarSyncPulse2 = 316
};

// Change codes passed to the window validators.
enum : int32_t {
  WinChangedAll = 0, WinChangedLenLine = 1, WinChangedWidth = 2, WinChangedHeight = 3,
  WinChangedLeft = 4, WinChangedTop = 5
};

// X rounded to the nearest integer, halves to even. NaN, infinities and results outside
// int64 give INT64_MIN (the processor's "integer indefinite"); an int32 field that takes a
// rounded value keeps its low 32 bits.
int64_t Nearest(long double X);

// Checksum of a configuration block body: the low byte is the byte sum modulo 256, the high
// byte an add-with-carry sum of every byte but the last. Count < 1 or no data gives 0.
uint16_t CfgChecksum(int32_t Count, const void *Data);

// Accumulation codes: log2 of the frames averaged, and back.
uint8_t AccumModeFromFrames(int32_t Frames);
int32_t AccumFramesFromMode(uint8_t Mode);

class TZy5nnDevice {
 public:
  TZy5nnDevice();
  virtual ~TZy5nnDevice();
  TZy5nnDevice(const TZy5nnDevice &) = delete;
  TZy5nnDevice &operator=(const TZy5nnDevice &) = delete;

  TZy5nnFields F{};

  // Non-virtual routines of the base.
  void GetDeviceInfo(TDeviceInfo *Info);
  void GetInSignal(TTvSignal *Signal);
  void GetOutSignal(TTvSignal *Signal);
  bool CheckSignalFields(TTvSignal Signal, int32_t Output);
  int32_t CaptureMode();
  void WinToCentre();
  void WinStbToCentre();
  void WinOutToCentre();
  void GetDriverInfo(TDriverInfo *Info);
  int32_t InReg(int32_t Offset);
  void OutReg(int32_t Offset, int32_t Value);
  int32_t InVar(int32_t Offset);
  void OutVar(int32_t Offset, int32_t Value);
  int64_t ReadVar64(int32_t Offset);
  static int64_t CurrentCpuCount();

  // Per-input presets kept in F.CfgBody (zy5nn_cfg.cpp); Input is 1 to ZY_CFG_INPUTS,
  // any other input is ignored. Windows are saved as their getters read them and applied
  // through their setters, the sampling length and width in the order that keeps the
  // window inside the line.
  TDeviceCfgBody CfgPresets() const;
  void StoreCfgPresets(const TDeviceCfgBody &Body);
  void SaveInputWindows(TDeviceCfgBody &Body, int32_t Input);
  void SaveOutputWindow(TDeviceCfgBody &Body);
  void ApplyInputWindows(const TDeviceCfgBody &Body, int32_t Input);
  void ApplyOutputWindow(const TDeviceCfgBody &Body);

  // Virtual operations, in slot order (0 to 192).
  virtual void Reserved0();
  virtual void Reserved1();
  virtual void Reserved2();
  virtual void ValidateWindow(int32_t Changed);
  virtual void ValidateWindowStb(int32_t Changed);
  virtual void ValidateWindowOut(int32_t Changed);
  virtual void Reserved6();
  virtual void Reserved7();
  virtual void Reserved8();
  virtual void Reserved9();
  virtual void Reserved10();
  virtual void Reserved11();
  virtual flag Reserved12();
  virtual int32_t Reserved13();
  virtual void Tick();
  virtual flag WriteDspOperandCore(const void *Data, int32_t Bits, flag InverseOrder, flag Flag,
                                   int32_t Strobe);
  virtual int32_t Open(const char *DeviceName, const char *FirmwareName);
  virtual void Close();
  virtual flag SetInSignal(TTvSignal Signal);
  virtual flag SetOutSignal(TTvSignal Signal);
  virtual flag CheckInSignal();
  virtual flag SetCaptureRange(int32_t Flags);
  virtual flag SetExternalSyncMode(int32_t Mode);
  virtual flag SetBrightness(int32_t Value);
  virtual flag SetContrast(int32_t Value);
  virtual flag SetOffsetBlack(int32_t Value);
  virtual flag AutoBrightnessContrast(TDeviceCallback Callback);
  virtual flag SetContrastMul(int32_t Value);
  virtual flag SetContrastOfs(int32_t Value);
  virtual flag SetContrastMulStb(int32_t Value);
  virtual flag SetContrastOfsStb(int32_t Value);
  virtual flag SetLUT(const void *Table);
  virtual void GetLUT(uint16_t *Table);
  virtual flag SetFilterMode(int32_t Mode);
  virtual flag SetVideoIn(int32_t Input);
  virtual flag SetPersonalMode(flag Value);
  virtual flag SetADCBits(int32_t Bits);
  virtual flag SetADCBitsStb(int32_t Bits);
  virtual flag SetDACBits(int32_t Bits);
  virtual flag SetImageBits(int32_t Bits);
  virtual flag SetImageBitsStb(int32_t Bits);
  virtual flag SetImageBitsOut(int32_t Bits);
  virtual int32_t ADCBits();
  virtual int32_t ADCBitsStb();
  virtual int32_t DACBits();
  virtual int32_t ADCMax();
  virtual int32_t DACMax();
  virtual int32_t ImageBits();
  virtual int32_t ImageBitsStb();
  virtual int32_t ImageBitsOut();
  virtual flag SetInverseOrderLines(flag Value);
  virtual flag SetSerialOrderFrames(flag Value);
  virtual flag SetSerialOrderFields(flag Value);
  virtual flag SetFieldsShowMode(int32_t Mode);
  virtual flag SetInverseOrderLinesOut(flag Value);
  virtual flag SetSerialOrderFramesOut(flag Value);
  virtual flag SetSerialOrderFieldsOut(flag Value);
  virtual flag SetScalingMode(uint8_t Value);
  virtual flag SetShowOut(flag Value);
  virtual flag SetOneFieldMode(flag Value);
  virtual flag SetSyncInOutSignals(flag Value);
  virtual flag SetShowStrobeRect(flag Value);
  virtual void Synchronize(void (*Method)());
  virtual flag SetCaptureMode(int32_t Mode);
  virtual flag StartCaptureFrame(TDeviceCallback Callback);
  virtual flag StartCaptureStrobe(TDeviceCallback Callback);
  virtual flag CaptureFrame(void *Dest, flag Reserved);
  virtual flag CaptureStrobe(void *Dest, flag Reserved);
  virtual void *DmaBufferPtr();
  virtual void *DmaBufferPtrStb();
  virtual flag DmaSequenceMode();
  virtual int64_t CpuCount();
  virtual int64_t CpuCountStb();
  virtual int32_t StartOutFrame(void *Frame);
  virtual int32_t OutFrame(void *Frame);
  virtual int32_t OutRect(int32_t A1, int32_t A2, int32_t A3, int32_t A4, int32_t A5);
  virtual flag SetCountFrames(int32_t Count);
  virtual int32_t CountFrames();
  virtual double TimeCapture();
  virtual double TimeCaptureStb();
  virtual double FreqPixel();
  virtual double FreqPixelOut();
  virtual double TimeFrame();
  virtual double TimeFrameOut();
  virtual double FreqFrame();
  virtual double FreqFrameOut();
  // Capture window (86 to 105).
  virtual void SetLeft(int32_t Value);
  virtual int32_t Left();
  virtual int32_t LeftMin();
  virtual int32_t LeftMax();
  virtual void SetTop(int32_t Value);
  virtual int32_t Top();
  virtual int32_t TopMin();
  virtual int32_t TopMax();
  virtual void SetWidth(int32_t Value);
  virtual int32_t Width();
  virtual int32_t WidthMin();
  virtual int32_t WidthMax();
  virtual void SetHeight(int32_t Value);
  virtual int32_t Height();
  virtual int32_t HeightMin();
  virtual int32_t HeightMax();
  virtual void SetLenLine(int32_t Value);
  virtual int32_t LenLine();
  virtual int32_t LenLineMin();
  virtual int32_t LenLineMax();
  // Output window (106 to 125).
  virtual void SetLeftOut(int32_t Value);
  virtual int32_t LeftOut();
  virtual int32_t LeftMinOut();
  virtual int32_t LeftMaxOut();
  virtual void SetTopOut(int32_t Value);
  virtual int32_t TopOut();
  virtual int32_t TopMinOut();
  virtual int32_t TopMaxOut();
  virtual void SetWidthOut(int32_t Value);
  virtual int32_t WidthOut();
  virtual int32_t WidthMinOut();
  virtual int32_t WidthMaxOut();
  virtual void SetHeightOut(int32_t Value);
  virtual int32_t HeightOut();
  virtual int32_t HeightMinOut();
  virtual int32_t HeightMaxOut();
  virtual void SetLenLineOut(int32_t Value);
  virtual int32_t LenLineOut();
  virtual int32_t LenLineMinOut();
  virtual int32_t LenLineMaxOut();
  // Strobe window (126 to 141).
  virtual void SetLeftStb(int32_t Value);
  virtual int32_t LeftStb();
  virtual int32_t LeftMinStb();
  virtual int32_t LeftMaxStb();
  virtual void SetTopStb(int32_t Value);
  virtual int32_t TopStb();
  virtual int32_t TopMinStb();
  virtual int32_t TopMaxStb();
  virtual void SetWidthStb(int32_t Value);
  virtual int32_t WidthStb();
  virtual int32_t WidthMinStb();
  virtual int32_t WidthMaxStb();
  virtual void SetHeightStb(int32_t Value);
  virtual int32_t HeightStb();
  virtual int32_t HeightMinStb();
  virtual int32_t HeightMaxStb();
  // Accumulation (142 to 151).
  virtual flag SetAccumMode(uint8_t Mode);
  virtual flag SetAccumValue(int32_t Frames);
  virtual int32_t AccumValue();
  virtual flag SetAccumMethod(int32_t Method);
  virtual int32_t CountAccumFrames();
  virtual flag SetAccumModeStb(uint8_t Mode);
  virtual flag SetAccumValueStb(int32_t Frames);
  virtual int32_t AccumValueStb();
  virtual flag SetAccumMethodStb(int32_t Method);
  virtual int32_t CountAccumFramesStb();
  // DSP (152 to 163).
  virtual flag SetDspOperation(uint8_t Op);
  virtual flag SetDspLevel(int32_t Value);
  virtual flag SetRecurseIndex(int32_t Value);
  virtual flag SetDspWeight(int32_t Value);
  virtual flag WriteDspOperand(const void *Data, int32_t Bits, flag InverseOrder, flag Flag);
  virtual flag ClearDspOperand();
  virtual flag SetDspOperationStb(uint8_t Op);
  virtual flag SetDspLevelStb(int32_t Value);
  virtual flag SetRecurseIndexStb(int32_t Value);
  virtual flag SetDspWeightStb(int32_t Value);
  virtual flag WriteDspOperandStb(const void *Data, int32_t Bits, flag InverseOrder, flag Flag);
  virtual flag ClearDspOperandStb();
  // Statistics (164 to 170).
  virtual flag SetHistogramMode(flag On);
  virtual flag HistogramMode();
  virtual flag SetStatisticsChanel(int32_t Channel);
  virtual int32_t StatisticsChanel();
  virtual void GetMinMax(int32_t *Min, int32_t *Max);
  virtual flag GetHistogram(uint32_t **Data, int32_t *Count, int32_t *Bits);
  virtual flag GetHardHistogram(uint32_t **Data, int32_t *Count, int32_t *Bits);
  // Configuration block (171 to 174).
  virtual int32_t GetCfgBlockSize();
  virtual void GetCfg(void *Dest);
  virtual flag SetCfg(const void *Src);
  virtual flag SetCfgDefault();
  // Control panel (175 to 178).
  virtual int32_t ShowControlPanel(void *Parent, int32_t Mode, int32_t Reserved);
  virtual int32_t SetControlPanelPos(int32_t X, int32_t Y);
  virtual int32_t GetControlPanelPos(int32_t X, int32_t Y);
  virtual int32_t HideControlPanel();
  // I/O lines (179 to 183).
  virtual flag SetIoDirection(int32_t Mask);
  virtual int32_t WaitPulse(int32_t A1, int32_t A2, int32_t A3, flag A4, int32_t A5);
  virtual void OutPort(int32_t Value);
  virtual int32_t InPort();
  virtual flag OutSyncPulse(uint32_t Line, uint32_t Kind);
  // Capture thread (184, 185).
  virtual flag SetCapturePriority(uint8_t Priority);
  virtual uint8_t CapturePriority();
  // Banks (186 to 188).
  virtual flag WriteBank(const void *Src, int32_t Bank, uint32_t Offset, uint32_t Size);
  virtual flag ReadBank(void *Dest, int32_t Bank, uint32_t Offset, uint32_t Size);
  virtual flag ClearBank(int32_t Bank, uint32_t Offset, uint32_t Size, int32_t Spare);
  // Time (189 to 191) and divider (192).
  virtual int32_t SetTime(TDeviceTime Time);
  virtual int32_t GetTime(TDeviceTime *Time);
  virtual int32_t GetTimeBeginCapture(TDeviceTime *Time);
  virtual flag SetFreqDivider(int32_t Divider);

 protected:
  // Base answer of a setter that accepts only `accepted`: stores it, true iff asked for it.
  static flag acceptOnly(int32_t &field, int32_t asked, int32_t accepted) {
    field = accepted;
    return asked == accepted;
  }
  // True when [Offset, Offset + size) lies inside an area of ZyAreaSize bytes.
  static bool inArea(const uint8_t *area, int32_t Offset, int32_t size) {
    return area && Offset >= 0 && Offset <= ZyAreaSize - size;
  }
};
