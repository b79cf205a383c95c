// The device table, the library-level entries and the name lists of this library.
#include "zy_device_table.h"

#include <cstring>

#include "vm_version_record.h"
#include "zy_model.h"

VM_DEFINE_VERSION_RECORD(0x0419, 0x04E3, "2.5.0.0");

namespace {
TZy5nnDevice *gCurrentDevice = nullptr;
TZy5nnDevice *gDeviceTable[ZyDeviceSlots] = {};
int32_t gDeviceIndex = 0;

const char *const kDevices[] = {"ZY310VX0"};
const char *const kFirmwares[] = {"BASE_FIRMWARE"};

template <size_t N>
int32_t fillNames(TNameList *Buf, const char *const (&names)[N]) {
  if (!Buf) return 0;
  std::memset(Buf, 0, sizeof *Buf);
  for (size_t i = 0; i < N; ++i) std::strncpy(Buf->Entry[i], names[i], ZY_NAME_LEN - 1);
  return static_cast<int32_t>(N);
}
}  // namespace

TZy5nnDevice *CurrentDevice() { return gCurrentDevice; }

uint32_t ZyLib_InterfaceVersion() { return ZY_INTERFACE_VERSION; }
uint32_t ZyLib_Version() { return VM_VERSION(2, 5, 0, 0); }
int32_t ZyLib_GetInfo(void *) { return 0; }
int32_t ZyLib_GetDevicesList(TNameList *Buf) { return fillNames(Buf, kDevices); }
int32_t ZyLib_GetFirmwaresList(TNameList *Buf) { return fillNames(Buf, kFirmwares); }

// A device already in the slot is replaced without being freed, as callers expect.
int32_t ZyLayer_Create() {
  TZy5nnDevice *d = CreateModelDevice();
  gCurrentDevice = d;
  gDeviceTable[gDeviceIndex] = d;
  return gDeviceIndex;
}

VmBool ZyLayer_SelectDevice(int32_t Index) {
  if (Index < 0 || Index >= ZyDeviceSlots) return false;
  gCurrentDevice = gDeviceTable[Index];
  gDeviceIndex = Index;
  return true;
}

int32_t ZyLayer_DeviceIndex() { return gDeviceIndex; }

void ZyLayer_Destroy() {
  TZy5nnDevice *d = gCurrentDevice;
  if (!d) return;
  for (TZy5nnDevice *&slot : gDeviceTable)
    if (slot == d) slot = nullptr;
  gCurrentDevice = nullptr;
  delete d;
}

// Without a current device there is nothing to open: the caller hears "no link to the
// driver" rather than success.
int32_t ZyLayer_Open(const char *DeviceName, const char *FirmwareName) {
  TZy5nnDevice *d = gCurrentDevice;
  return d ? d->Open(DeviceName, FirmwareName) : OpenDriverError;
}
