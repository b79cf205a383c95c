// A tick of the simulated device allocates nothing: the program counts every heap allocation
// (operator new, malloc, calloc, realloc) while ticks run.
#include <gtest/gtest.h>

#include "count_allocations.h"
#include "zy310_device.h"

namespace {
int32_t gFrames = 0;
void VM_CALL frameCb(int32_t, int32_t, uint8_t *) { ++gFrames; }
}  // namespace

namespace {

// Set up as Open leaves it and capturing both windows; Tick needs no timer to be called.
TEST(SimTick, AllocatesNothing) {
  TZy310Device dev;
  dev.F.DeviceInfo = Zy310InfoTemplate();
  dev.SetADCBits(8);
  dev.SetInSignal(Zy310Signal);
  dev.SetBrightness(128);
  dev.SetContrast(64);
  dev.SetFieldsShowMode(ShowFirstField);
  ASSERT_TRUE(dev.SetCaptureMode(CaptureFramesStrobe));
  ASSERT_TRUE(dev.StartCaptureFrame(&frameCb));
  ASSERT_TRUE(dev.StartCaptureStrobe(&frameCb));
  dev.Tick();  // anything made once on first use is made here
  const int64_t before = gAllocations;
  for (int i = 0; i < 50; ++i) dev.Tick();
  EXPECT_EQ(gAllocations - before, 0);
  EXPECT_EQ(gFrames, 102);
}

}  // namespace
