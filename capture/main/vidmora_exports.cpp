// The exported functions of the capture library: each Vidmora_<Name> of the export table
// forwards to vmapi::<Name>, and the library's own version record.
#include <type_traits>

#include "vidmora_api.h"
#include "vidmora_api_impl.h"
#include "vm_version_record.h"

VM_DEFINE_VERSION_RECORD(0x0419, 0x04E3, "1.0.0.0");

#define VIDMORA_EXPORT_DEFINE(ret, name, params, args) \
  extern "C" VM_EXPORT ret VM_CALL Vidmora_##name params { return vmapi::name args; }
VIDMORA_FUNCTIONS(VIDMORA_EXPORT_DEFINE)
#undef VIDMORA_EXPORT_DEFINE

#define VIDMORA_EXPORT_CHECK(ret, name, params, args) \
  static_assert(std::is_same_v<decltype(&Vidmora_##name), PVidmora_##name>);
VIDMORA_FUNCTIONS(VIDMORA_EXPORT_CHECK)
#undef VIDMORA_EXPORT_CHECK
