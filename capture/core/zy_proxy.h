// The capture library's only road to a device library: the process-wide library-level
// entries, CheckDeviceLibrary, and the proxy TZy5nnDevice that loads a device library,
// binds its 233 device entries by name and creates its device.
#pragma once

#include <string>

#include "vm_dynlib.h"
#include "zy_device_api.h"

// The device library's own base class is also called TZy5nnDevice; this one lives apart.
namespace zyproxy {

// Dispatch on the table's kind column: the five `lib` rows are process-wide entries,
// every other row is an entry of the proxy.
#define ZYPROXY_IF_LIB_lib(x) x
#define ZYPROXY_IF_LIB_layer(x)
#define ZYPROXY_IF_LIB_static(x)
#define ZYPROXY_IF_LIB_op(x)
#define ZYPROXY_IF_LIB_field(x)
#define ZYPROXY_IF_LIB_base(x)
#define ZYPROXY_IF_DEVICE_lib(x)
#define ZYPROXY_IF_DEVICE_layer(x) x
#define ZYPROXY_IF_DEVICE_static(x) x
#define ZYPROXY_IF_DEVICE_op(x) x
#define ZYPROXY_IF_DEVICE_field(x) x
#define ZYPROXY_IF_DEVICE_base(x) x

// Library-level entries, named after their exports. Every CheckDeviceLibrary overwrites all
// five; they stay pointing into the module last checked, so they may be called only between
// a successful check and the release of that module.
#define ZYPROXY_LIB_ENTRY(fam, kind, ret, name, target, params, args) \
  ZYPROXY_IF_LIB_##kind(extern PZyxxx##fam##_##name Zyxxx##fam##_##name;)
ZY_DEVICE_FUNCTIONS(ZYPROXY_LIB_ENTRY)
#undef ZYPROXY_LIB_ENTRY

// Results of CheckDeviceLibrary.
enum : int32_t { kLibraryUsable = 0, kLibraryTooOld = 1, kLibraryIncomplete = 2 };
// The oldest device interface this library works with.
constexpr uint32_t kMinDeviceInterfaceVersion = 0x02050000u;

// Binds the five library-level entries from Module (all five are always looked up) and
// checks the interface version. Never frees Module.
int32_t CheckDeviceLibrary(plat::LibHandle Module);

// "No module": all bits set.
inline const plat::LibHandle kNoModule = reinterpret_cast<plat::LibHandle>(~uintptr_t{0});

// One opened device library. Freeing a proxy neither destroys the device nor frees the
// module: the owner calls UnloadDeviceLibrary first.
class TZy5nnDevice {
 public:
  plat::LibHandle Module = kNoModule;

  // One entry per device function, named without the prefix ZyxxxDevice_; nil until bound,
  // and keeping its last address after a release.
#define ZYPROXY_DEVICE_ENTRY(fam, kind, ret, name, target, params, args) \
  ZYPROXY_IF_DEVICE_##kind(PZyxxx##fam##_##name name = nullptr;)
  ZY_DEVICE_FUNCTIONS(ZYPROXY_DEVICE_ENTRY)
#undef ZYPROXY_DEVICE_ENTRY

  // Releases any library held, then loads FileName, checks it, binds all 233 entries and
  // creates the device. False (with nothing loaded) on any failure.
  bool LoadDeviceLibrary(const std::string &FileName);
  // Destroys the device and frees the library; nothing on an empty proxy. Close is the
  // owner's business and comes before.
  void UnloadDeviceLibrary();

 private:
  bool bindDeviceEntries();
};

constexpr int kDeviceEntryCount = ZY_DEVICE_FUNCTION_COUNT - ZY_LIBRARY_ENTRY_COUNT;

}  // namespace zyproxy
