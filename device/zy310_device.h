// TZy310Device: the simulated frame grabber. It draws a moving test picture on every tick
// of the library's frame timer and hands out its capture and strobe windows through
// look-up tables; its signal is fixed to the 625-line default.
#pragma once

#include <cstdint>
#include <vector>

#include "zy310_lut.h"
#include "zy310_picture.h"
#include "zy5nn_device.h"

// The one signal of the model: the 625-line default.
constexpr TTvSignal Zy310Signal{-1, 64000, 944, 625, 768, 576, 158, 22, 0, 0};

// Bytes of each frame buffer (capture, strobe), as the description record says.
constexpr int32_t Zy310BufferSize = 1048576;

// The description record the model reports after Open (names and ids written by Open).
const TDeviceInfo &Zy310InfoTemplate();

class TZy310Device : public TZy5nnDevice {
 public:
  TZy310Device();
  ~TZy310Device() override;

  uint8_t DeviceBlock[ZyAreaSize] = {};  // registers, their shadow and the variables
  uint8_t CaptureLut[LutSize] = {};
  uint8_t StrobeLut[LutSize] = {};
  TZy310Picture Picture;

  void Reserved0() override;
  void Reserved1() override;
  void ValidateWindow(int32_t Changed) override;
  void ValidateWindowStb(int32_t Changed) override;
  void ValidateWindowOut(int32_t Changed) override;
  flag Reserved12() override;
  int32_t Reserved13() override;
  void Tick() override;
  int32_t Open(const char *DeviceName, const char *FirmwareName) override;
  void Close() override;
  flag SetInSignal(TTvSignal Signal) override;
  flag SetOutSignal(TTvSignal Signal) override;
  flag CheckInSignal() override;
  flag SetBrightness(int32_t Value) override;
  flag SetContrast(int32_t Value) override;
  flag AutoBrightnessContrast(TDeviceCallback Callback) override;
  flag SetVideoIn(int32_t Input) override;
  flag SetADCBits(int32_t Bits) override;
  flag SetDACBits(int32_t Bits) override;
  flag SetImageBits(int32_t Bits) override;
  flag SetImageBitsOut(int32_t Bits) override;
  flag SetShowOut(flag Value) override;
  flag SetOneFieldMode(flag Value) override;
  flag SetCaptureMode(int32_t Mode) override;
  flag StartCaptureFrame(TDeviceCallback Callback) override;
  flag StartCaptureStrobe(TDeviceCallback Callback) override;
  flag CaptureFrame(void *Dest, flag Reserved) override;
  flag CaptureStrobe(void *Dest, flag Reserved) override;
  void *DmaBufferPtrStb() override;
  int32_t StartOutFrame(void *Frame) override;
  int32_t OutFrame(void *Frame) override;
  flag SetAccumMode(uint8_t Mode) override;
  flag SetAccumMethod(int32_t Method) override;
  int32_t CountAccumFrames() override;
  flag SetDspOperation(uint8_t Op) override;
  flag SetStatisticsChanel(int32_t Channel) override;
  flag GetHistogram(uint32_t **Data, int32_t *Count, int32_t *Bits) override;
  flag SetIoDirection(int32_t Mask) override;
  int32_t WaitPulse(int32_t A1, int32_t A2, int32_t A3, flag A4, int32_t A5) override;
  void OutPort(int32_t Value) override;
  int32_t InPort() override;
  flag WriteBank(const void *Src, int32_t Bank, uint32_t Offset, uint32_t Size) override;
  flag ReadBank(void *Dest, int32_t Bank, uint32_t Offset, uint32_t Size) override;
  flag ClearBank(int32_t Bank, uint32_t Offset, uint32_t Size, int32_t Spare) override;

 private:
  // One window of the tick: copied out of the picture, one-field duplicated, handed over.
  void DeliverWindow(const TTvSignal &Win, const uint8_t *Lut, uint8_t *Buffer,
                     TDeviceCallback Callback, uint8_t *Continue);
  void CopyOut(void *Dest, int32_t ImageBits, const TTvSignal &Win, const void *Buffer);
  // Checks and aligns a bank request; false when it is refused.
  bool BankRange(uint32_t &Offset, uint32_t &Size);

  std::vector<uint8_t> CaptureBuffer, StrobeBuffer;
  std::vector<uint32_t> Histogram;
};
