// Loads a device library by file name and binds all of its exports, as a host would.
#pragma once

#include <string>

#include "vm_dynlib.h"
#include "zy_device_api.h"

struct ZyApi {
#define ZY_MEMBER(fam, kind, ret, name, target, params, args) PZyxxx##fam##_##name fam##_##name = nullptr;
  ZY_DEVICE_FUNCTIONS(ZY_MEMBER)
#undef ZY_MEMBER
  plat::LibHandle lib = nullptr;
  std::string missing;  // first name that could not be bound

  bool Load(const std::string &file) {
    lib = plat::LoadLibrary(file);
    if (!lib) return false;
#define ZY_BIND(fam, kind, ret, name, target, params, args)                                  \
  fam##_##name = reinterpret_cast<PZyxxx##fam##_##name>(                                   \
      plat::GetProcAddress(lib, "Zyxxx" #fam "_" #name));                                  \
  if (!fam##_##name && missing.empty()) missing = "Zyxxx" #fam "_" #name;
    ZY_DEVICE_FUNCTIONS(ZY_BIND)
#undef ZY_BIND
    return missing.empty();
  }
  void Unload() {
    plat::FreeLibrary(lib);
    lib = nullptr;
  }
};
