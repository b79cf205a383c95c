// The simulated device's configuration block through ZyxxxDevice_SetCfg alone (the input
// made into a block as fuzz_device_cfg makes it), on a device opened once and set back to
// its first block after every block it took. The device takes exactly the blocks whose
// magic, ids, body size and checksum are its own, and a refused block changes nothing it
// writes. Of an accepted block, the block the device writes keeps the words it does not use
// and the presets of the other inputs, and it is taken again and written back unchanged but
// for the accumulation method: the model offers neither method, and its setter stores the
// other one of the two (0 for 1, 1 for 0), so the method changes each time a block is applied.
#include <cstring>
#include <vector>

#include "device_cfg_input.h"
#include "fuzz_env.h"
#include "zy_binder.h"

namespace {
ZyApi api;
TDeviceInfo info{};
std::string initial;   // the block of the freshly opened device, applied before every input
bool changed = false;  // whether the last input's block was taken (the device is then put back)

std::string WrittenBlock() {
  std::string block(ZY_CFG_BLOCK_SIZE, '\0');
  api.Device_GetCfg(block.data());
  return block;
}

// The checksum as the block's format defines it: Lo the byte sum, Hi the sum with carries
// of every byte but the last.
uint32_t ReferenceChecksum(const uint8_t *bytes, size_t count) {
  unsigned lo = 0, hi = 0;
  for (size_t i = 0; i < count; ++i) {
    const unsigned carry = lo + bytes[i] > 0xFF ? 1 : 0;
    lo = (lo + bytes[i]) & 0xFF;
    if (i + 1 < count) hi = (hi + bytes[i] + carry) & 0xFF;
  }
  return hi << 8 | lo;
}

bool OwnBlock(const TDeviceCfg &cfg) {
  const TDeviceCfgHeader &h = cfg.Header;
  return std::memcmp(h.Magic, ZY_CFG_MAGIC, ZY_CFG_MAGIC_LEN) == 0 && h.DeviceId == info.DeviceId &&
         h.DeviceSubId == info.DeviceSubId && h.BodySize == ZY_CFG_BODY_SIZE &&
         h.Checksum == ReferenceChecksum(reinterpret_cast<const uint8_t *>(&cfg.Body), ZY_CFG_BODY_SIZE);
}

// Body ranges (byte offset, length) that the device never writes.
constexpr size_t kUnused[][2] = {{4 * 97, 4 * 8}, {4 * 120, 4}, {502, 2}, {4 * 128, 4 * 4}, {557, 3}, {4 * 142, 4 * 58}};
// Per-input preset arrays of the body: first word and words per input.
constexpr size_t kPresets[][2] = {{1, 1},  {5, 1},  {9, 1},  {13, 10}, {53, 1}, {57, 1}, {61, 1}, {65, 1},
                                  {69, 1}, {73, 1}, {77, 1}, {81, 1},  {85, 1}, {89, 1}, {93, 1}};

bool SameBody(const TDeviceCfg &a, const TDeviceCfg &b, size_t offset, size_t length) {
  return std::memcmp(reinterpret_cast<const char *>(&a.Body) + offset, reinterpret_cast<const char *>(&b.Body) + offset,
                     length) == 0;
}
}  // namespace

// Qt keeps its allocations until the process ends (fuzz_env.h).
FUZZ_ASAN_OPTIONS(FUZZ_FAST_ASAN_OPTIONS ":detect_leaks=0")

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  StartFuzzApplication();
  FuzzCheck(api.Load("Zy310vx.so"), "the device library loads");
  FuzzCheck(api.Device_Create() == 0, "a device is created");
  FuzzCheck(api.Device_Open("ZY310VX0", "BASE_FIRMWARE") == 0, "the simulated device opens");
  api.Device_GetDeviceInfo(&info);
  initial = WrittenBlock();
  FuzzCheck((api.Device_SetCfg(initial.data()) & 0xFF) != 0, "the device takes its own block");
  FuzzCheck(WrittenBlock() == initial, "the device writes its own block back unchanged");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (changed) {
    FuzzCheck((api.Device_SetCfg(initial.data()) & 0xFF) != 0, "the device takes its own block");
    FuzzCheck(WrittenBlock() == initial, "the device is back where it started");
  }

  const std::string block = DeviceCfgInput(data, size);
  TDeviceCfg given;
  std::memcpy(&given, block.data(), sizeof given);
  const bool taken = (api.Device_SetCfg(block.data()) & 0xFF) != 0;
  changed = taken;
  FuzzCheck(taken == OwnBlock(given), "the device takes the blocks that are its own, no other");
  const std::string written = WrittenBlock();
  if (!taken) {
    FuzzCheck(written == initial, "a refused block changes nothing");
    return 0;
  }

  TDeviceCfg out;
  std::memcpy(&out, written.data(), sizeof out);
  for (const auto &range : kUnused)
    FuzzCheck(SameBody(out, given, range[0], range[1]), "the words the device does not use travel unchanged");
  for (int32_t input = 1; input <= ZY_CFG_INPUTS; ++input) {
    if (input == out.Body.VideoIn) continue;
    for (const auto &preset : kPresets)
      FuzzCheck(SameBody(out, given, 4 * (preset[0] + preset[1] * size_t(input - 1)), 4 * preset[1]),
                "the presets of the other inputs travel unchanged");
  }
  FuzzCheck((api.Device_SetCfg(written.data()) & 0xFF) != 0, "the device takes the block it wrote");
  FuzzCheck(out.Body.AccumMethod == 0 || out.Body.AccumMethod == 1, "the accumulation method is 0 or 1");
  FuzzCheck(WrittenBlock() == written, "the block it wrote is taken and written back unchanged");
  return 0;
}
