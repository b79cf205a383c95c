// The simulated device's configuration block through ZyxxxDevice_SetCfg, then one frame
// delivered by the device's timer and both windows captured into buffers of exactly the
// size the device reports. The header is made valid (device_cfg_input.h) so that the body
// reaches the setters, unless the byte after the block is odd. The wait for the frame sleeps
// in the event loop until the frame's callback ends it.
#include <QEventLoop>
#include <QTimer>
#include <vector>

#include "device_cfg_input.h"
#include "fuzz_env.h"
#include "zy_binder.h"

namespace {
ZyApi api;
int framesArrived = 0;
QEventLoop *waiting = nullptr;
void VM_CALL FrameArrived(int32_t, int32_t, uint8_t *) {
  ++framesArrived;
  if (waiting) waiting->quit();
}

size_t FrameBytes(int32_t width, int32_t height, int32_t bits) {
  if (width <= 0 || height <= 0) return 0;
  return size_t(width) * size_t(height) * (bits > 8 ? 2 : 1);
}
}  // namespace

FUZZ_APPLICATION_ASAN_OPTIONS()

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  StartFuzzApplication();
  FuzzCheck(api.Load("Zy310vx.so"), "the device library loads");
  FuzzCheck(api.Device_Create() == 0, "a device is created");
  FuzzCheck(api.Device_Open("ZY310VX0", "BASE_FIRMWARE") == 0, "the simulated device opens");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string block = DeviceCfgInput(data, size);
  api.Device_SetCfg(block.data());

  FuzzCheck((api.Device_SetCaptureMode(CaptureFramesStrobe) & 0xFF) != 0, "capture starts");
  api.Device_StartCaptureFrame(FrameArrived);
  api.Device_StartCaptureStrobe(FrameArrived);
  framesArrived = 0;
  {
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    waiting = &loop;
    loop.exec();
    waiting = nullptr;
  }
  FuzzCheck(framesArrived > 0, "a frame arrives within 5 s");

  std::vector<uint8_t> frame(FrameBytes(api.Device_Width(), api.Device_Height(), api.Device_ImageBits()));
  std::vector<uint8_t> strobe(FrameBytes(api.Device_WidthStb(), api.Device_HeightStb(), api.Device_ImageBitsStb()));
  api.Device_CaptureFrame(frame.empty() ? nullptr : frame.data(), 0);
  api.Device_CaptureStrobe(strobe.empty() ? nullptr : strobe.data(), 0);
  api.Device_SetCaptureMode(CaptureStop);
  return 0;
}
