// The entry points of the capture library and their binding, in the table's order.
#include "vidmo_def.h"

#include "vm_bindproc.h"

// Each entry stays null until BindCaptureLibrary fills it from a module.
#define VIDMO_DEF_ENTRY(ret, name, params, args) PVidmora_##name Vidmora_##name = nullptr;
VIDMORA_FUNCTIONS(VIDMO_DEF_ENTRY)
#undef VIDMO_DEF_ENTRY

int32_t CheckInterfaceVersion(void *module) {
  // The flag starts true, so BindProc's result reports this one lookup alone.
  bool found = true;
  PVidmora_InterfaceVersion version = nullptr;
  if (!BindProc(module, found, version, "Vidmora_InterfaceVersion")) return kInterfaceMissing;
  // The comparison is unsigned: every version from VIDMORA_INTERFACE_VERSION upward is accepted.
  return version() < VIDMORA_INTERFACE_VERSION ? kInterfaceTooOld : kInterfaceAccepted;
}

bool BindCaptureLibrary(void *module) {
  // The version is checked before any entry of the table is written.
  if (CheckInterfaceVersion(module) != kInterfaceAccepted) return false;
  bool allOk = true;
#define VIDMO_DEF_BIND(ret, name, params, args) BindProc(module, allOk, Vidmora_##name, "Vidmora_" #name);
  VIDMORA_FUNCTIONS(VIDMO_DEF_BIND)
#undef VIDMO_DEF_BIND
  if (!allOk) ClearCaptureLibrary();
  return allOk;
}

void ClearCaptureLibrary() {
#define VIDMO_DEF_CLEAR(ret, name, params, args) Vidmora_##name = nullptr;
  VIDMORA_FUNCTIONS(VIDMO_DEF_CLEAR)
#undef VIDMO_DEF_CLEAR
}
