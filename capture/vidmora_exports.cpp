// The exported functions of the capture library.
#include <type_traits>

#include "file_version.h"
#include "vidmora_api.h"
#include "vm_dynlib.h"
#include "vm_version_record.h"

VM_DEFINE_VERSION_RECORD(0x0419, 0x04E3, "1.0.0.0");

extern "C" VM_EXPORT uint32_t VM_CALL Vidmora_InterfaceVersion() { return VIDMORA_INTERFACE_VERSION; }

// The version of this library's own file, not of the host program.
extern "C" VM_EXPORT uint32_t VM_CALL Vidmora_LibraryVersion() {
  return GetPackedFileVersion(plat::ModuleFileName(reinterpret_cast<const void *>(&Vidmora_LibraryVersion)));
}

static_assert(std::is_same_v<decltype(&Vidmora_InterfaceVersion), PVidmora_InterfaceVersion>);
static_assert(std::is_same_v<decltype(&Vidmora_LibraryVersion), PVidmora_LibraryVersion>);
