// Accumulation codes and the register/variable areas of the base device, in process.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zy5nn_device.h"

namespace {

// The expected modes follow the integer base-2 logarithm of the frame count, capped at 9: 3 frames
// gives 1, 4 gives 2, and 512 or anything above gives 9. Counts 0 and 1 both give mode 0, and -1
// is expected to give 9, like a very large count.
TEST(AccumCodes, ModeFromFrames) {
  const std::pair<int32_t, int> cases[] = {{0, 0},   {1, 0},   {2, 1},      {3, 1},   {4, 2},
                                           {512, 9}, {513, 9}, {100000, 9}, {-1, 9}};
  for (auto [frames, mode] : cases) EXPECT_EQ(AccumModeFromFrames(frames), mode) << frames;
}

// Mode 0 stands for no accumulation, while modes 1 and 9 give 2^1 and 2^9 frames; ModeFromFrames
// maps each of these counts back to its mode.
TEST(AccumCodes, FramesFromMode) {
  EXPECT_EQ(AccumFramesFromMode(0), 0);
  EXPECT_EQ(AccumFramesFromMode(1), 2);
  EXPECT_EQ(AccumFramesFromMode(9), 512);
}

// 2^ADCMax entries: one for a device that has not filled its description yet (ADCMax 0).
TEST(BaseDevice, LutIsTheIdentityOverTheConverterLevels) {
  // Each width runs on a fresh device. 8 bits needs 256 entries, 1 bit needs 2, and 0 bits still
  // needs 1. The slot after the last level holds a sentinel that GetLUT must leave alone, and
  // GetLUT with a null table must return without writing.
  for (int32_t bits : {8, 1, 0}) {
    TZy5nnDevice d;
    d.F.DeviceInfo.ADCMax = bits;
    const int32_t levels = 1 << bits;
    std::vector<uint16_t> lut(levels + 1, 0xBEEF);
    d.GetLUT(lut.data());
    for (int i = 0; i < levels; ++i) EXPECT_EQ(lut[i], i) << bits << " bits";
    EXPECT_EQ(lut[levels], 0xBEEF) << bits << " bits";
    d.GetLUT(nullptr);
  }
}

class Areas : public ::testing::Test {
 protected:
  std::vector<uint8_t> block = std::vector<uint8_t>(ZyAreaSize + 64, 0xCC);
  TZy5nnDevice d;
  void SetUp() override {
    std::fill(block.begin(), block.begin() + ZyAreaSize, 0);
    // All three areas share one block, so a register write shows through InVar and the shadow copy
    // lands in the same bytes. The 64 bytes of 0xCC after ZyAreaSize catch any write past the
    // area.
    d.F.RegisterArea = d.F.RegisterShadow = d.F.VarArea = block.data();
  }
  bool guardIntact() {
    for (size_t i = ZyAreaSize; i < block.size(); ++i)
      if (block[i] != 0xCC) return false;
    return true;
  }
};

TEST_F(Areas, RegistersWriteTheirShadowEntry) {
  d.OutReg(4000, 0x12345678);
  int32_t first, second;
  // With the shared block, the shadow copy of offset 4000 is expected at byte 8004, while the four
  // bytes at 8000 stay zero.
  std::memcpy(&first, &block[8000], 4);
  std::memcpy(&second, &block[8004], 4);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0x12345678);
  EXPECT_EQ(d.InReg(4000), 0x12345678);
}

TEST_F(Areas, OffsetsOutsideTheAreaTouchNothing) {
  // Each offset is either negative or leaves fewer than four bytes in the area, so writes must be
  // dropped and reads return 0. ReadVar64 at ZyAreaSize - 4 likewise needs eight bytes and returns
  // 0.
  for (int32_t off : {-4, -1, ZyAreaSize - 3, ZyAreaSize, 0x7FFFFFFF}) {
    d.OutReg(off, -1);
    d.OutVar(off, -1);
    EXPECT_EQ(d.InVar(off), 0) << off;
    EXPECT_EQ(d.InReg(off), 0) << off;
  }
  EXPECT_EQ(d.ReadVar64(ZyAreaSize - 4), 0);
  EXPECT_TRUE(guardIntact());
  // The last register's shadow entry lies past the area: the register alone is written.
  d.OutReg(ZyAreaSize - 4, 7);
  // The register is read back through InVar because the variable area is the same block.
  EXPECT_EQ(d.InVar(ZyAreaSize - 4), 7);
  EXPECT_TRUE(guardIntact());
}

TEST_F(Areas, CountFramesAndSyncPulses) {
  EXPECT_TRUE(d.SetCountFrames(42));
  EXPECT_EQ(d.CountFrames(), 42);
  EXPECT_EQ(d.InVar(VarCountFrames), 42);
  EXPECT_FALSE(d.OutSyncPulse(2, 1));  // line 2 is not an output
  d.F.IoDirection = 0x2;
  struct {
    uint32_t kind;
    int32_t v308, v312, v316;
  } rows[] = {{0, 0, 0, 15}, {1, 2, 0, 13}, {2, 2, 2, 13}};
  for (auto r : rows) {
    EXPECT_TRUE(d.OutSyncPulse(2, r.kind));
    EXPECT_EQ(d.InVar(VarSyncPulse0), r.v308);
    EXPECT_EQ(d.InVar(VarSyncPulse1), r.v312);
    EXPECT_EQ(d.InVar(VarSyncPulse2), r.v316);
  }
  EXPECT_FALSE(d.OutSyncPulse(2, 3));
  EXPECT_FALSE(d.OutSyncPulse(0, 0));
  EXPECT_FALSE(d.OutSyncPulse(5, 0));
}

}  // namespace
