// The bodies of the capture library's exports, callable in process: each function of
// namespace vmapi does the work of the export Vidmora_<Name> on the one main window `Main`.
// Declared from the export table, so the two lists cannot drift apart.
#pragma once

#include "vidmora_api.h"

namespace vmapi {
#define VMAPI_DECLARE(ret, name, params, args) ret name params;
VIDMORA_FUNCTIONS(VMAPI_DECLARE)
#undef VMAPI_DECLARE
}  // namespace vmapi
