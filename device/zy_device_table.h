// Module state of the export layer: ten device slots and the current device.
#pragma once

#include "zy5nn_device.h"

constexpr int32_t ZyDeviceSlots = 10;

TZy5nnDevice *CurrentDevice();

// Runs fn on the current device; with no current device the result is zero (or nothing).
// Open is the one exception: zero would report success (see ZyLayer_Open).
template <typename R, typename Fn>
inline R onDevice(Fn &&fn) {
  TZy5nnDevice *d = CurrentDevice();
  if (!d) return R();
  return static_cast<R>(fn(*d));
}

// Library-level entries and the device table (served by the layer itself).
uint32_t ZyLib_InterfaceVersion();
uint32_t ZyLib_Version();
int32_t ZyLib_GetInfo(void *Info);
int32_t ZyLib_GetDevicesList(TNameList *Buf);
int32_t ZyLib_GetFirmwaresList(TNameList *Buf);
int32_t ZyLayer_Create();
VmBool ZyLayer_SelectDevice(int32_t Index);
int32_t ZyLayer_DeviceIndex();
void ZyLayer_Destroy();
int32_t ZyLayer_Open(const char *DeviceName, const char *FirmwareName);
