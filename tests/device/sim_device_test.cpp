// The simulated device through its library, without frames: what Open sets up, the setters
// and their clamping, window limits, input presets, accumulation, banks, the configuration
// block and the fixed answers.
#include <array>
#include <map>

#include "sim_fixture.h"

namespace {

using namespace sim;

using SimSettings = SimDevice;

TEST_F(SimSettings, OpenFillsTheDescriptionFromTheTemplate) {
  TDeviceInfo info;
  // The record is filled with 0x5A first, so any byte the library leaves unwritten shows up as a
  // mismatch instead of reading as zero by chance.
  std::memset(&info, 0x5A, sizeof info);
  api.Device_GetDeviceInfo(&info);
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&info);
  // The first 32 bytes are two 16-byte name fields, each holding the same model name padded with
  // zero bytes.
  EXPECT_EQ(std::memcmp(bytes, "ZY310VX\0\0\0\0\0\0\0\0\0ZY310VX\0\0\0\0\0\0\0\0\0", 32), 0);
  const float freqMin = 10000000.0f, freqMax = 20000000.0f;
  int32_t fMin, fMax;
  // The two float frequency limits are copied bit for bit into int32 words, so the whole record
  // from byte 32 on can be checked as one table of integer words.
  std::memcpy(&fMin, &freqMin, 4);
  std::memcpy(&fMax, &freqMax, 4);
  // Every word from byte 32 on: the listed values, zero elsewhere.
  const std::map<int32_t, int32_t> words = {
      {0x20, 1},       {0x28, 4},       {0x2c, 255},     {0x30, 255},     {0x34, 1},
      {0x38, 1},       {0x3c, 8},       {0x40, 8},       {0x44, fMin},    {0x48, fMax},
      {0x4c, 64000},   {0x50, 64000},   {0x54, 944},     {0x58, 944},     {0x5c, 64},
      {0x60, 1024},    {0x64, 2},       {0x68, 1024},    {0x6c, 4},       {0x70, 2},
      {0x74, fMin},    {0x78, fMax},    {0x7c, 64000},   {0x80, 64000},   {0x84, 944},
      {0x88, 944},     {0x8c, 64},      {0x90, 1024},    {0x94, 2},       {0x98, 1024},
      {0x9c, 4},       {0xa0, 2},       {0xa4, 1},       {0xa8, 1048576}, {0xac, 7},
      {0xc0, 255},     {0xfc, 2},       {0x100, 1},      {0x108, 1},      {0x10c, 1},
      {0x140, 2},      {0x148, 1}};
  // Each word from 32 up to 512 is read; an offset missing from the map must read zero, so a field
  // set by the library but not listed also fails, reported with its offset in hex.
  for (int32_t off = 32; off < 512; off += 4) {
    int32_t v;
    std::memcpy(&v, bytes + off, 4);
    const auto it = words.find(off);
    EXPECT_EQ(v, it == words.end() ? 0 : it->second) << std::hex << "offset 0x" << off;
  }
}

// The defaults follow the 625-line signal: 768 x 576 is its active area, and left and top read 0
// because they count from the active start.
TEST_F(SimSettings, OpenAppliesTheDefaults) {
  EXPECT_EQ(api.Device_Width(), 768);
  EXPECT_EQ(api.Device_Height(), 576);
  EXPECT_EQ(api.Device_LenLine(), 944);
  EXPECT_EQ(api.Device_Left(), 0);
  EXPECT_EQ(api.Device_Top(), 0);
  EXPECT_EQ(api.Device_Brightness(), 128);
  EXPECT_EQ(api.Device_Contrast(), 128);
  EXPECT_EQ(api.Device_VideoIn(), 1);
  EXPECT_EQ(api.Device_CaptureMode(), 0);
  EXPECT_EQ(api.Device_ADCBits(), 8);
  EXPECT_EQ(api.Device_DACBits(), 8);
  EXPECT_EQ(api.Device_ImageBits(), 8);
  EXPECT_EQ(api.Device_ImageBitsOut(), 8);
  EXPECT_EQ(api.Device_StatisticsChanel(), 0);
  EXPECT_FALSE(low(api.Device_DmaSequenceMode()));
  // One frame lasts 625 lines x 64000 ns = 40 ms, which gives 0.04 s per frame and 25 frames per
  // second.
  EXPECT_FLOAT_EQ(api.Device_FreqFrame(), 25.0f);
  EXPECT_FLOAT_EQ(api.Device_TimeFrame(), 0.04f);
  EXPECT_TRUE(low(api.Device_CheckInSignal()));
  TTvSignal s;
  api.Device_GetInSignal(&s);
  // These are the same values as Signal625, compared byte for byte with what the device reports.
  const TTvSignal fixed{-1, 64000, 944, 625, 768, 576, 158, 22, 0, 0};
  EXPECT_EQ(std::memcmp(&s, &fixed, sizeof s), 0);
}

// The signal is fixed: another one is refused and the windows go back to the active area.
TEST_F(SimSettings, SignalsAreFixed) {
  // The width is narrowed first so the check below proves that even a refused input signal puts
  // the capture window back to the full 768 samples.
  api.Device_SetWidth(400);
  TTvSignal other{0, 52000, 800, 525, 640, 480, 100, 20, 0, 0};
  EXPECT_FALSE(low(api.Device_SetInSignal(other)));
  TTvSignal s;
  api.Device_GetInSignal(&s);
  EXPECT_EQ(s.LineTimeNs, 64000);
  EXPECT_EQ(api.Device_Width(), 768);
  EXPECT_FALSE(low(api.Device_SetOutSignal(other)));
  // No output signal is set up, so both output frame figures read zero.
  EXPECT_EQ(api.Device_TimeFrameOut(), 0.0f);
  EXPECT_EQ(api.Device_FreqFrameOut(), 0.0f);
}

// On the interlaced signal the serial field mode is kept, and both serial-order getters read
// the one flag it sets; a byte other than 1 selects whole frames.
TEST_F(SimSettings, SerialOrderGettersShareTheFieldModeFlag) {
  // Mode 3 is accepted here because the default signal is interlaced.
  ASSERT_TRUE(low(api.Device_SetFieldsShowMode(3)));
  EXPECT_EQ(api.Device_FieldsShowMode(), 3);
  EXPECT_TRUE(low(api.Device_SerialOrderFields()));
  EXPECT_TRUE(low(api.Device_SerialOrderFrames()));
  // The value 2 is not 1, so this selects whole frames and the field mode falls back to 0.
  ASSERT_TRUE(low(api.Device_SetSerialOrderFields(2)));
  EXPECT_EQ(api.Device_FieldsShowMode(), 0);
  EXPECT_FALSE(low(api.Device_SerialOrderFields()));
  // The frames setter writes the same flag, so writing 1 through it gives field mode 3 again, just
  // as the fields setter would.
  ASSERT_TRUE(low(api.Device_SetSerialOrderFrames(1)));
  EXPECT_EQ(api.Device_FieldsShowMode(), 3);
  EXPECT_TRUE(low(api.Device_SerialOrderFields()));
}

// Each row pairs a setter with its getter so one loop covers both: `valid` is what the setter
// reports, `stored` what the getter reads afterwards. For example, 300 is refused but still stored
// as 255, and -5 is stored as 0.
TEST_F(SimSettings, BrightnessAndContrastClampToAByte) {
  struct {
    PZyxxxDevice_SetBrightness set;
    PZyxxxDevice_Brightness get;
    int32_t value, stored;
    bool valid;
  } cases[] = {{api.Device_SetBrightness, api.Device_Brightness, 300, 255, false},
               {api.Device_SetBrightness, api.Device_Brightness, 255, 255, true},
               {api.Device_SetBrightness, api.Device_Brightness, 0, 0, true},
               {api.Device_SetContrast, api.Device_Contrast, -5, 0, false},
               {api.Device_SetContrast, api.Device_Contrast, 256, 255, false},
               {api.Device_SetContrast, api.Device_Contrast, 64, 64, true}};
  for (auto c : cases) {
    EXPECT_EQ(low(c.set(c.value)), c.valid) << c.value;
    EXPECT_EQ(c.get(), c.stored) << c.value;
  }
}

// Counts into gCapture, which SetUp resets, so each test starts from zero calls.
void VM_CALL countingCb(int32_t, int32_t, uint8_t *) { ++gCapture.calls; }

// Brightness is set to 3 first so the return to 128 can be seen. Contrast comes back as 64, not
// its default of 128, and a null callback is still accepted.
TEST_F(SimSettings, AutoBrightnessContrastResetsAndCallsBackOnce) {
  api.Device_SetBrightness(3);
  EXPECT_TRUE(low(api.Device_AutoBrightnessContrast(&countingCb)));
  EXPECT_EQ(gCapture.calls, 1);
  EXPECT_EQ(api.Device_Brightness(), 128);
  EXPECT_EQ(api.Device_Contrast(), 64);
  EXPECT_TRUE(low(api.Device_AutoBrightnessContrast(nullptr)));
}

// The converter widths are fixed at 8 bits. A refused value keeps whatever the previous row left,
// so the rows depend on their order. For example, 12 is refused and reads 10 because the row
// before stored 10, and 0 restores 8.
TEST_F(SimSettings, ConverterAndImageBits) {
  EXPECT_FALSE(low(api.Device_SetADCBits(10)));
  EXPECT_EQ(api.Device_ADCBits(), 8);
  EXPECT_FALSE(low(api.Device_SetDACBits(12)));
  EXPECT_EQ(api.Device_DACBits(), 8);
  struct {
    PZyxxxDevice_SetImageBits set;
    PZyxxxDevice_ImageBits get;
    int32_t bits;
    bool valid;
    int32_t stored;
  } cases[] = {
      {api.Device_SetImageBits, api.Device_ImageBits, 10, true, 10},
      {api.Device_SetImageBits, api.Device_ImageBits, 12, false, 10},
      {api.Device_SetImageBits, api.Device_ImageBits, 0, true, 8},
      {api.Device_SetImageBits, api.Device_ImageBits, 16, false, 8},
      {api.Device_SetImageBitsOut, api.Device_ImageBitsOut, 14, true, 14},
      {api.Device_SetImageBitsOut, api.Device_ImageBitsOut, 9, false, 14},
      {api.Device_SetImageBitsOut, api.Device_ImageBitsOut, 16, true, 16},
      {api.Device_SetImageBitsOut, api.Device_ImageBitsOut, 0, true, 8},
  };
  for (auto c : cases) {
    EXPECT_EQ(low(c.set(c.bits)), c.valid) << c.bits;
    EXPECT_EQ(c.get(), c.stored) << c.bits;
  }
}

// The setter and start calls are checked in order. A refused mode 3 leaves the mode at 0, not at
// the 1 set before it.
TEST_F(SimSettings, CaptureModesAndCallbacks) {
  EXPECT_FALSE(low(api.Device_StartCaptureFrame(&countingCb)));  // mode 0
  EXPECT_TRUE(low(api.Device_SetCaptureMode(1)));
  EXPECT_TRUE(low(api.Device_StartCaptureFrame(&countingCb)));
  EXPECT_FALSE(low(api.Device_StartCaptureStrobe(&countingCb)));  // strobe needs mode 2
  EXPECT_FALSE(low(api.Device_SetCaptureMode(3)));
  EXPECT_EQ(api.Device_CaptureMode(), 0);
  EXPECT_TRUE(low(api.Device_SetCaptureMode(2)));
  EXPECT_TRUE(low(api.Device_StartCaptureStrobe(&countingCb)));
  // Capture and strobe each have their own DMA buffer.
  EXPECT_NE(api.Device_DmaBufferPtr(), nullptr);
  EXPECT_NE(api.Device_DmaBufferPtrStb(), nullptr);
  EXPECT_NE(api.Device_DmaBufferPtr(), api.Device_DmaBufferPtrStb());
}

// Clamps test the upper bound first; widths fall to multiples of 16, heights to even.
TEST_F(SimSettings, CaptureWindowClamping) {
  // Each row sets a value and reads back what was kept. For example, 2000 is cut to the 936
  // maximum, then rounded down to a multiple of 16, giving 928. 100 becomes 96, and 10 rises to
  // the 64 minimum. For heights, 577 becomes even 576 and 700 is cut to 620.
  struct {
    PZyxxxDevice_SetWidth set;
    PZyxxxDevice_Width get;
    int32_t value, kept;
  } cases[] = {{api.Device_SetWidth, api.Device_Width, 2000, 928},
               {api.Device_SetWidth, api.Device_Width, 100, 96},
               {api.Device_SetWidth, api.Device_Width, 10, 64},
               {api.Device_SetWidth, api.Device_Width, 768, 768},
               {api.Device_SetHeight, api.Device_Height, 577, 576},
               {api.Device_SetHeight, api.Device_Height, 700, 620},
               {api.Device_SetHeight, api.Device_Height, 1, 2},
               {api.Device_SetHeight, api.Device_Height, -7, 2}};
  for (auto c : cases) {
    c.set(c.value);
    EXPECT_EQ(c.get(), c.kept) << c.value;
  }
  EXPECT_EQ(api.Device_WidthMin(), 64);
  EXPECT_EQ(api.Device_WidthMax(), 936);
  EXPECT_EQ(api.Device_HeightMin(), 2);
  EXPECT_EQ(api.Device_HeightMax(), 620);
  api.Device_SetLenLine(500);  // the line cannot be shortened
  EXPECT_EQ(api.Device_LenLine(), 944);
  // Left and top keep the window inside the line and the frame, 4 samples and 2 lines in.
  api.Device_SetWidth(768);
  api.Device_SetLeft(-1000);
  // Left counts from active sample 158, so the first allowed sample 4 gives 4 - 158 = -154.
  EXPECT_EQ(api.Device_Left(), 4 - 158);
  api.Device_SetLeft(1000);
  // The right end works out as 944 - 768 - 4 - 158 = 14.
  EXPECT_EQ(api.Device_Left(), 944 - 768 - 4 - 158);
  api.Device_SetHeight(576);
  api.Device_SetTop(-1000);
  EXPECT_EQ(api.Device_Top(), (1 - 22) * 2);
  api.Device_SetTop(1000);
  // With 625 - 576 - 2 = 47 lines left, 47 / 2 = 23 field lines, and (23 - 22) * 2 gives 2.
  EXPECT_EQ(api.Device_Top(), ((625 - 576 - 2) / 2 - 22) * 2);
}

// Whatever a window setter is given, both windows stay inside the picture and the buffer.
TEST_F(SimSettings, ExtremeWindowValuesKeepTheWindowsInsideThePicture) {
  // All nine setters share one signature, so they fit in one array. State is never reset between
  // calls, so every value meets every earlier window state.
  const PZyxxxDevice_SetWidth setters[] = {
      api.Device_SetLeft,    api.Device_SetTop,     api.Device_SetWidth,     api.Device_SetHeight,
      api.Device_SetLenLine, api.Device_SetLeftStb, api.Device_SetTopStb,    api.Device_SetWidthStb,
      api.Device_SetHeightStb};
  // The int32 extremes test the clamp arithmetic at its limits. 943 and 945 sit on either side of
  // the 944-sample line, and 15 sits just below the 16-sample step.
  for (int32_t value : {INT32_MIN, -1, 0, 1, 15, 943, 945, INT32_MAX}) {
    for (size_t i = 0; i < std::size(setters); ++i) {
      setters[i](value);
      const int32_t w = api.Device_Width(), h = api.Device_Height();
      const int32_t x = api.Device_Left() + 158, y = api.Device_Top() + 44;
      EXPECT_TRUE(w % 16 == 0 && w >= 64 && x >= 4 && x + w <= 940) << value << " " << i;
      EXPECT_TRUE(h % 2 == 0 && h >= 2 && y >= 2 && y + h <= 623) << value << " " << i;
      const int32_t ws = api.Device_WidthStb(), hs = api.Device_HeightStb();
      const int32_t xs = api.Device_LeftStb() + 158, ys = api.Device_TopStb() + 44;
      // The strobe window obeys the same bounds as the capture window, except that its minimum
      // width is 16 instead of 64.
      EXPECT_TRUE(ws % 16 == 0 && ws >= 16 && xs >= 4 && xs + ws <= 940) << value << " " << i;
      EXPECT_TRUE(hs % 2 == 0 && hs >= 2 && ys >= 2 && ys + hs <= 623) << value << " " << i;
    }
  }
}

// The strobe width rounds down to multiples of 16 with a minimum of 16 and the same 928 upper
// bound as capture. Heights round down to even numbers with a 620 maximum.
TEST_F(SimSettings, StrobeWindowClamping) {
  api.Device_SetWidthStb(10);
  EXPECT_EQ(api.Device_WidthStb(), 16);
  api.Device_SetWidthStb(1000);
  EXPECT_EQ(api.Device_WidthStb(), 928);
  api.Device_SetWidthStb(33);
  EXPECT_EQ(api.Device_WidthStb(), 32);
  api.Device_SetHeightStb(1001);
  EXPECT_EQ(api.Device_HeightStb(), 620);
  api.Device_SetHeightStb(5);
  EXPECT_EQ(api.Device_HeightStb(), 4);
}

// None of the five output setters changes anything. Left and top keep their minimum equal to their
// maximum, so the output window cannot move off the active area.
TEST_F(SimSettings, OutputWindowStaysOnTheActiveArea) {
  api.Device_SetWidthOut(100);
  api.Device_SetHeightOut(100);
  api.Device_SetLeftOut(50);
  api.Device_SetTopOut(50);
  api.Device_SetLenLineOut(800);
  // Every output getter has the width getter's signature, so one pair type holds them all.
  const std::pair<PZyxxxDevice_WidthOut, int32_t> reads[] = {
      {api.Device_LeftOut, 0},          {api.Device_LeftMinOut, -158}, {api.Device_LeftMaxOut, -158},
      {api.Device_TopOut, 0},           {api.Device_TopMinOut, -44},   {api.Device_TopMaxOut, -44},
      {api.Device_WidthOut, 768},       {api.Device_HeightOut, 576},   {api.Device_LenLineOut, 944},
      {api.Device_LenLineMinOut, 776},  {api.Device_LenLineMaxOut, 944}};
  for (size_t i = 0; i < std::size(reads); ++i) EXPECT_EQ(reads[i].first(), reads[i].second) << i;
}

// The block is 210 words, or 840 bytes. The test fails if the library reports another size.
std::array<int32_t, 210> readCfg(ZyApi &api) {
  std::array<int32_t, 210> block{};  // 840 bytes
  EXPECT_EQ(api.Device_GetCfgBlockSize(), 840);
  api.Device_GetCfg(block.data());
  return block;
}
// The body starts after a 10-word header; the round-trip test checks the tag in its first 8 bytes
// and the device id in word 2.
int32_t bodyWord(const std::array<int32_t, 210> &b, int k) { return b[10 + k]; }

// Inputs number from 1 to the model's four; zero, negative and larger numbers are refused, and the
// input stays 1.
TEST_F(SimSettings, VideoInRefusesUnknownInputs) {
  EXPECT_FALSE(low(api.Device_SetVideoIn(5)));
  EXPECT_FALSE(low(api.Device_SetVideoIn(0)));
  EXPECT_FALSE(low(api.Device_SetVideoIn(-1)));
  EXPECT_EQ(api.Device_VideoIn(), 1);
}

// Without personal mode the picture settings stay; the old input's preset is saved.
TEST_F(SimSettings, VideoInWithoutPersonalModeSavesTheOldPreset) {
  // Input 1's preset holds 77 because the switch saved it. Input 2's entry holds 50 because GetCfg
  // first stores the live settings into the current input's preset.
  api.Device_SetBrightness(77);
  api.Device_SetWidth(400);
  ASSERT_TRUE(low(api.Device_SetVideoIn(2)));
  EXPECT_EQ(api.Device_VideoIn(), 2);
  EXPECT_EQ(api.Device_Brightness(), 77);
  EXPECT_EQ(api.Device_Width(), 400);
  api.Device_SetBrightness(50);
  const auto cfg = readCfg(api);
  EXPECT_EQ(bodyWord(cfg, 0), 2);
  EXPECT_EQ(bodyWord(cfg, 1), 77);   // input 1, saved by the switch
  EXPECT_EQ(bodyWord(cfg, 2), 50);   // input 2, saved by GetCfg
  EXPECT_EQ(bodyWord(cfg, 57), 400);  // input 1's width
}

// In personal mode, a switch saves the old input's settings and loads the new input's preset.
TEST_F(SimSettings, VideoInWithPersonalModeAppliesTheNewPreset) {
  api.Device_SetPersonalMode(1);
  api.Device_SetBrightness(77);
  api.Device_SetContrast(30);
  api.Device_SetWidth(400);
  api.Device_SetHeight(300);
  api.Device_SetLeft(20);
  api.Device_SetWidthStb(128);
  ASSERT_TRUE(low(api.Device_SetVideoIn(2)));  // input 2 has the defaults
  EXPECT_EQ(api.Device_Brightness(), 128);
  EXPECT_EQ(api.Device_Contrast(), 128);
  EXPECT_EQ(api.Device_Width(), 768);
  EXPECT_EQ(api.Device_Height(), 576);
  EXPECT_EQ(api.Device_Left(), 0);
  EXPECT_EQ(api.Device_WidthStb(), 768);
  api.Device_SetBrightness(10);
  // Switching back brings every value set before the first switch, which proves that switch saved
  // input 1's preset.
  ASSERT_TRUE(low(api.Device_SetVideoIn(1)));
  EXPECT_EQ(api.Device_Brightness(), 77);
  EXPECT_EQ(api.Device_Contrast(), 30);
  EXPECT_EQ(api.Device_Width(), 400);
  EXPECT_EQ(api.Device_Height(), 300);
  EXPECT_EQ(api.Device_Left(), 20);
  EXPECT_EQ(api.Device_WidthStb(), 128);
  // The brightness of 10 set on input 2 was saved when switching away from it.
  ASSERT_TRUE(low(api.Device_SetVideoIn(2)));
  EXPECT_EQ(api.Device_Brightness(), 10);
}

// Every method is refused, and the rows depend on order. For example, 2, -1 and 7 leave the value
// the previous row produced.
TEST_F(SimSettings, AccumulationAndProcessingAnswers) {
  struct {
    int32_t method;
    bool valid;
    int32_t stored;
  } cases[] = {{0, false, 1}, {2, false, 1}, {1, false, 0}, {-1, false, 0}, {7, false, 0}};
  for (auto c : cases) {
    EXPECT_EQ(low(api.Device_SetAccumMethod(c.method)), c.valid) << c.method;
    EXPECT_EQ(api.Device_AccumMethod(), c.stored) << c.method;
  }
  EXPECT_EQ(api.Device_CountAccumFrames(), 1);
  EXPECT_TRUE(low(api.Device_SetAccumMode(0)));
  EXPECT_FALSE(low(api.Device_SetAccumMode(3)));
  // Only the low byte of the mode and operation words is compared.
  EXPECT_EQ(api.Device_AccumMode() & 0xFF, 0u);
  EXPECT_FALSE(low(api.Device_SetDspOperation(2)));
  EXPECT_EQ(api.Device_DspOperation() & 0xFF, 0u);
  EXPECT_TRUE(low(api.Device_SetStatisticsChanel(0)));
  EXPECT_FALSE(low(api.Device_SetStatisticsChanel(1)));
  EXPECT_EQ(api.Device_StatisticsChanel(), 0);
  EXPECT_FALSE(low(api.Device_SetShowOut(1)));
  EXPECT_FALSE(low(api.Device_ShowOut()));
  EXPECT_FALSE(low(api.Device_SetOneFieldMode(1)));
  EXPECT_FALSE(low(api.Device_OneFieldMode()));
}

// With the mode off, the call reports false but still gives out a 256-bin, 8-bit buffer, and each
// call zeroes it. The test writes straight into the library's bins to see this.
TEST_F(SimSettings, HistogramIsClearedWhileItsModeIsOff) {
  uint32_t *bins = nullptr;
  int32_t count = 0, bits = 0;
  EXPECT_FALSE(low(api.Device_GetHistogram(&bins, &count, &bits)));
  ASSERT_NE(bins, nullptr);
  EXPECT_EQ(count, 256);
  EXPECT_EQ(bits, 8);
  bins[5] = 9;
  api.Device_GetHistogram(&bins, &count, &bits);
  EXPECT_EQ(bins[5], 0u);
  // Once the mode is on, the bins are no longer cleared, so the 9 written into bin 5 stays.
  api.Device_SetHistogramMode(1);
  bins[5] = 9;
  EXPECT_TRUE(low(api.Device_GetHistogram(&bins, &count, &bits)));
  EXPECT_EQ(bins[5], 9u);
}

// The I/O lines refuse a direction and read as zero. The pulse wait and output frame calls return
// 0 whatever their arguments.
TEST_F(SimSettings, IoLinesAndOutputAreAbsent) {
  EXPECT_FALSE(low(api.Device_SetIoDirection(1)));
  EXPECT_EQ(api.Device_IoDirection(), 0);
  EXPECT_EQ(api.Device_InPort(), 0);
  api.Device_OutPort(5);
  EXPECT_EQ(api.Device_WaitPulse(1, 2, 3, 1, 5), 0);
  EXPECT_EQ(api.Device_StartOutFrame(nullptr), 0);
  EXPECT_EQ(api.Device_OutFrame(nullptr), 0);
}

// Registers, their shadow entries and the variables overlay one block.
TEST_F(SimSettings, RegistersAndVariablesShareOneBlock) {
  api.Device_OutReg(40, 0x1234);
  EXPECT_EQ(api.Device_InVar(40), 0x1234);
  EXPECT_EQ(api.Device_InVar(84), 0x1234);  // second word of the shadow entry at 80
  // The overlay works both ways: a variable written at 1000 reads back as register 1000.
  api.Device_OutVar(1000, 7);
  EXPECT_EQ(api.Device_InReg(1000), 7);
  EXPECT_TRUE(low(api.Device_SetCountFrames(9)));
  EXPECT_EQ(api.Device_CountFrames(), 9);
}

// Bank offsets and sizes are byte positions in the capture DMA buffer. The data counts from 1 so a
// zero byte cannot pass by accident.
TEST_F(SimSettings, BanksCheckTheirRangeAndMoveData) {
  std::vector<uint8_t> data(64), back(64, 0xEE);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i + 1);
  EXPECT_TRUE(low(api.Device_WriteBank(data.data(), 0, 32, 64)));
  EXPECT_TRUE(low(api.Device_ReadBank(back.data(), 3, 32, 64)));  // the bank number is ignored
  EXPECT_EQ(back, data);
  EXPECT_TRUE(low(api.Device_ReadBank(back.data(), 0, 47, 79)));  // aligned down to 32 and 64
  EXPECT_EQ(back, data);
  // A null source is accepted and clears the range instead of copying.
  EXPECT_TRUE(low(api.Device_WriteBank(nullptr, 0, 32, 32)));     // zero-fills 32 bytes
  api.Device_ReadBank(back.data(), 0, 32, 64);
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(back[i], i < 32 ? 0 : data[i]) << i;
  // The cleared bytes are checked straight in the DMA buffer, which shows the banks are that
  // buffer.
  EXPECT_TRUE(low(api.Device_ClearBank(0, 64, 16, 0)));
  const uint8_t *buffer = static_cast<const uint8_t *>(api.Device_DmaBufferPtr());
  for (size_t i = 64; i < 80; ++i) EXPECT_EQ(buffer[i], 0) << i;

  back.assign(64, 0xEE);
  // Each range must be refused. 15 bytes is too small, the next three reach past the 1048576-byte
  // buffer, and 0xFFFFFFF0 + 32 wraps to 16 in 32 bits.
  const std::pair<uint32_t, uint32_t> outOfRange[] = {
      {0, 15}, {1048576 - 16, 32}, {1048576, 16}, {0, 1048592}, {0xFFFFFFF0u, 32}};
  for (auto [offset, size] : outOfRange) {
    EXPECT_FALSE(low(api.Device_ReadBank(back.data(), 0, offset, size))) << offset << "+" << size;
    EXPECT_FALSE(low(api.Device_WriteBank(data.data(), 0, offset, size))) << offset << "+" << size;
  }
  // A null destination is refused for reads.
  EXPECT_FALSE(low(api.Device_ReadBank(nullptr, 0, 0, 32)));
  // 0xEE survives in every byte, so none of the refused reads wrote anything.
  EXPECT_EQ(back, std::vector<uint8_t>(64, 0xEE));
  // A range ending exactly at the buffer size is still accepted.
  EXPECT_TRUE(low(api.Device_ReadBank(back.data(), 0, 1048576 - 16, 16)));
  ASSERT_TRUE(low(api.Device_SetCaptureMode(1)));  // no bank access while capturing
  EXPECT_FALSE(low(api.Device_ReadBank(back.data(), 0, 0, 32)));
  EXPECT_FALSE(low(api.Device_WriteBank(nullptr, 0, 0, 32)));
}

// Both windows and the picture settings are changed before saving, then disturbed, so the restore
// has something to undo.
TEST_F(SimSettings, ConfigurationBlockRoundTripsThroughTheModel) {
  api.Device_SetBrightness(90);
  api.Device_SetContrast(40);
  api.Device_SetWidth(512);
  api.Device_SetHeight(400);
  api.Device_SetLeft(32);
  api.Device_SetTop(20);
  api.Device_SetWidthStb(256);
  const auto saved = readCfg(api);
  // The block starts with an 8-byte tag, followed by the device id in word 2.
  EXPECT_EQ(std::memcmp(saved.data(), "ZYxxxCFG", 8), 0);
  EXPECT_EQ(saved[2], 1);  // DeviceId
  api.Device_SetBrightness(1);
  api.Device_SetWidth(64);
  api.Device_SetLeft(0);
  api.Device_SetWidthStb(16);
  ASSERT_TRUE(low(api.Device_SetCfg(saved.data())));
  EXPECT_EQ(api.Device_Brightness(), 90);
  EXPECT_EQ(api.Device_Contrast(), 40);
  EXPECT_EQ(api.Device_Width(), 512);
  EXPECT_EQ(api.Device_Height(), 400);
  EXPECT_EQ(api.Device_Left(), 32);
  EXPECT_EQ(api.Device_Top(), 20);
  EXPECT_EQ(api.Device_WidthStb(), 256);
  // The whole block comes back, the accumulation method included: with neither averaging
  // nor recursion offered the device answers each method with the other (0 -> 1, 1 -> 0),
  // and a restore of the method it holds leaves it as it is.
  EXPECT_EQ(readCfg(api), saved);
  // Body word 123 holds the accumulation method.
  EXPECT_EQ(api.Device_AccumMethod(), saved[10 + 123]);
  // A second restore, as at every start, changes nothing either.
  ASSERT_TRUE(low(api.Device_SetCfg(saved.data())));
  EXPECT_EQ(readCfg(api), saved);
  // A damaged block changes nothing.
  auto damaged = saved;
  // Body word 1 is input 1's brightness. The block is refused even though 3 would be a valid
  // brightness.
  damaged[10 + 1] = 3;
  api.Device_SetBrightness(5);
  // Brightness is set to 5 before the restore, so a refused block that still applied part of
  // itself would show here.
  EXPECT_FALSE(low(api.Device_SetCfg(damaged.data())));
  EXPECT_EQ(api.Device_Brightness(), 5);
}

}  // namespace
