// The device library as a host sees it: exported names, device table, name lists,
// versions, and the answers of a device before it is opened.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "test_paths.h"
#include "vm_version_file.h"
#include "zy5nn_device.h"
#include "zy_binder.h"

namespace {

// Each test gets a freshly loaded copy of the library through ZyApi and leaves no device behind,
// so device slots and settings do not carry from one test to the next.
class DeviceLib : public ::testing::Test {
 protected:
  ZyApi api;
  // An ASSERT in SetUp ends the test before its body runs; the message adds what api.missing holds
  // and the platform's last load error.
  void SetUp() override { ASSERT_TRUE(api.Load("Zy310vx.so")) << api.missing << plat::LastLoadError(); }
  void TearDown() override {
    // Destroy every device the test made so the next test starts clean.
    for (int i = 0; i < 10; ++i)
      if (api.Device_SelectDevice(i) & 0xFF) api.Device_Destroy();
    // The sweep above leaves some other slot current, so slot 0 is selected again before the
    // library is unloaded.
    api.Device_SelectDevice(0);
    api.Unload();
  }
  // Boolean results are judged by their low byte alone, so bits above it never decide a check.
  bool lowByte(VmBool v) { return (v & 0xFF) != 0; }
};

// Lists the library's defined dynamic symbols by running nm through popen, so nm must be on the
// path, and compares them as a set with ZyDeviceFunctionNames.
TEST(DeviceLibFile, ExportsExactlyTheInterfaceTable) {
  std::string cmd = "nm -D --defined-only " + BinPath("Zy310vx.so");
  FILE *p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[400];
    // Each nm line is address, type letter and name; a line that does not yield all three fields
    // is skipped, and the field widths keep sscanf inside the buffers.
    if (sscanf(line, "%63s %7s %399s", addr, type, name) == 3) exported.insert(name);
  }
  pclose(p);
  std::set<std::string> expected(std::begin(ZyDeviceFunctionNames), std::end(ZyDeviceFunctionNames));
  // The set folds duplicate names together, so pinning its size at 238 catches a repeated or
  // dropped entry in the table itself; the equality below then fails on an extra export as much as
  // on a missing one.
  ASSERT_EQ(expected.size(), 238u);
  EXPECT_EQ(exported, expected);
}

TEST(DeviceLibFile, VersionRecordReadsFromTheFile) {
  VmVersionRecord rec{};
  ASSERT_TRUE(plat::ReadVersionRecord(BinPath("Zy310vx.so"), &rec));
  EXPECT_STREQ(rec.FileVersion, "2.5.0.0");
  // A missing file and an existing file with no version record both make the read fail.
  EXPECT_FALSE(plat::ReadVersionRecord(BinPath("no-such-file.so"), &rec));
  EXPECT_FALSE(plat::ReadVersionRecord("/etc/hostname", &rec));
}

TEST_F(DeviceLib, LibraryLevelEntries) {
  EXPECT_EQ(api.Library_InterfaceVersion(), 0x02050000u);
  EXPECT_EQ(api.Library_Version(), 0x02050000u);
  std::array<uint8_t, 64> info;
  // The 0xA5 fill shows that GetInfo answers 0 without writing a byte of the buffer.
  info.fill(0xA5);
  EXPECT_EQ(api.Library_GetInfo(info.data()), 0);
  for (uint8_t b : info) EXPECT_EQ(b, 0xA5);
  EXPECT_EQ(api.Device_DeviceIndex(), 0);
}

TEST_F(DeviceLib, NameListsByteForByte) {
  struct Case {
    PZyxxxDevice_GetDevicesList fn;
    const char *name;
  } cases[] = {{api.Device_GetDevicesList, "ZY310VX0"}, {api.Device_GetFirmwaresList, "BASE_FIRMWARE"}};
  for (const Case &c : cases) {
    TNameList buf;
    // Filling with 0xFF first means any byte the list function leaves unwritten differs from the
    // expected zero padding, so all 256 bytes must be the name followed by zeros.
    std::memset(&buf, 0xFF, sizeof buf);
    EXPECT_EQ(c.fn(&buf), 1);
    std::array<uint8_t, 256> expected{};
    std::memcpy(expected.data(), c.name, std::strlen(c.name));
    EXPECT_EQ(std::memcmp(&buf, expected.data(), 256), 0) << c.name;
  }
}

TEST_F(DeviceLib, SelectDeviceRefusesOutOfRangeIndexes) {
  // Slot 2 is valid; each bad index, from 10 up to INT32_MAX and below zero, must be refused and
  // leave slot 2 current.
  ASSERT_TRUE(lowByte(api.Device_SelectDevice(2)));
  for (int32_t bad : {10, -1, 0x7FFFFFFF, INT32_MIN}) {
    EXPECT_FALSE(lowByte(api.Device_SelectDevice(bad))) << bad;
    EXPECT_EQ(api.Device_DeviceIndex(), 2);
  }
}

TEST_F(DeviceLib, EmptySlotIsSelectableAndCreateFillsIt) {
  // Selecting a slot that holds no device still succeeds; Create then fills the current slot and
  // returns its index, 3 here, and Open on it answers 0 rather than OpenDriverError.
  EXPECT_TRUE(lowByte(api.Device_SelectDevice(3)));
  EXPECT_EQ(api.Device_DeviceIndex(), 3);
  EXPECT_EQ(api.Device_Create(), 3);
  EXPECT_EQ(api.Device_DeviceIndex(), 3);
  EXPECT_EQ(api.Device_Open("ZY310VX0", "BASE_FIRMWARE"), 0);
}

TEST_F(DeviceLib, CreateTwiceKeepsTheSlotAndTheSecondDeviceIsCurrent) {
  EXPECT_EQ(api.Device_Create(), 0);
  api.Device_SetPersonalMode(1);
  EXPECT_TRUE(lowByte(api.Device_PersonalMode()));
  // Create on an occupied slot returns the same index and replaces the device: the personal mode
  // set on the first one reads back off.
  EXPECT_EQ(api.Device_Create(), 0);
  EXPECT_FALSE(lowByte(api.Device_PersonalMode()));  // a fresh device
}

TEST_F(DeviceLib, DestroyTwiceAndCallsWithoutADeviceAreHarmless) {
  EXPECT_EQ(api.Device_Create(), 0);
  api.Device_Destroy();
  api.Device_Destroy();
  // Every kind of function answers zero or nothing while there is no current device.
  TDeviceInfo info;
  // Only the first byte is checked; it keeps its 0x5A fill because nothing writes the buffer while
  // there is no device.
  std::memset(&info, 0x5A, sizeof info);
  api.Device_GetDeviceInfo(&info);
  EXPECT_EQ(reinterpret_cast<uint8_t *>(&info)[0], 0x5A);
  EXPECT_EQ(api.Device_Brightness(), 0);
  EXPECT_FALSE(lowByte(api.Device_SetBrightness(1)));
  EXPECT_EQ(api.Device_FreqFrame(), 0.0f);
  EXPECT_EQ(api.Device_DmaBufferPtr(), nullptr);
  EXPECT_EQ(api.Device_InReg(0), 0);
  api.Device_OutVar(0, 1);
  api.Device_Close();
  EXPECT_NE(api.Device_CurrentCpuCount(), 0);  // needs no device
  // Opening nothing is not a success.
  EXPECT_EQ(api.Device_Open("ZY310VX0", "BASE_FIRMWARE"), OpenDriverError);
  ASSERT_TRUE(lowByte(api.Device_SelectDevice(5)));  // an empty slot
  EXPECT_EQ(api.Device_Open("ZY310VX0", "BASE_FIRMWARE"), OpenDriverError);
}

TEST_F(DeviceLib, DeviceInfoIsZeroBeforeOpen) {
  api.Device_Create();
  TDeviceInfo info;
  // Unlike the no-device case, a created but unopened device does write the buffer: all 512 bytes
  // come back zero.
  std::memset(&info, 0x5A, sizeof info);
  api.Device_GetDeviceInfo(&info);
  std::array<uint8_t, 512> zero{};
  EXPECT_EQ(std::memcmp(&info, zero.data(), 512), 0);
}

// A Boolean argument counts by its low byte alone.
TEST_F(DeviceLib, BooleanArgumentsUseTheLowByteOnly) {
  api.Device_Create();
  // 0xFFFFFF01 counts as true and 0x00000100 as false although both have other bits set; each
  // value goes in through a setter and comes back through its getter, for two separate flags.
  struct {
    VmBool arg;
    bool expected;
  } cases[] = {{0x00000001, true}, {0xFFFFFF01, true}, {0xFFFFFF00, false}, {0x00000100, false}};
  for (auto c : cases) {
    api.Device_SetPersonalMode(c.arg);
    EXPECT_EQ(lowByte(api.Device_PersonalMode()), c.expected) << std::hex << c.arg;
    api.Device_SetHistogramMode(c.arg);
    EXPECT_EQ(lowByte(api.Device_HistogramMode()), c.expected) << std::hex << c.arg;
  }
}

// Operations the model does not override answer through the library as the base does.
TEST_F(DeviceLib, BaseAnswersOfAClosedDevice) {
  api.Device_Create();
  EXPECT_FALSE(lowByte(api.Device_SetShowOut(0)));
  // Only capture range 0 is accepted, and the range reads 0 afterwards.
  EXPECT_TRUE(lowByte(api.Device_SetCaptureRange(0)));
  EXPECT_FALSE(lowByte(api.Device_SetCaptureRange(1)));
  EXPECT_EQ(api.Device_CaptureRange(), 0);
  // The frame count reads -1 and setting 5 is refused; the priority's low byte is 3 and 6 is
  // refused; only divider 1 is accepted.
  EXPECT_EQ(api.Device_CountFrames(), -1);
  EXPECT_FALSE(lowByte(api.Device_SetCountFrames(5)));
  EXPECT_EQ(api.Device_CapturePriority() & 0xFF, 3u);
  EXPECT_FALSE(lowByte(api.Device_SetCapturePriority(6)));
  EXPECT_FALSE(lowByte(api.Device_SetFreqDivider(2)));
  EXPECT_TRUE(lowByte(api.Device_SetFreqDivider(1)));
  EXPECT_EQ(api.Device_FreqDivider(), 1);
  EXPECT_FALSE(lowByte(api.Device_OutSyncPulse(1, 0)));
  EXPECT_FALSE(lowByte(api.Device_StartCaptureFrame(nullptr)));
  EXPECT_FALSE(lowByte(api.Device_SetLUT(nullptr)));
  EXPECT_FALSE(lowByte(api.Device_WriteBank(nullptr, 0, 0, 0)));
  EXPECT_EQ(api.Device_ShowControlPanel(nullptr, 1, 0), 0);
  // SetTime and GetTime both answer 0, and GetTime leaves t as given: Word[3] is still 4.
  TDeviceTime t{{1, 2, 3, 4}};
  EXPECT_EQ(api.Device_SetTime(t), 0);
  EXPECT_EQ(api.Device_GetTime(&t), 0);
  EXPECT_EQ(t.Word[3], 4u);
  TDriverInfo drv;
  // The 0xEE fill shows that every byte of Data is written with zero.
  std::memset(&drv, 0xEE, sizeof drv);
  api.Device_GetDriverInfo(&drv);
  for (uint8_t b : drv.Data) EXPECT_EQ(b, 0);
  EXPECT_EQ(api.Device_Open("x", "y"), 0);  // Open ignores the names
}

// The base's own answers to operations the model overrides, in process.
TEST(BaseDevice, AnswersOfOperationsTheModelOverrides) {
  TZy5nnDevice d;
  // SetBrightness(100) is refused and the stored brightness stays 0; the ADC bits accept only 8,
  // the stored value.
  EXPECT_FALSE(d.SetBrightness(100));
  EXPECT_EQ(d.F.Brightness, 0);
  EXPECT_FALSE(d.SetADCBits(10));
  EXPECT_EQ(d.F.ADCBits, 8);
  EXPECT_TRUE(d.SetADCBits(8));
  // SetVideoIn(3) answers true yet the stored input stays 1.
  EXPECT_TRUE(d.SetVideoIn(3));
  EXPECT_EQ(d.F.VideoIn, 1);
  EXPECT_FALSE(d.CheckInSignal());
  EXPECT_FALSE(d.WriteBank(nullptr, 0, 0, 32));
  // A non-null sentinel that is never dereferenced; GetHistogram must overwrite it with nullptr
  // and zero both counts.
  uint32_t *bins = reinterpret_cast<uint32_t *>(1);
  int32_t count = 7, bits = 7;
  EXPECT_FALSE(d.GetHistogram(&bins, &count, &bits));
  EXPECT_EQ(bins, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(bits, 0);
}

TEST_F(DeviceLib, AccumulationCodes) {
  api.Device_Create();
  // Accumulation value 1 is accepted and 2 refused, yet the value still reads 0.
  EXPECT_TRUE(lowByte(api.Device_SetAccumValue(1)));
  EXPECT_FALSE(lowByte(api.Device_SetAccumValue(2)));
  EXPECT_EQ(api.Device_AccumValue(), 0);
  EXPECT_TRUE(lowByte(api.Device_SetAccumMode(0x100)));  // byte argument: low byte 0
  EXPECT_FALSE(lowByte(api.Device_SetAccumMethod(1)));
  EXPECT_EQ(api.Device_AccumMethod(), 0);
}

TEST_F(DeviceLib, FieldModeRules) {
  api.Device_Create();
  // No signal yet: the input counts as progressive, so mode 3 becomes 0.
  EXPECT_TRUE(lowByte(api.Device_SetFieldsShowMode(3)));
  EXPECT_EQ(api.Device_FieldsShowMode(), 0);
  EXPECT_FALSE(lowByte(api.Device_SerialOrderFrames()));
  // Field modes outside 0..3 are refused.
  EXPECT_FALSE(lowByte(api.Device_SetFieldsShowMode(4)));
  EXPECT_FALSE(lowByte(api.Device_SetFieldsShowMode(-1)));
  // Serial order 2 is accepted and leaves the field mode at 0.
  EXPECT_TRUE(lowByte(api.Device_SetSerialOrderFrames(2)));
  EXPECT_EQ(api.Device_FieldsShowMode(), 0);
  // The two Out flags share one stored value.
  api.Device_SetSerialOrderFieldsOut(1);
  EXPECT_TRUE(lowByte(api.Device_SerialOrderFramesOut()));
  api.Device_SetSerialOrderFramesOut(0);
  EXPECT_FALSE(lowByte(api.Device_SerialOrderFieldsOut()));
}

TEST_F(DeviceLib, TimesWithoutASignal) {
  api.Device_Create();
  EXPECT_EQ(api.Device_FreqFrame(), 0.0f);
  EXPECT_EQ(api.Device_FreqPixel(), 0.0f);
  EXPECT_EQ(api.Device_TimeCapture(), 0.0f);
}

}  // namespace
