// What the device configuration targets make of an input: the block (the input cut or
// padded to 840 bytes) with its header made valid (magic, the simulated device's ids, body
// size, checksum) so that the body reaches the setters, unless the byte after the block is
// odd: then the block goes in as it stands.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_env.h"
#include "zy5nn_device.h"
#include "zy_device_cfg.h"

inline std::string DeviceCfgInput(const uint8_t *data, size_t size) {
  std::string block = Fitted(InputBytes(data, size), ZY_CFG_BLOCK_SIZE);
  if (size <= ZY_CFG_BLOCK_SIZE || (data[ZY_CFG_BLOCK_SIZE] & 1) == 0) {
    TDeviceCfgHeader head{};
    std::memcpy(head.Magic, ZY_CFG_MAGIC, ZY_CFG_MAGIC_LEN);
    head.DeviceId = 1;
    head.DeviceSubId = 0;
    head.BodySize = ZY_CFG_BODY_SIZE;
    head.HeaderSize = ZY_CFG_HEADER_SIZE;
    head.Checksum = CfgChecksum(ZY_CFG_BODY_SIZE, block.data() + ZY_CFG_HEADER_SIZE);
    std::memcpy(block.data(), &head, sizeof head);
  }
  return block;
}
