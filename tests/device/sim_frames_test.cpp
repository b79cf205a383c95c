// Frames of the simulated device, loaded by file name and driven by its frame timer: rate,
// content against a reference picture, line order, the strobe window, CaptureFrame, and
// which device the timer drives.
#include <numeric>

#include "sim_fixture.h"
#include "zy310_device.h"

namespace {

using namespace sim;

// A window in the terms of the getters: left and top relative to the active area.
struct TWin {
  int32_t left, top, width, height;
};

// The frame the device should deliver from picture p: every byte through lut.
std::vector<uint8_t> expectedFrame(const TZy310Picture &p, const uint8_t *lut, TWin w,
                                   bool bottomUp) {
  std::vector<uint8_t> out(size_t(w.width) * w.height);
  const int32_t left = p.ClipRegion.Left + w.left, top = p.ClipRegion.Top + w.top;
  for (int32_t j = 0; j < w.height; ++j) {
    const int32_t row = top + (bottomUp ? w.height - 1 - j : j);
    for (int32_t x = 0; x < w.width; ++x)
      out[size_t(j) * w.width + x] = lut[p.PictureBits[row * p.Pitch() + left + x]];
  }
  return out;
}

class SimFrames : public SimDevice {
 protected:
  TZy310Picture ref{Zy310Signal};  // drawn alongside the device, one draw per frame
  uint8_t cap[LutSize], stb[LutSize];
  void SetUp() override {
    SimDevice::SetUp();
    BuildLuts(api.Device_Brightness(), api.Device_Contrast(), cap, stb);
  }
  TWin captureWin() {
    return {api.Device_Left(), api.Device_Top(), api.Device_Width(), api.Device_Height()};
  }
};

TEST_F(SimFrames, WithoutCallbacksNothingMovesThenTextsStartAtZeroAndStep) {
  ASSERT_TRUE(low(api.Device_SetCaptureMode(1)));
  PumpFor(250);  // ticks without a callback draw nothing
  StartCapture(3);
  ASSERT_TRUE(WaitFrames(gCapture, 3));
  EXPECT_EQ(gCapture.lastStatus, 0);
  EXPECT_EQ(gCapture.lastReserved, 0);
  EXPECT_EQ(gCapture.lastContinue, 1);
  const TWin w = captureWin();
  EXPECT_EQ(w.width, 768);
  EXPECT_EQ(w.height, 576);
  for (int32_t x : ref.TextX) ASSERT_EQ(x, 0);
  for (size_t k = 0; k < 3; ++k) {
    ref.Draw();  // frame k shows the texts at k steps: +3, -4, +8, -6 per frame
    EXPECT_TRUE(gCapture.frames[k] == expectedFrame(ref, cap, w, false)) << "frame " << k;
  }
}

// The timer keeps a 40 ms period: however late a loaded machine runs it, frames never come
// faster than 25 a second (in a window of t ms at most t / 40 + 1), and they keep coming
// after it. When each one comes is no test's business: the rate is measured by the
// live-view benchmark.
TEST_F(SimFrames, FramesNeverComeFasterThanTwentyFiveASecond) {
  QElapsedTimer started;
  started.start();
  StartCapture(0);
  PumpFor(600);
  const int32_t inWindow = gCapture.calls;
  const qint64 elapsedMs = started.elapsed();
  EXPECT_LE(inWindow, elapsedMs / 40 + 1) << "in " << elapsedMs << " ms";
  ASSERT_TRUE(WaitFrames(gCapture, inWindow + 2, kWaitBoundMs)) << "after " << inWindow << " frames";
}

// A window reaching into the blanking: black there, the active area's gray 16 through the
// table (brightness 128, contrast 64: 16 -> 24) above the first text.
TEST_F(SimFrames, GrayLevelsInsideAndOutsideTheActiveArea) {
  api.Device_SetContrast(64);
  api.Device_SetLeft(-154);  // 4 samples after the line start
  api.Device_SetTop(-40);    // line 2 of the field, picture row 4
  ASSERT_EQ(api.Device_Left(), -154);
  ASSERT_EQ(api.Device_Top(), -40);
  StartCapture(1);
  ASSERT_TRUE(WaitFrames(gCapture, 1));
  const std::vector<uint8_t> &f = gCapture.frames[0];
  const int32_t width = api.Device_Width();
  auto at = [&](int32_t x, int32_t y) { return f[size_t(y) * width + x]; };
  int32_t wrong = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < width; ++x) wrong += at(x, y) != 0;
  for (int32_t y = 40; y < api.Device_Height(); ++y)
    for (int32_t x = 0; x < 154; ++x) wrong += at(x, y) != 0;
  for (int32_t y = 40; y < 46; ++y)
    for (int32_t x = 154; x < width; ++x) wrong += at(x, y) != 24;
  EXPECT_EQ(wrong, 0);
}

TEST_F(SimFrames, BrightnessAndContrastZeroGiveABlackFrame) {
  api.Device_SetBrightness(0);
  api.Device_SetContrast(0);
  StartCapture(1);
  ASSERT_TRUE(WaitFrames(gCapture, 1));
  const std::vector<uint8_t> &f = gCapture.frames[0];
  EXPECT_EQ(std::count(f.begin(), f.end(), 0), std::ptrdiff_t(f.size()));
}

TEST_F(SimFrames, InverseOrderLinesDeliversTheBottomRowFirst) {
  ASSERT_TRUE(low(api.Device_SetInverseOrderLines(1)));
  StartCapture(1);
  ASSERT_TRUE(WaitFrames(gCapture, 1));
  ref.Draw();
  const TWin w = captureWin();
  EXPECT_TRUE(gCapture.frames[0] == expectedFrame(ref, cap, w, true));
  EXPECT_FALSE(gCapture.frames[0] == expectedFrame(ref, cap, w, false));
}

TEST_F(SimFrames, StrobeWindowComesInvertedAfterTheCaptureFrame) {
  ASSERT_TRUE(low(api.Device_SetCaptureMode(2)));
  api.Device_SetWidthStb(256);
  api.Device_SetHeightStb(100);
  api.Device_SetLeftStb(200);
  api.Device_SetTopStb(300);
  const TWin w{api.Device_LeftStb(), api.Device_TopStb(), api.Device_WidthStb(), api.Device_HeightStb()};
  ASSERT_EQ(w.width, 256);
  ASSERT_EQ(w.height, 100);
  gStrobe.keepFrames = 1;
  auto dma = api.Device_DmaBufferPtrStb;
  gStrobe.buffer = [dma] { return dma(); };
  gStrobe.frameBytes = [w] { return size_t(w.width) * w.height; };
  ASSERT_TRUE(low(api.Device_StartCaptureFrame(&CaptureCb)));
  ASSERT_TRUE(low(api.Device_StartCaptureStrobe(&StrobeCb)));
  ASSERT_TRUE(WaitFrames(gStrobe, 2));
  EXPECT_EQ(gCapture.calls, gStrobe.calls);
  ref.Draw();
  EXPECT_TRUE(gStrobe.frames[0] == expectedFrame(ref, stb, w, false));
}

// Outside the callback the last frame stays in the buffer until the next tick.
TEST_F(SimFrames, CaptureFrameHandsOutTheFrameWithItsHistogram) {
  StartCapture(1, true);
  ASSERT_TRUE(WaitFrames(gCapture, 1));
  const std::vector<uint8_t> &frame = gCapture.frames[0];
  std::vector<uint8_t> dest(frame.size() * 2, 0xEE);
  ASSERT_TRUE(low(api.Device_SetHistogramMode(1)));
  ASSERT_TRUE(low(api.Device_CaptureFrame(dest.data(), 0)));
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), dest.begin()));
  EXPECT_EQ(dest[frame.size()], 0xEE);
  uint32_t *bins = nullptr;
  int32_t count = 0, bits = 0;
  ASSERT_TRUE(low(api.Device_GetHistogram(&bins, &count, &bits)));
  ASSERT_EQ(count, 256);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(std::accumulate(bins, bins + 256, uint64_t{0}), frame.size());
  EXPECT_EQ(bins[0], uint32_t(std::count(frame.begin(), frame.end(), 0)));
  // Ten-bit frames: each level shifted left by 2 into a 16-bit word.
  ASSERT_TRUE(low(api.Device_SetImageBits(10)));
  api.Device_CaptureFrame(dest.data(), 0);
  const uint16_t *words = reinterpret_cast<const uint16_t *>(dest.data());
  int32_t wrong = 0;
  for (size_t i = 0; i < frame.size(); ++i) wrong += words[i] != frame[i] << 2;
  EXPECT_EQ(wrong, 0);
}

// One-field mode keeps the picture's first-field lines (0, 2, 4, ...) in either line order.
TEST_F(SimFrames, OneFieldModeRepeatsTheFirstField) {
  for (const bool bottomUp : {false, true}) {
    gCapture = TCallbackLog{};
    ASSERT_TRUE(low(api.Device_SetInverseOrderLines(bottomUp)));
    ASSERT_TRUE(low(api.Device_SetFieldsShowMode(1)));
    StartCapture(1, true);
    ASSERT_TRUE(WaitFrames(gCapture, 1));
    ref.Draw();
    const TWin w = captureWin();
    std::vector<uint8_t> expected = expectedFrame(ref, cap, w, bottomUp);
    // In buffer order the kept line of each pair is the first one, or the second when the
    // buffer runs bottom-up (the window's height is even).
    for (int32_t k = 0; k < w.height / 2; ++k) {
      uint8_t *first = expected.data() + size_t(2 * k) * w.width;
      uint8_t *second = first + w.width;
      if (bottomUp)
        std::copy(second, second + w.width, first);
      else
        std::copy(first, first + w.width, second);
    }
    EXPECT_TRUE(gCapture.frames[0] == expected) << "bottom-up " << bottomUp;
  }
}

// Open keeps the text positions: the frame after a reopen continues the motion.
TEST_F(SimFrames, ReopeningKeepsTheTextPositions) {
  StartCapture(1, true);
  ASSERT_TRUE(WaitFrames(gCapture, 1));
  ASSERT_EQ(api.Device_Open("ZY310VX0", "BASE_FIRMWARE"), 0);
  api.Device_SetContrast(64);
  BuildLuts(api.Device_Brightness(), api.Device_Contrast(), cap, stb);
  gCapture = TCallbackLog{};
  StartCapture(1);
  ASSERT_TRUE(WaitFrames(gCapture, 1));
  ref.Draw();
  ref.Draw();
  EXPECT_TRUE(gCapture.frames[0] == expectedFrame(ref, cap, captureWin(), false));
}

ZyApi *gApi = nullptr;
void VM_CALL stopStrobeCb(int32_t, int32_t, uint8_t *) {
  ++gCapture.calls;
  gApi->Device_StartCaptureStrobe(nullptr);
}

// The strobe callback is read after the capture callback, which may remove it.
TEST_F(SimFrames, ACaptureCallbackMayChangeTheSettings) {
  gApi = &api;
  ASSERT_TRUE(low(api.Device_SetCaptureMode(2)));
  ASSERT_TRUE(low(api.Device_StartCaptureFrame(&stopStrobeCb)));
  ASSERT_TRUE(low(api.Device_StartCaptureStrobe(&StrobeCb)));
  ASSERT_TRUE(WaitFrames(gCapture, 3));
  EXPECT_EQ(gStrobe.calls, 0);
}

inline TCallbackLog gOther;
void VM_CALL OtherCb(int32_t s, int32_t r, uint8_t *c) { gOther.Record(s, r, c); }

// Only the device opened last ticks, and closing any device stops the timer's deliveries.
TEST_F(SimFrames, ASecondDeviceTakesTheTimerAndClosingTheFirstStopsAll) {
  gOther = TCallbackLog{};
  StartCapture(0);
  ASSERT_TRUE(WaitFrames(gCapture, 2));
  ASSERT_TRUE(low(api.Device_SelectDevice(1)));
  ASSERT_EQ(api.Device_Create(), 1);
  ASSERT_EQ(api.Device_Open("ZY310VX0", "BASE_FIRMWARE"), 0);
  ASSERT_TRUE(low(api.Device_SetCaptureMode(1)));
  ASSERT_TRUE(low(api.Device_StartCaptureFrame(&OtherCb)));
  const int32_t firstCalls = gCapture.calls;
  ASSERT_TRUE(WaitFrames(gOther, 3));
  EXPECT_EQ(gCapture.calls, firstCalls);
  ASSERT_TRUE(low(api.Device_SelectDevice(0)));
  api.Device_Close();
  const int32_t otherCalls = gOther.calls;
  PumpFor(200);
  EXPECT_EQ(gOther.calls, otherCalls);
  EXPECT_EQ(gCapture.calls, firstCalls);
}

}  // namespace
