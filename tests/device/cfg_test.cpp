// Configuration block of the base device, in process: checksum, the block GetCfg writes,
// what SetCfg refuses and the order in which it applies a block, and SetCfgDefault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model_info.h"
#include "zy5nn_device.h"

namespace {

using TCalls = std::vector<std::string>;

// A base device with the model's ids and limits whose picture and processing setters accept
// any value, as a model with every feature would, and which logs every setter the block
// reaches ("SetWidth 700"; a signal is logged by its LenLine).
class TCfgDevice : public TZy5nnDevice {
 public:
  // Every logged setter call, in order, as name and value. SetAccumMode and SetAccumModeStb are
  // not logged, so the expected lists leave them out.
  TCalls Calls;
  // Copying the model's info gives the device the ids that Sealed writes, so sealed blocks pass
  // the header check.
  TCfgDevice() { F.DeviceInfo = ModelInfo(); }

// Logs, then stores the value straight into the field with no range check, so whatever the block
// carries reads back unchanged through F.
#define ZY_STORE(Name, Type, Field) \
  flag Name(Type Value) override {  \
    log(#Name, Value);              \
    F.Field = Value;                \
    return true;                    \
  }
// Logs, then runs the base setter, so the base device's window and line-length handling still
// decides what is stored.
#define ZY_PASS(Name)                 \
  void Name(int32_t Value) override { \
    log(#Name, Value);                \
    TZy5nnDevice::Name(Value);        \
  }
  ZY_STORE(SetBrightness, int32_t, Brightness)
  ZY_STORE(SetContrast, int32_t, Contrast)
  ZY_STORE(SetOffsetBlack, int32_t, OffsetBlack)
  ZY_STORE(SetCaptureRange, int32_t, CaptureRange)
  ZY_STORE(SetExternalSyncMode, int32_t, ExternalSyncMode)
  ZY_STORE(SetVideoIn, int32_t, VideoIn)
  ZY_STORE(SetAccumMethod, int32_t, AccumMethod)
  ZY_STORE(SetAccumMethodStb, int32_t, AccumMethodStb)
  ZY_STORE(SetDspOperation, uint8_t, DspOperation)
  ZY_STORE(SetDspOperationStb, uint8_t, DspOperationStb)
  ZY_STORE(SetDspLevel, int32_t, DspLevel)
  ZY_STORE(SetDspLevelStb, int32_t, DspLevelStb)
  ZY_STORE(SetContrastMul, int32_t, ContrastMul)
  ZY_STORE(SetContrastOfs, int32_t, ContrastOfs)
  ZY_STORE(SetContrastMulStb, int32_t, ContrastMulStb)
  ZY_STORE(SetContrastOfsStb, int32_t, ContrastOfsStb)
  ZY_STORE(SetFilterMode, int32_t, FilterMode)
  ZY_STORE(SetStatisticsChanel, int32_t, StatisticsChanel)
  ZY_STORE(SetHistogramMode, flag, HistogramMode)
  ZY_STORE(SetShowOut, flag, ShowOut)
  ZY_STORE(SetOneFieldMode, flag, OneFieldMode)
  ZY_STORE(SetSyncInOutSignals, flag, SyncInOutSignals)
  ZY_STORE(SetShowStrobeRect, flag, ShowStrobeRect)
  ZY_PASS(SetLeft)
  ZY_PASS(SetTop) ZY_PASS(SetWidth) ZY_PASS(SetHeight) ZY_PASS(SetLenLine) ZY_PASS(SetLeftStb)
      ZY_PASS(SetTopStb) ZY_PASS(SetWidthStb) ZY_PASS(SetHeightStb) ZY_PASS(SetLeftOut)
          ZY_PASS(SetTopOut) ZY_PASS(SetWidthOut) ZY_PASS(SetHeightOut) ZY_PASS(SetLenLineOut)
#undef ZY_STORE
#undef ZY_PASS

              flag SetAccumMode(uint8_t Mode) override {
    // The comma expression stores the mode and returns true; no log entry is made.
    return F.AccumMode = Mode, true;
  }
  flag SetAccumModeStb(uint8_t Mode) override { return F.AccumModeStb = Mode, true; }
  // Logged and forwarded, so the base device's handling of the frame count still applies.
  flag SetAccumValue(int32_t Frames) override {
    log("SetAccumValue", Frames);
    return TZy5nnDevice::SetAccumValue(Frames);
  }
  flag SetAccumValueStb(int32_t Frames) override {
    log("SetAccumValueStb", Frames);
    return TZy5nnDevice::SetAccumValueStb(Frames);
  }
  // Logged by line length: Signal625 appears as 944 in the expected lists.
  flag SetInSignal(TTvSignal Signal) override {
    log("SetInSignal", Signal.LenLine);
    return TZy5nnDevice::SetInSignal(Signal);
  }
  flag SetOutSignal(TTvSignal Signal) override {
    log("SetOutSignal", Signal.LenLine);
    return TZy5nnDevice::SetOutSignal(Signal);
  }

 private:
  // Entries read like "SetWidth 700", the form the expected lists compare against.
  void log(const char *name, int32_t value) {
    Calls.push_back(std::string(name) + " " + std::to_string(value));
  }
};

// Everything a caller can read back that the block carries.
std::vector<int64_t> Readings(TZy5nnDevice &d) {
  // Collects the window getters with their limits for all three windows, the line lengths, the raw
  // fields and both frequencies. A change anywhere the block reaches shows up as a differing
  // element.
  std::vector<int64_t> v = {
#define ZY_WIN_GETTERS(W)                                                                \
  d.Left##W(), d.LeftMin##W(), d.LeftMax##W(), d.Top##W(), d.TopMin##W(), d.TopMax##W(), \
      d.Width##W(), d.WidthMin##W(), d.WidthMax##W(), d.Height##W(), d.HeightMin##W(),   \
      d.HeightMax##W(),
      ZY_WIN_GETTERS() ZY_WIN_GETTERS(Stb) ZY_WIN_GETTERS(Out)
#undef ZY_WIN_GETTERS
          d.LenLine(),
      d.LenLineMin(),
      d.LenLineMax(),
      d.LenLineOut(),
      d.LenLineMinOut(),
      d.LenLineMaxOut(),
      d.F.Brightness,
      d.F.Contrast,
      d.F.OffsetBlack,
      d.F.CaptureRange,
      d.F.ExternalSyncMode,
      d.F.VideoIn,
      d.F.AccumMethod,
      d.F.AccumMethodStb,
      d.AccumValue(),
      d.AccumValueStb(),
      d.F.DspOperation,
      d.F.DspOperationStb,
      d.F.DspLevel,
      d.F.DspLevelStb,
      d.F.ContrastMul,
      d.F.ContrastOfs,
      d.F.ContrastMulStb,
      d.F.ContrastOfsStb,
      d.F.FilterMode,
      d.StatisticsChanel(),
      d.HistogramMode(),
      d.F.ShowOut,
      d.F.OneFieldMode,
      d.F.SyncInOutSignals,
      d.F.ShowStrobeRect,
      d.F.ReservedCfg1,
      d.F.ReservedCfg2,
      static_cast<int64_t>(d.FreqPixel()),
      static_cast<int64_t>(d.FreqFrameOut())};
  TTvSignal in, out;
  d.GetInSignal(&in);
  d.GetOutSignal(&out);
  for (const TTvSignal *s : {&in, &out}) {
    // Takes ten consecutive 32-bit words of each signal, starting at its Interlaced field.
    const int32_t *w = &s->Interlaced;
    v.insert(v.end(), w, w + 10);
  }
  return v;
}

// A device with a setting of its own in every place the block carries.
void Configure(TZy5nnDevice &d) {
  // Signals are set first, then input 3 is chosen. Every value is distinct, so each can be traced
  // to its place in the block, with input 3 landing at index 2 of the per-input arrays.
  ASSERT_TRUE(d.SetInSignal(Signal625));
  ASSERT_TRUE(d.SetOutSignal(Signal625));
  d.SetVideoIn(3);
  d.SetLenLine(1000), d.SetWidth(640), d.SetHeight(480), d.SetLeft(12), d.SetTop(-4);
  d.SetWidthStb(320), d.SetHeightStb(240), d.SetLeftStb(30), d.SetTopStb(40);
  d.SetWidthOut(600), d.SetLenLineOut(900), d.SetHeightOut(400), d.SetLeftOut(5), d.SetTopOut(6);
  d.SetBrightness(140), d.SetContrast(70), d.SetOffsetBlack(9), d.SetCaptureRange(2);
  d.SetExternalSyncMode(1), d.SetAccumMethod(1), d.SetAccumMethodStb(2), d.SetAccumValue(8);
  d.SetAccumValueStb(16), d.SetDspOperation(3), d.SetDspOperationStb(4), d.SetDspLevel(50);
  d.SetDspLevelStb(60), d.SetContrastMul(1), d.SetContrastOfs(2), d.SetContrastMulStb(3);
  d.SetContrastOfsStb(4), d.SetFilterMode(5), d.SetStatisticsChanel(1), d.SetHistogramMode(1);
  d.SetShowOut(1), d.SetOneFieldMode(1), d.SetSyncInOutSignals(1), d.SetShowStrobeRect(1);
  // The reserved words have no setter and are written directly.
  d.F.ReservedCfg1 = 77;
  d.F.ReservedCfg2 = -88;
}

TDeviceCfg WrittenBy(TZy5nnDevice &d) {
  TDeviceCfg cfg;
  d.GetCfg(&cfg);
  return cfg;
}

// A block as a device with the model's ids would write it around Body.
TDeviceCfg Sealed(const TDeviceCfgBody &Body) {
  // Zero-initialised, so the header's reserved bytes and every unset body word are zero. The magic
  // is eight bytes with no terminator, and the checksum is computed last, over the 800 body bytes
  // already in place, as the header test expects of GetCfg.
  TDeviceCfg cfg{};
  std::memcpy(cfg.Header.Magic, "ZYxxxCFG", 8);
  cfg.Header.DeviceId = ModelInfo().DeviceId;
  cfg.Header.DeviceSubId = ModelInfo().DeviceSubId;
  cfg.Header.BodySize = 800;
  cfg.Header.HeaderSize = 40;
  cfg.Body = Body;
  cfg.Header.Checksum = CfgChecksum(800, &cfg.Body);
  return cfg;
}

bool SameBytes(const void *a, const void *b, size_t size) { return std::memcmp(a, b, size) == 0; }

// ---- Checksum ----

TEST(CfgChecksum, KnownValues) {
  const std::vector<uint8_t> zeros(800, 0);
  struct TCase {
    const char *Name;
    std::vector<uint8_t> Data;
    uint16_t Expected;
  } cases[] = {
      {"abc", {'a', 'b', 'c'}, 0xC326},
      {"800 zero bytes", zeros, 0},
      {"one byte counts only in the low byte", {0xFF}, 0x00FF},
      {"carry of the last byte is dropped", {0xFF, 0x01}, 0xFF00},
      {"carry enters the high byte", {0xFF, 0xFF, 0x00}, 0xFFFE},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(CfgChecksum(int32_t(c.Data.size()), c.Data.data()), c.Expected) << c.Name;
  // A count of zero or below, or null data, gives 0. So do 800 zero bytes, which is why an
  // all-zero body seals with checksum 0.
  EXPECT_EQ(CfgChecksum(0, "abc"), 0);
  EXPECT_EQ(CfgChecksum(-5, "abc"), 0);
  EXPECT_EQ(CfgChecksum(3, nullptr), 0);
}

// ---- Writing ----

TEST(GetCfg, HeaderNamesTheDeviceAndSealsTheBody) {
  TCfgDevice d;
  // Ids that differ from ModelInfo show that the header takes them from the device's DeviceInfo.
  d.F.DeviceInfo.DeviceId = 7;
  d.F.DeviceInfo.DeviceSubId = 3;
  Configure(d);
  EXPECT_EQ(d.GetCfgBlockSize(), 840);
  // One byte past the 840-byte block holds a sentinel, so a write beyond GetCfgBlockSize shows up.
  uint8_t raw[841];
  raw[840] = 0x5A;
  d.GetCfg(raw);
  EXPECT_EQ(raw[840], 0x5A);
  TDeviceCfg cfg;
  std::memcpy(&cfg, raw, sizeof cfg);
  EXPECT_TRUE(SameBytes(cfg.Header.Magic, "ZYxxxCFG", 8));
  EXPECT_EQ(cfg.Header.DeviceId, 7);
  EXPECT_EQ(cfg.Header.DeviceSubId, 3);
  // The checksum covers the 800 body bytes that follow the 40-byte header.
  EXPECT_EQ(cfg.Header.Checksum, CfgChecksum(800, raw + 40));
  EXPECT_EQ(cfg.Header.BodySize, 800);
  EXPECT_EQ(cfg.Header.HeaderSize, 40);
  const uint8_t zero[12] = {};
  EXPECT_TRUE(SameBytes(cfg.Header.Reserved, zero, 12));
  EXPECT_TRUE(SameBytes(d.F.CfgBody, raw + 40, 800));  // the device keeps what it wrote
  // A null block must be ignored without writing.
  d.GetCfg(nullptr);
}

TEST(GetCfg, WritesEachSettingInItsPlace) {
  TCfgDevice d;
  Configure(d);
  const TDeviceCfgBody b = WrittenBy(d).Body;
  const int i = 2;  // input 3
  EXPECT_EQ(b.VideoIn, 3);
  EXPECT_EQ(b.Brightness[i], 140);
  EXPECT_EQ(b.Contrast[i], 70);
  EXPECT_EQ(b.OffsetBlack[i], 9);
  EXPECT_TRUE(SameBytes(&b.InSignal[i], &Signal625, sizeof Signal625));
  const int32_t window[] = {b.LenLine[i],  b.Width[i],     b.Height[i],  b.Left[i],  b.Top[i],
                            b.WidthStb[i], b.HeightStb[i], b.LeftStb[i], b.TopStb[i]};
  EXPECT_EQ(std::vector<int32_t>(std::begin(window), std::end(window)),
            (std::vector<int32_t>{1000, 640, 480, 12, -4, 320, 240, 30, 40}));
  EXPECT_EQ(b.CaptureRange[i], 2);
  EXPECT_EQ(b.ExternalSyncMode[i], 1);
  EXPECT_EQ(b.Brightness[0], 0);  // other inputs keep their presets
  EXPECT_TRUE(SameBytes(&b.OutSignal, &Signal625, sizeof Signal625));
  const int32_t out[] = {b.LenLineOut, b.WidthOut, b.HeightOut, b.LeftOut, b.TopOut};
  EXPECT_EQ(std::vector<int32_t>(std::begin(out), std::end(out)),
            (std::vector<int32_t>{900, 600, 400, 5, 6}));
  // Words shared by every input, in the order of the expected values: accumulation, processing and
  // display settings, then the two reserved words set directly.
  const int32_t shared[] = {b.AccumValue,   b.AccumValueStb,    b.AccumMethod,    b.AccumMethodStb,
                            b.DspOperation, b.DspOperationStb,  b.DspLevel,       b.DspLevelStb,
                            b.ContrastMul,  b.ContrastOfs,      b.ContrastMulStb, b.ContrastOfsStb,
                            b.FilterMode,   b.StatisticsChanel, b.HistogramMode,  b.ShowOut,
                            b.OneFieldMode, b.SyncInOutSignals, b.ShowStrobeRect, b.ReservedCfg1,
                            b.ReservedCfg2};
  EXPECT_EQ(
      std::vector<int32_t>(std::begin(shared), std::end(shared)),
      (std::vector<int32_t>{8, 16, 1, 2, 3, 4, 50, 60, 1, 2, 3, 4, 5, 1, 1, 1, 1, 1, 1, 77, -88}));
}

// A device that has not chosen an input yet has no preset to save: the presets it holds
// must not be overwritten with its settings.
TEST(GetCfg, WithoutAnInputThePresetsStay) {
  TCfgDevice d;
  // 200 distinct words fill the stored body, so any word GetCfg rewrites would show; the check
  // covers the first 105 words of the written body.
  int32_t pattern[200];
  for (int k = 0; k < 200; ++k) pattern[k] = 1000 + k;
  std::memcpy(d.F.CfgBody, pattern, sizeof pattern);
  const TDeviceCfg cfg = WrittenBy(d);
  EXPECT_TRUE(SameBytes(&cfg.Body, pattern, 105 * 4));
}

// ---- Reading ----

TEST(SetCfg, RoundTripLeavesEveryReadingUnchanged) {
  TCfgDevice d;
  Configure(d);
  const std::vector<int64_t> before = Readings(d);
  const TDeviceCfg cfg = WrittenBy(d);
  ASSERT_TRUE(d.SetCfg(&cfg));
  // Restoring onto the same device must not shift any window, limit or frequency.
  EXPECT_EQ(Readings(d), before);
  TDeviceCfg again = WrittenBy(d);
  EXPECT_TRUE(SameBytes(&again, &cfg, sizeof cfg));

  // The restore is repeated on a fresh device: SetCfg alone must bring back every reading and a
  // byte-identical block, including the presets of the inputs not selected.
  TCfgDevice fresh;
  ASSERT_TRUE(fresh.SetCfg(&cfg));
  EXPECT_EQ(Readings(fresh), before);
  again = WrittenBy(fresh);
  EXPECT_TRUE(SameBytes(&again, &cfg, sizeof cfg));
}

TEST(SetCfg, WordsTheDeviceDoesNotUseTravelUnchanged) {
  TCfgDevice d;
  Configure(d);
  TDeviceCfgBody b = WrittenBy(d).Body;
  // Unused words and another input's preset get values no setter produces. A fresh device that has
  // read the block must write them back byte for byte, which requires SetCfg to keep words it does
  // not apply.
  for (int k = 0; k < 8; ++k) b.Reserved97[k] = 970 + k;
  b.Reserved120 = 120;
  b.Reserved502[0] = 0xAB, b.Reserved502[1] = 0xCD;
  for (int k = 0; k < 4; ++k) b.Reserved128[k] = 1280 + k;
  b.Reserved557[0] = 1, b.Reserved557[2] = 3;
  for (int k = 0; k < 58; ++k) b.Reserved142[k] = -k;
  b.Brightness[0] = 201;  // another input's preset
  // Sealed recomputes the checksum over the changed body, so the block passes the header check.
  const TDeviceCfg cfg = Sealed(b);
  TCfgDevice fresh;
  ASSERT_TRUE(fresh.SetCfg(&cfg));
  const TDeviceCfg written = WrittenBy(fresh);
  EXPECT_TRUE(SameBytes(&written, &cfg, sizeof cfg));
}

// Input 2 of the block: a line longer than the signal's (the line grows first) and an
// output line shorter than the signal's (the window narrows first).
TEST(SetCfg, AppliesThroughTheSettersInOrder) {
  TDeviceCfgBody b{};
  b.VideoIn = 2;
  const int i = 1;
  b.InSignal[i] = Signal625;
  b.LenLine[i] = 1000, b.Width[i] = 700, b.Height[i] = 500, b.Left[i] = 10, b.Top[i] = 20;
  b.WidthStb[i] = 300, b.HeightStb[i] = 200, b.LeftStb[i] = 30, b.TopStb[i] = 40;
  b.Brightness[i] = 11, b.Contrast[i] = 12, b.OffsetBlack[i] = 13;
  b.CaptureRange[i] = 1, b.ExternalSyncMode[i] = 1;
  b.OutSignal = Signal625;
  b.LenLineOut = 900, b.WidthOut = 600, b.HeightOut = 400, b.LeftOut = 5, b.TopOut = 6;
  b.AccumMethod = 1, b.AccumMethodStb = 2, b.AccumValue = 4, b.AccumValueStb = 8;
  b.DspOperation = 3, b.DspOperationStb = 4, b.DspLevel = 50, b.DspLevelStb = 60;
  b.ContrastMul = 1, b.ContrastOfs = 2, b.ContrastMulStb = 3, b.ContrastOfsStb = 4;
  b.FilterMode = 5, b.StatisticsChanel = 1;
  b.HistogramMode = b.ShowOut = b.OneFieldMode = b.SyncInOutSignals = b.ShowStrobeRect = 1;
  b.ReservedCfg1 = 77, b.ReservedCfg2 = 88;
  b.Brightness[0] = 99;  // input 1's preset is not applied
  const TDeviceCfg cfg = Sealed(b);
  TCfgDevice d;
  ASSERT_TRUE(d.SetCfg(&cfg));
  // The input signal (logged as 944) comes first. LenLine 1000 exceeds 944, so it precedes
  // SetWidth. The window, strobe window, picture and capture settings follow, then SetVideoIn. The
  // output side starts with its signal, and LenLineOut 900 is shorter than 944, so SetWidthOut
  // precedes it. The shared words come last. ReservedCfg1 and ReservedCfg2 have no setter and
  // appear only in the fields.
  EXPECT_EQ(d.Calls, (TCalls{"SetInSignal 944",       "SetLenLine 1000",    "SetWidth 700",
                             "SetHeight 500",         "SetLeft 10",         "SetTop 20",
                             "SetWidthStb 300",       "SetHeightStb 200",   "SetLeftStb 30",
                             "SetTopStb 40",          "SetBrightness 11",   "SetContrast 12",
                             "SetOffsetBlack 13",     "SetCaptureRange 1",  "SetExternalSyncMode 1",
                             "SetVideoIn 2",          "SetOutSignal 944",   "SetWidthOut 600",
                             "SetLenLineOut 900",     "SetHeightOut 400",   "SetLeftOut 5",
                             "SetTopOut 6",           "SetAccumMethod 1",   "SetAccumMethodStb 2",
                             "SetAccumValue 4",       "SetAccumValueStb 8", "SetDspOperation 3",
                             "SetDspOperationStb 4",  "SetDspLevel 50",     "SetDspLevelStb 60",
                             "SetContrastMul 1",      "SetContrastOfs 2",   "SetContrastMulStb 3",
                             "SetContrastOfsStb 4",   "SetFilterMode 5",    "SetStatisticsChanel 1",
                             "SetHistogramMode 1",    "SetShowOut 1",       "SetOneFieldMode 1",
                             "SetSyncInOutSignals 1", "SetShowStrobeRect 1"}));
  EXPECT_EQ(d.F.ReservedCfg1, 77);
  EXPECT_EQ(d.F.ReservedCfg2, 88);
  EXPECT_EQ(d.F.VideoIn, 2);
  // The offsets read back unchanged after all the later setters have run.
  EXPECT_EQ(d.Left(), 10);
  EXPECT_EQ(d.Top(), 20);
  EXPECT_EQ(d.LenLineOut(), 900);
  EXPECT_EQ(d.LeftOut(), 5);
}

// A device that offers neither accumulation method answers each with the other, so a
// restore sets a method only when the device holds another one.
TEST(SetCfg, SetsAnAccumulationMethodOnlyWhenTheDeviceHoldsAnother) {
  TCfgDevice d;
  // Before the restore the device holds method 1 and strobe method 2; the block keeps method 1 and
  // carries 0 for the strobe method.
  d.F.AccumMethod = 1, d.F.AccumMethodStb = 2;
  TDeviceCfgBody b = WrittenBy(d).Body;
  b.AccumMethodStb = 0;
  const TDeviceCfg cfg = Sealed(b);
  d.Calls.clear();
  ASSERT_TRUE(d.SetCfg(&cfg));
  const auto called = [&](const std::string &call) {
    return std::find(d.Calls.begin(), d.Calls.end(), call) != d.Calls.end();
  };
  // The method equal to the device's is not set again, the differing one is, and the frame count
  // is applied either way.
  EXPECT_FALSE(called("SetAccumMethod 1"));
  EXPECT_TRUE(called("SetAccumMethodStb 0"));
  EXPECT_TRUE(called("SetAccumValue 0"));
  EXPECT_EQ(d.F.AccumMethod, 1);
  EXPECT_EQ(d.F.AccumMethodStb, 0);
}

TEST(SetCfg, ShorterLineNarrowsFirstLongerOutputLineGrowsFirst) {
  TDeviceCfgBody b{};
  b.VideoIn = 1;
  b.InSignal[0] = b.OutSignal = Signal625;
  // LenLine 900 is shorter than the signal's 944, while LenLineOut equals it, so equality counts
  // as growing on the output side.
  b.LenLine[0] = 900, b.Width[0] = 700;
  b.LenLineOut = 944, b.WidthOut = 600;
  const TDeviceCfg cfg = Sealed(b);
  TCfgDevice d;
  ASSERT_TRUE(d.SetCfg(&cfg));
  const TCalls &c = d.Calls;
  ASSERT_GE(c.size(), 20u);
  // Entry 0 is SetInSignal, so entries 1 and 2 are the input's width and line. Entries 3 to 15 are
  // the rest of the input preset and SetVideoIn, and entry 16 is SetOutSignal, so the output pair
  // sits at 17 and 18.
  EXPECT_EQ(TCalls(c.begin() + 1, c.begin() + 3), (TCalls{"SetWidth 700", "SetLenLine 900"}));
  EXPECT_EQ(TCalls(c.begin() + 17, c.begin() + 19),
            (TCalls{"SetLenLineOut 944", "SetWidthOut 600"}));
}

struct TInputCase {
  // Word0 is the block's input number, InputsCount the device's, and Applied the input the restore
  // is expected to pick.
  int32_t Word0, InputsCount, Applied;
};

// Word 0 picks the preset; a number the device or the body has no preset for selects input 1.
TEST(SetCfg, InputNumberOutsideThePresetsSelectsInputOne) {
  // Inputs 2 and 4 of 4 are honoured. Zero, negative, extreme and too-large numbers fall back to
  // 1, as do 3 on a two-input device and any number on a device reporting no inputs. With 8
  // inputs, 4 is honoured but 5 still falls back, because the body has no preset for it.
  const TInputCase cases[] = {{2, 4, 2},  {4, 4, 4},         {0, 4, 1},         {5, 4, 1},
                              {-1, 4, 1}, {INT32_MIN, 4, 1}, {INT32_MAX, 4, 1}, {3, 2, 1},
                              {2, 0, 1},  {4, 8, 4},         {5, 8, 1}};
  for (const TInputCase &c : cases) {
    TDeviceCfgBody b{};
    b.VideoIn = c.Word0;
    // Each preset's brightness tags its input (input 3 carries 30), so the applied brightness
    // names the input used.
    for (int k = 0; k < ZY_CFG_INPUTS; ++k) b.Brightness[k] = 10 * (k + 1);
    const TDeviceCfg cfg = Sealed(b);
    TCfgDevice d;
    d.F.DeviceInfo.InputsCount = c.InputsCount;
    ASSERT_TRUE(d.SetCfg(&cfg)) << c.Word0;
    EXPECT_EQ(d.F.Brightness, 10 * c.Applied) << c.Word0 << " of " << c.InputsCount;
    EXPECT_EQ(d.F.VideoIn, c.Applied) << c.Word0 << " of " << c.InputsCount;
  }
}

TEST(SetCfg, AllZeroBodyWithTheRightHeaderIsAccepted) {
  const TDeviceCfg cfg = Sealed(TDeviceCfgBody{});
  // An all-zero body checksums to 0, and its input number 0 selects input 1.
  EXPECT_EQ(cfg.Header.Checksum, 0u);
  TZy5nnDevice d;
  d.F.DeviceInfo = ModelInfo();
  EXPECT_TRUE(d.SetCfg(&cfg));
  EXPECT_EQ(d.F.VideoIn, 1);
}

struct THeaderCase {
  const char *Name;
  // Change edits a copy of a valid header; Accepted says whether SetCfg must take it.
  std::function<void(TDeviceCfgHeader &)> Change;
  bool Accepted;
};

TEST(SetCfg, HeaderChecks) {
  // The magic is compared byte for byte, case included. The ids, BodySize and the full checksum
  // word must match exactly, while HeaderSize and the reserved bytes are not checked.
  const THeaderCase cases[] = {
      {"as written", [](TDeviceCfgHeader &) {}, true},
      {"magic in lower case", [](TDeviceCfgHeader &h) { std::memcpy(h.Magic, "zyxxxcfg", 8); },
       false},
      {"magic in upper case", [](TDeviceCfgHeader &h) { std::memcpy(h.Magic, "ZYXXXCFG", 8); },
       false},
      {"magic cut by a zero", [](TDeviceCfgHeader &h) { h.Magic[7] = 0; }, false},
      {"DeviceId + 1", [](TDeviceCfgHeader &h) { h.DeviceId += 1; }, false},
      {"DeviceId - 1", [](TDeviceCfgHeader &h) { h.DeviceId -= 1; }, false},
      {"DeviceSubId + 1", [](TDeviceCfgHeader &h) { h.DeviceSubId += 1; }, false},
      {"BodySize 801", [](TDeviceCfgHeader &h) { h.BodySize = 801; }, false},
      {"BodySize 0", [](TDeviceCfgHeader &h) { h.BodySize = 0; }, false},
      {"checksum + 1", [](TDeviceCfgHeader &h) { h.Checksum += 1; }, false},
      {"checksum with upper bits", [](TDeviceCfgHeader &h) { h.Checksum |= 0x10000; }, false},
      {"HeaderSize 0", [](TDeviceCfgHeader &h) { h.HeaderSize = 0; }, true},
      {"HeaderSize 12345", [](TDeviceCfgHeader &h) { h.HeaderSize = 12345; }, true},
      {"reserved bytes set", [](TDeviceCfgHeader &h) { std::memset(h.Reserved, 0xFF, 12); }, true},
  };
  TCfgDevice source;
  Configure(source);
  const TDeviceCfg written = WrittenBy(source);
  for (const THeaderCase &c : cases) {
    TDeviceCfg cfg = written;
    c.Change(cfg.Header);
    TCfgDevice d;
    // The target has a signal and a width of its own, so a refused block that applied anything
    // would change its readings.
    ASSERT_TRUE(d.SetInSignal(Signal625));
    d.SetWidth(400);
    d.Calls.clear();
    const std::vector<int64_t> before = Readings(d);
    // The presets are captured too: a refused block must leave them, the setters and every reading
    // as they were.
    const TDeviceCfgBody presets = d.CfgPresets();
    EXPECT_EQ(bool(d.SetCfg(&cfg)), c.Accepted) << c.Name;
    if (c.Accepted) {
      // An accepted block makes the target read exactly like the device that wrote it.
      EXPECT_EQ(Readings(d), Readings(source)) << c.Name;
    } else {
      EXPECT_TRUE(d.Calls.empty()) << c.Name;
      EXPECT_EQ(Readings(d), before) << c.Name;
      const TDeviceCfgBody after = d.CfgPresets();
      EXPECT_TRUE(SameBytes(&after, &presets, sizeof presets)) << c.Name;
    }
  }
}

TEST(SetCfg, AnyChangedBodyByteIsRefused) {
  TCfgDevice source;
  Configure(source);
  const TDeviceCfg written = WrittenBy(source);
  TCfgDevice d;
  const TDeviceCfgBody presets = d.CfgPresets();
  // Bytes 40 to 839 are the body. Flipping the low or high bit of any one changes the checksum, so
  // the same device refuses each of the 1600 blocks and ends with no setter called and its presets
  // untouched. A null block is refused as well.
  for (int at = 40; at < 840; ++at) {
    for (uint8_t flip : {0x01, 0x80}) {
      TDeviceCfg cfg = written;
      reinterpret_cast<uint8_t *>(&cfg)[at] ^= flip;
      EXPECT_FALSE(d.SetCfg(&cfg)) << "byte " << at;
    }
  }
  EXPECT_TRUE(d.Calls.empty());
  const TDeviceCfgBody after = d.CfgPresets();
  EXPECT_TRUE(SameBytes(&after, &presets, sizeof presets));
  EXPECT_FALSE(d.SetCfg(nullptr));
}

// ---- Defaults ----

TEST(SetCfgDefault, SetsTheDefaultsThroughTheSetters) {
  TCfgDevice d;
  // A black offset set beforehand is expected to survive as a default, while the reserved words
  // are zeroed.
  d.F.OffsetBlack = 33;
  d.F.ReservedCfg1 = 5;
  d.F.ReservedCfg2 = 6;
  TDeviceCfgBody old{};
  old.AccumValue = 99;  // shared words are left for the next GetCfg
  d.StoreCfgPresets(old);
  ASSERT_TRUE(d.SetCfgDefault());
  // Defaults go through the setters in this order: signals and capture settings, the output
  // signal, the picture settings with the kept black offset, input 1, then the shared words. All
  // are zero except ShowOut 1.
  EXPECT_EQ(d.Calls,
            (TCalls{"SetInSignal 944",       "SetCaptureRange 0",     "SetExternalSyncMode 0",
                    "SetOutSignal 944",      "SetBrightness 128",     "SetContrast 128",
                    "SetOffsetBlack 33",     "SetVideoIn 1",          "SetAccumMethod 0",
                    "SetAccumMethodStb 0",   "SetAccumValue 0",       "SetAccumValueStb 0",
                    "SetDspOperation 0",     "SetDspOperationStb 0",  "SetDspLevel 0",
                    "SetDspLevelStb 0",      "SetContrastMul 0",      "SetContrastOfs 0",
                    "SetContrastMulStb 0",   "SetContrastOfsStb 0",   "SetFilterMode 0",
                    "SetStatisticsChanel 0", "SetHistogramMode 0",    "SetShowOut 1",
                    "SetOneFieldMode 0",     "SetSyncInOutSignals 0", "SetShowStrobeRect 0"}));
  EXPECT_EQ(d.F.ReservedCfg1, 0);
  EXPECT_EQ(d.F.ReservedCfg2, 0);
  EXPECT_EQ(d.CfgPresets().AccumValue, 99);
}

TEST(SetCfgDefault, BlockHoldsTheDefaultPresetOfEveryInput) {
  TCfgDevice d;
  d.F.OffsetBlack = 33;
  // Every input gets the same preset: brightness and contrast 128, the kept black offset 33, and a
  // 944 line with a 768 x 576 window at 0,0 for both the picture and the strobe. Its input signal
  // is Signal625.
  ASSERT_TRUE(d.SetCfgDefault());
  const TDeviceCfgBody b = WrittenBy(d).Body;
  EXPECT_EQ(b.VideoIn, 1);
  for (int i = 0; i < ZY_CFG_INPUTS; ++i) {
    const int32_t preset[] = {
        b.Brightness[i], b.Contrast[i], b.OffsetBlack[i],  b.LenLine[i],         b.Width[i],
        b.Height[i],     b.Left[i],     b.Top[i],          b.WidthStb[i],        b.HeightStb[i],
        b.LeftStb[i],    b.TopStb[i],   b.CaptureRange[i], b.ExternalSyncMode[i]};
    EXPECT_EQ(std::vector<int32_t>(std::begin(preset), std::end(preset)),
              (std::vector<int32_t>{128, 128, 33, 944, 768, 576, 0, 0, 768, 576, 0, 0, 0, 0}))
        << "input " << i + 1;
    EXPECT_TRUE(SameBytes(&b.InSignal[i], &Signal625, sizeof Signal625)) << "input " << i + 1;
  }
  EXPECT_EQ(b.ShowOut, 1);
}

}  // namespace
