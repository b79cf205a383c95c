// Configuration block (interim: no block).
#include "zy5nn_device.h"

int32_t TZy5nnDevice::GetCfgBlockSize() { return 0; }
void TZy5nnDevice::GetCfg(void *) {}
flag TZy5nnDevice::SetCfg(const void *) { return false; }
flag TZy5nnDevice::SetCfgDefault() { return false; }
