// Configuration block of the base device: its checksum, writing a block (GetCfg), checking
// and applying one (SetCfg) and the default presets (SetCfgDefault). The body is also the
// device's own store of per-input presets, kept in F.CfgBody.
#include <algorithm>
#include <cstring>

#include "zy5nn_device.h"

static_assert(sizeof(TZy5nnFields::CfgBody) == sizeof(TDeviceCfgBody));

uint16_t CfgChecksum(int32_t Count, const void *Data) {
  if (!Data || Count < 1) return 0;
  const uint8_t *bytes = static_cast<const uint8_t *>(Data);
  uint32_t lo = 0, hi = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const uint32_t sum = lo + bytes[i];
    lo = sum & 0xFF;
    if (i + 1 < Count) hi = (hi + bytes[i] + (sum >> 8)) & 0xFF;
  }
  return static_cast<uint16_t>(hi << 8 | lo);
}

// Settings of the block: body field, how the device reads it, and its setter. Each table is
// in the order in which an accepted block applies it.
//
// Capture and strobe window of an input preset, after the sampling length and width.
#define ZY_CFG_PRESET_WINDOW(X)           \
  X(Height, Height(), SetHeight)          \
  X(Left, Left(), SetLeft)                \
  X(Top, Top(), SetTop)                   \
  X(WidthStb, WidthStb(), SetWidthStb)    \
  X(HeightStb, HeightStb(), SetHeightStb) \
  X(LeftStb, LeftStb(), SetLeftStb)       \
  X(TopStb, TopStb(), SetTopStb)
// Picture and synchronisation of an input preset, after its windows.
#define ZY_CFG_PRESET_PICTURE(X)                   \
  X(Brightness, F.Brightness, SetBrightness)       \
  X(Contrast, F.Contrast, SetContrast)             \
  X(OffsetBlack, F.OffsetBlack, SetOffsetBlack)    \
  X(CaptureRange, F.CaptureRange, SetCaptureRange) \
  X(ExternalSyncMode, F.ExternalSyncMode, SetExternalSyncMode)
// Output window, after its sampling length and width.
#define ZY_CFG_OUTPUT_WINDOW(X)           \
  X(HeightOut, HeightOut(), SetHeightOut) \
  X(LeftOut, LeftOut(), SetLeftOut)       \
  X(TopOut, TopOut(), SetTopOut)
// Settings shared by all inputs: the accumulation methods first, then the rest.
#define ZY_CFG_SHARED(X) ZY_CFG_ACCUM_METHODS(X) ZY_CFG_SHARED_REST(X)
#define ZY_CFG_ACCUM_METHODS(X)                   \
  X(AccumMethod, F.AccumMethod, SetAccumMethod) \
  X(AccumMethodStb, F.AccumMethodStb, SetAccumMethodStb)
#define ZY_CFG_SHARED_REST(X)                                  \
  X(AccumValue, AccumValue(), SetAccumValue)                   \
  X(AccumValueStb, AccumValueStb(), SetAccumValueStb)          \
  X(DspOperation, F.DspOperation, SetDspOperation)             \
  X(DspOperationStb, F.DspOperationStb, SetDspOperationStb)    \
  X(DspLevel, F.DspLevel, SetDspLevel)                         \
  X(DspLevelStb, F.DspLevelStb, SetDspLevelStb)                \
  X(ContrastMul, F.ContrastMul, SetContrastMul)                \
  X(ContrastOfs, F.ContrastOfs, SetContrastOfs)                \
  X(ContrastMulStb, F.ContrastMulStb, SetContrastMulStb)       \
  X(ContrastOfsStb, F.ContrastOfsStb, SetContrastOfsStb)       \
  X(FilterMode, F.FilterMode, SetFilterMode)                   \
  X(StatisticsChanel, F.StatisticsChanel, SetStatisticsChanel) \
  X(HistogramMode, F.HistogramMode, SetHistogramMode)          \
  X(ShowOut, F.ShowOut, SetShowOut)                            \
  X(OneFieldMode, F.OneFieldMode, SetOneFieldMode)             \
  X(SyncInOutSignals, F.SyncInOutSignals, SetSyncInOutSignals) \
  X(ShowStrobeRect, F.ShowStrobeRect, SetShowStrobeRect)

namespace {

using TSetter = void (TZy5nnDevice::*)(int32_t);

bool isPresetInput(int32_t Input) { return Input >= 1 && Input <= ZY_CFG_INPUTS; }

// The input whose preset a block applies. The block's word is taken when the device has
// that input and the body a preset for it; any other value selects input 1.
int32_t presetInput(int32_t word, const TDeviceInfo &info) {
  return word >= 1 && word <= std::min<int32_t>(info.InputsCount, ZY_CFG_INPUTS) ? word : 1;
}

// Shortening the line narrows the window first, so that the window fits every line it is
// set on; otherwise the line grows first.
void setLineAndWidth(TZy5nnDevice &d, int32_t lenLine, int32_t width, int32_t signalLenLine,
                     TSetter setLenLine, TSetter setWidth) {
  if (lenLine < signalLenLine) {
    (d.*setWidth)(width);
    (d.*setLenLine)(lenLine);
  } else {
    (d.*setLenLine)(lenLine);
    (d.*setWidth)(width);
  }
}

bool blockAccepted(const TDeviceCfg &cfg, const TDeviceInfo &info) {
  const TDeviceCfgHeader &h = cfg.Header;
  return std::memcmp(h.Magic, ZY_CFG_MAGIC, ZY_CFG_MAGIC_LEN) == 0 && h.DeviceId == info.DeviceId &&
         h.DeviceSubId == info.DeviceSubId && h.BodySize == ZY_CFG_BODY_SIZE &&
         h.Checksum == CfgChecksum(ZY_CFG_BODY_SIZE, &cfg.Body);
}

// `keepHeldMethods`: an accumulation method the device already holds is not set again. A
// device that offers neither method answers each with the other, so restoring its own block
// would otherwise flip the method on every start.
void applyShared(TZy5nnDevice &d, const TDeviceCfgBody &b, bool keepHeldMethods) {
#define ZY_APPLY_METHOD(Field, Get, Set) \
  if (!keepHeldMethods || b.Field != d.Get) d.Set(b.Field);
  ZY_CFG_ACCUM_METHODS(ZY_APPLY_METHOD)
#undef ZY_APPLY_METHOD
#define ZY_APPLY(Field, Get, Set) d.Set(b.Field);
  ZY_CFG_SHARED_REST(ZY_APPLY)
#undef ZY_APPLY
}

}  // namespace

// ---- Presets ----

TDeviceCfgBody TZy5nnDevice::CfgPresets() const {
  TDeviceCfgBody b;
  std::memcpy(&b, F.CfgBody, sizeof b);
  return b;
}

void TZy5nnDevice::StoreCfgPresets(const TDeviceCfgBody &Body) {
  std::memcpy(F.CfgBody, &Body, sizeof Body);
}

void TZy5nnDevice::SaveInputWindows(TDeviceCfgBody &Body, int32_t Input) {
  if (!isPresetInput(Input)) return;
  const int i = Input - 1;
  Body.InSignal[i] = F.InSignal;
  Body.LenLine[i] = LenLine();
  Body.Width[i] = Width();
#define ZY_SAVE(Field, Get, Set) Body.Field[i] = Get;
  ZY_CFG_PRESET_WINDOW(ZY_SAVE)
#undef ZY_SAVE
}

void TZy5nnDevice::SaveOutputWindow(TDeviceCfgBody &Body) {
  Body.OutSignal = F.OutSignal;
  Body.LenLineOut = LenLineOut();
  Body.WidthOut = WidthOut();
#define ZY_SAVE(Field, Get, Set) Body.Field = Get;
  ZY_CFG_OUTPUT_WINDOW(ZY_SAVE)
#undef ZY_SAVE
}

void TZy5nnDevice::ApplyInputWindows(const TDeviceCfgBody &Body, int32_t Input) {
  if (!isPresetInput(Input)) return;
  const int i = Input - 1;
  SetInSignal(Body.InSignal[i]);
  setLineAndWidth(*this, Body.LenLine[i], Body.Width[i], F.InSignal.LenLine,
                  &TZy5nnDevice::SetLenLine, &TZy5nnDevice::SetWidth);
#define ZY_APPLY(Field, Get, Set) Set(Body.Field[i]);
  ZY_CFG_PRESET_WINDOW(ZY_APPLY)
#undef ZY_APPLY
}

void TZy5nnDevice::ApplyOutputWindow(const TDeviceCfgBody &Body) {
  SetOutSignal(Body.OutSignal);
  setLineAndWidth(*this, Body.LenLineOut, Body.WidthOut, F.OutSignal.LenLine,
                  &TZy5nnDevice::SetLenLineOut, &TZy5nnDevice::SetWidthOut);
#define ZY_APPLY(Field, Get, Set) Set(Body.Field);
  ZY_CFG_OUTPUT_WINDOW(ZY_APPLY)
#undef ZY_APPLY
}

// ---- The block ----

int32_t TZy5nnDevice::GetCfgBlockSize() { return ZY_CFG_BLOCK_SIZE; }

// Saves the current input's preset and the shared settings into CfgBody, then writes the
// block. A device that has not chosen an input yet (VideoIn 0) leaves the presets alone.
void TZy5nnDevice::GetCfg(void *Dest) {
  if (!Dest) return;
  TDeviceCfgBody b = CfgPresets();
  const int32_t n = F.VideoIn;
  if (isPresetInput(n)) {
    b.VideoIn = n;
    SaveInputWindows(b, n);
#define ZY_SAVE(Field, Get, Set) b.Field[n - 1] = Get;
    ZY_CFG_PRESET_PICTURE(ZY_SAVE)
#undef ZY_SAVE
  }
  SaveOutputWindow(b);
#define ZY_SAVE(Field, Get, Set) b.Field = Get;
  ZY_CFG_SHARED(ZY_SAVE)
#undef ZY_SAVE
  b.ReservedCfg1 = F.ReservedCfg1;
  b.ReservedCfg2 = F.ReservedCfg2;
  StoreCfgPresets(b);

  TDeviceCfg cfg{};
  std::memcpy(cfg.Header.Magic, ZY_CFG_MAGIC, ZY_CFG_MAGIC_LEN);
  cfg.Header.DeviceId = F.DeviceInfo.DeviceId;
  cfg.Header.DeviceSubId = F.DeviceInfo.DeviceSubId;
  cfg.Header.BodySize = ZY_CFG_BODY_SIZE;
  cfg.Header.HeaderSize = ZY_CFG_HEADER_SIZE;
  cfg.Body = b;
  cfg.Header.Checksum = CfgChecksum(ZY_CFG_BODY_SIZE, &cfg.Body);
  std::memcpy(Dest, &cfg, sizeof cfg);
}

// Every value goes through its setter, so the device keeps what it supports; only an
// accumulation method the device already holds is left as it is. The output comes from the
// block as received: switching the input may rewrite CfgBody's copy.
flag TZy5nnDevice::SetCfg(const void *Src) {
  if (!Src) return false;
  TDeviceCfg cfg;
  std::memcpy(&cfg, Src, sizeof cfg);
  if (!blockAccepted(cfg, F.DeviceInfo)) return false;
  const TDeviceCfgBody &received = cfg.Body;
  StoreCfgPresets(received);

  const int32_t n = presetInput(received.VideoIn, F.DeviceInfo);
  ApplyInputWindows(received, n);
#define ZY_APPLY(Field, Get, Set) Set(received.Field[n - 1]);
  ZY_CFG_PRESET_PICTURE(ZY_APPLY)
#undef ZY_APPLY
  F.VideoIn = n;
  SetVideoIn(n);
  ApplyOutputWindow(received);
  applyShared(*this, received, true);
  F.ReservedCfg1 = received.ReservedCfg1;
  F.ReservedCfg2 = received.ReservedCfg2;
  return true;
}

// Every input gets the default signal with its whole active area at the top left corner.
// The shared words of CfgBody stay: the next GetCfg rewrites them from the device.
flag TZy5nnDevice::SetCfgDefault() {
  const TTvSignal &s = F.DefaultSignal;
  TDeviceCfgBody b = CfgPresets();
  for (int i = 0; i < ZY_CFG_INPUTS; ++i) {
    b.Brightness[i] = b.Contrast[i] = 128;
    b.OffsetBlack[i] = F.OffsetBlack;
    b.InSignal[i] = s;
    b.LenLine[i] = s.LenLine;
    b.Width[i] = b.WidthStb[i] = s.ActiveLen;
    b.Height[i] = b.HeightStb[i] = s.ActiveLines;
    b.Left[i] = b.Top[i] = b.LeftStb[i] = b.TopStb[i] = 0;
    b.CaptureRange[i] = b.ExternalSyncMode[i] = 0;
  }
  StoreCfgPresets(b);
  F.VideoIn = 1;
  SetInSignal(s);
  SetCaptureRange(0);
  SetExternalSyncMode(0);
  SetOutSignal(s);
  SetBrightness(128);
  SetContrast(128);
  SetOffsetBlack(F.OffsetBlack);
  SetVideoIn(1);
  TDeviceCfgBody defaults{};
  defaults.ShowOut = true;
  applyShared(*this, defaults, false);
  F.ReservedCfg1 = F.ReservedCfg2 = 0;
  return true;
}
