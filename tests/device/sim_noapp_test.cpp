// The simulated device in a program that has no Qt GUI application when the library is
// loaded. This program brings its own main(), so the shared test main (which makes a
// QApplication first) is not linked in.
#include <QCoreApplication>

#include "sim_fixture.h"

namespace {

using namespace sim;

// No application at load time: no frame timer, so Open leaves the device closed.
TEST(SimWithoutApplication, OpenLeavesTheDeviceClosed) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  ZyApi api;
  ASSERT_TRUE(api.Load("Zy310vx.so")) << api.missing;
  ASSERT_EQ(api.Device_Create(), 0);
  EXPECT_EQ(api.Device_Open("ZY310VX0", "BASE_FIRMWARE"), OpenDriverError);
  EXPECT_EQ(api.Device_Open("ZY310VX0", "BASE_FIRMWARE"), OpenDriverError);
  TDeviceInfo info;
  std::memset(&info, 0x5A, sizeof info);
  api.Device_GetDeviceInfo(&info);
  const std::vector<uint8_t> zero(sizeof info, 0);
  EXPECT_EQ(std::memcmp(&info, zero.data(), sizeof info), 0);
  EXPECT_EQ(api.Device_Width(), 0);
  EXPECT_EQ(api.Device_CountFrames(), -1);  // no register block either
  api.Device_Close();
  api.Device_Destroy();
  api.Unload();
}

// A console application has a timer but no fonts: frames arrive, without the texts.
TEST(SimWithoutApplication, ACoreApplicationGetsFramesWithoutTexts) {
  int argc = 1;
  char name[] = "sim_noapp_test";
  char *argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  ZyApi api;
  ASSERT_TRUE(api.Load("Zy310vx.so")) << api.missing;
  ASSERT_EQ(api.Device_Create(), 0);
  ASSERT_EQ(api.Device_Open("ZY310VX0", "BASE_FIRMWARE"), OpenOk);
  gCapture = TCallbackLog{};
  gCapture.keepFrames = 1;
  auto dma = api.Device_DmaBufferPtr;
  gCapture.buffer = [dma] { return dma(); };
  gCapture.frameBytes = [] { return size_t(768) * 576; };
  ASSERT_TRUE(low(api.Device_SetCaptureMode(1)));
  ASSERT_TRUE(low(api.Device_StartCaptureFrame(&CaptureCb)));
  ASSERT_TRUE(PumpUntil([] { return gCapture.calls >= 1; }, 3000));
  const std::vector<uint8_t> &f = gCapture.frames[0];
  EXPECT_EQ(std::count(f.begin(), f.end(), 40), std::ptrdiff_t(f.size()));  // 16 * 2.5
  api.Device_Destroy();
  api.Unload();
}

}  // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
