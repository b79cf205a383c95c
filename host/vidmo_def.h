// VidmoDef: the capture library's 21 entry points as bound by this host, the check of the
// library's interface version, and the binding of the whole table.
#pragma once

#include <cstdint>

#include "vidmora_api.h"

// One variable per export, named as the export: the address found by name, or null.
#define VIDMO_DEF_ENTRY(ret, name, params, args) extern PVidmora_##name Vidmora_##name;
VIDMORA_FUNCTIONS(VIDMO_DEF_ENTRY)
#undef VIDMO_DEF_ENTRY

// Results of CheckInterfaceVersion.
enum {
  kInterfaceAccepted = 0,
  kInterfaceTooOld = 1,  // below VIDMORA_INTERFACE_VERSION, compared unsigned
  kInterfaceMissing = 2  // no Vidmora_InterfaceVersion, or no module at all
};

// Looks up Vidmora_InterfaceVersion in `module` and calls it. There is no upper bound.
int32_t CheckInterfaceVersion(void *module);

// True when the interface version is accepted and all 21 exports were found; every name is
// looked up even after a failure. On failure every entry is left null, so nothing of a
// refused library stays callable.
bool BindCaptureLibrary(void *module);

// Sets every entry to null.
void ClearCaptureLibrary();
