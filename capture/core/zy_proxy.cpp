// Finding, checking, binding and releasing a device library.
#include "zy_proxy.h"

#include "vm_bindproc.h"

namespace zyproxy {

// One process-wide pointer per `lib` row, named after its export, null until CheckDeviceLibrary
// binds it.
#define ZYPROXY_LIB_ENTRY(fam, kind, ret, name, target, params, args) \
  ZYPROXY_IF_LIB_##kind(PZyxxx##fam##_##name Zyxxx##fam##_##name = nullptr;)
ZY_DEVICE_FUNCTIONS(ZYPROXY_LIB_ENTRY)
#undef ZYPROXY_LIB_ENTRY

namespace {
// Each non-`lib` row expands to "+1", so "0 +1 +1 …" counts the proxy's entries at compile time.
#define ZYPROXY_COUNT_DEVICE(fam, kind, ret, name, target, params, args) ZYPROXY_IF_DEVICE_##kind(+1)
static_assert(0 ZY_DEVICE_FUNCTIONS(ZYPROXY_COUNT_DEVICE) == kDeviceEntryCount,
              "the proxy holds every device function but the five library-level ones");
#undef ZYPROXY_COUNT_DEVICE

// Resetting Module to kNoModule is what makes a later UnloadDeviceLibrary return early instead of
// destroying and freeing again.
void releaseModule(TZy5nnDevice &proxy) {
  plat::FreeLibrary(proxy.Module);
  proxy.Module = kNoModule;
}
}  // namespace

int32_t CheckDeviceLibrary(plat::LibHandle Module) {
  bool allOk = true;
#define ZYPROXY_BIND_LIB(fam, kind, ret, name, target, params, args) \
  ZYPROXY_IF_LIB_##kind(BindProc(Module, allOk, Zyxxx##fam##_##name, "Zyxxx" #fam "_" #name);)
  ZY_DEVICE_FUNCTIONS(ZYPROXY_BIND_LIB)
#undef ZYPROXY_BIND_LIB
  if (!allOk) return kLibraryIncomplete;
  // The version entry is called only after all five entries were bound.
  return ZyxxxLibrary_InterfaceVersion() < kMinDeviceInterfaceVersion ? kLibraryTooOld : kLibraryUsable;
}

// Every name is looked up, also after one has been missing.
bool TZy5nnDevice::bindDeviceEntries() {
  bool allOk = true;
#define ZYPROXY_BIND_DEVICE(fam, kind, ret, name, target, params, args) \
  ZYPROXY_IF_DEVICE_##kind(BindProc(Module, allOk, name, "Zyxxx" #fam "_" #name);)
  ZY_DEVICE_FUNCTIONS(ZYPROXY_BIND_DEVICE)
#undef ZYPROXY_BIND_DEVICE
  return allOk;
}

bool TZy5nnDevice::LoadDeviceLibrary(const std::string &FileName) {
  UnloadDeviceLibrary();  // whatever the outcome of the new load
  plat::LibHandle module = plat::LoadLibrary(FileName);
  if (!module) return false;
  // CheckDeviceLibrary never frees the module, so a refused library is freed here.
  if (CheckDeviceLibrary(module) != kLibraryUsable) {
    plat::FreeLibrary(module);
    return false;
  }
  // Module is set before binding, because bindDeviceEntries looks names up in Module.
  Module = module;
  if (!bindDeviceEntries()) {
    releaseModule(*this);
    return false;
  }
  Create();  // the device index it returns is of no use here
  return true;
}

void TZy5nnDevice::UnloadDeviceLibrary() {
  if (Module == kNoModule) return;
  // The device is destroyed through its bound entry while the module is still loaded.
  Destroy();
  releaseModule(*this);
}

}  // namespace zyproxy
