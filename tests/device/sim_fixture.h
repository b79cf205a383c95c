// Shared set-up of the simulated device's library tests: the library loaded by file name,
// one device created and opened, frame callbacks that record what they receive, and an
// event loop to let the frame timer tick.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstring>
#include <functional>
#include <vector>

#include "wait_for.h"
#include "zy_binder.h"

namespace sim {

inline bool low(VmBool v) { return (v & 0xFF) != 0; }

// What one callback received: the frames (copied from the device's buffer during the call)
// and how the last call went.
struct TCallbackLog {
  int32_t calls = 0;
  std::vector<std::vector<uint8_t>> frames;
  size_t keepFrames = 0;  // frames to copy; the rest are only counted
  std::function<const void *()> buffer;
  std::function<size_t()> frameBytes;
  std::function<void()> stop;  // when set, called once the frames to keep are copied
  int32_t lastStatus = -1, lastReserved = -1;
  uint8_t lastContinue = 0;

  void Record(int32_t status, int32_t reserved, uint8_t *proceed) {
    ++calls;
    lastStatus = status;
    lastReserved = reserved;
    lastContinue = proceed ? *proceed : 0;
    if (frames.size() < keepFrames && buffer) {
      const uint8_t *p = static_cast<const uint8_t *>(buffer());
      frames.emplace_back(p, p + frameBytes());
      if (frames.size() == keepFrames && stop) stop();
    }
  }
};

inline TCallbackLog gCapture, gStrobe;
inline void VM_CALL CaptureCb(int32_t s, int32_t r, uint8_t *c) { gCapture.Record(s, r, c); }
inline void VM_CALL StrobeCb(int32_t s, int32_t r, uint8_t *c) { gStrobe.Record(s, r, c); }

// Runs the event loop until done() holds or timeoutMs pass; returns done().
inline bool PumpUntil(const std::function<bool()> &done, int timeoutMs) {
  timeoutMs = TestDeadline::Cut(timeoutMs);
  QElapsedTimer t;
  t.start();
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done() || t.elapsed() >= timeoutMs) loop.quit();
  });
  poll.start(2);
  if (!done()) loop.exec();
  return done();
}

inline void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

class SimDevice : public ::testing::Test {
 protected:
  ZyApi api;
  void SetUp() override {
    ASSERT_TRUE(api.Load("Zy310vx.so")) << api.missing;
    gCapture = TCallbackLog{};
    gStrobe = TCallbackLog{};
    ASSERT_EQ(api.Device_Create(), 0);
    ASSERT_EQ(api.Device_Open("ZY310VX0", "BASE_FIRMWARE"), 0);
  }
  void TearDown() override {
    for (int i = 0; i < 10; ++i)
      if (low(api.Device_SelectDevice(i))) api.Device_Destroy();
    api.Unload();
  }
  // Starts capture of the capture window and keeps the first `keep` frames. With
  // `thenStop` the callback is removed after them, so however late the test looks, the
  // picture has moved exactly `keep` times and the buffer holds the last kept frame.
  void StartCapture(size_t keep, bool thenStop = false) {
    ASSERT_TRUE(low(api.Device_SetCaptureMode(1)));
    gCapture.keepFrames = keep;
    gCapture.stop = nullptr;
    if (thenStop) {
      auto start = api.Device_StartCaptureFrame;
      gCapture.stop = [start] { start(nullptr); };
    }
    auto dma = api.Device_DmaBufferPtr;
    gCapture.buffer = [dma] { return dma(); };
    auto w = api.Device_Width, h = api.Device_Height;
    gCapture.frameBytes = [w, h] { return size_t(w()) * size_t(h()); };
    ASSERT_TRUE(low(api.Device_StartCaptureFrame(&CaptureCb)));
  }
  bool WaitFrames(TCallbackLog &log, int32_t count, int timeoutMs = 3000) {
    return PumpUntil([&] { return log.calls >= count; }, timeoutMs);
  }
};

}  // namespace sim
