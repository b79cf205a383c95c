// Reading the version record of a shared object from its file, without loading it.
#pragma once

#include <string>

#include "vm_version_record.h"

namespace plat {

// Fills `out` from the version section of the ELF file at `path`. False when the file
// cannot be read, is not a 64-bit ELF object, or has no valid record.
bool ReadVersionRecord(const std::string &path, VmVersionRecord *out);

}  // namespace plat
