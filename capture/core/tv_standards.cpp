// The table of TV signal standards: built-in entries, names, and its block in the store.
#include "tv_standards.h"

#include <algorithm>
#include <cstring>

#include "vm_cfg.h"
#include "vm_cp1251.h"

TTvStandardList Standards;

namespace {

struct BuiltIn {
  const char *name;  // UTF-8
  TTvSignal signal;
};
// Interlaced, LineTimeNs, LenLine, LinesCount, ActiveLen, ActiveLines, ActiveOffset,
// FirstActiveLine, PllBase, Reserved.
constexpr TTvSignal k625 = {-1, 64000, 944, 625, 768, 576, 158, 22, 0, 0};
const BuiltIn kBuiltIns[TvStandardsFixedCount] = {
    {"CCIR", k625},
    {"ГОСТ 7845-92", k625},
    {"PAL", k625},
    {"SECAM", k625},
    {"NTSC", {-1, 63450, 780, 525, 640, 480, 100, 22, 0, 0}},
    {"HDTV (Europe)", {-1, 32000, 1440, 1249, 1024, 1024, 160, 80, 0, 0}},
    {"HDTV (USA)", {-1, 32000, 1200, 1049, 1024, 960, 120, 40, 0, 0}},
};

// The table's load and save procedures are registered when the library is loaded.
[[maybe_unused]] const bool kRegistered = RegisterCfgBlock(kTvSignalsBlockName, LoadStandards, SaveStandards);

}  // namespace

void SetDefaultStandards() {
  Standards.Count = TvStandardsFixedCount;
  Standards.Capacity = TvStandardsCapacity;
  Standards.FixedCount = TvStandardsFixedCount;
  for (int i = 0; i < TvStandardsFixedCount; ++i) {
    TTvStandard &s = Standards.Items[i];
    std::memset(&s, 0, sizeof s);
    SetStandardName(s, kBuiltIns[i].name);
    s.Signal = kBuiltIns[i].signal;
  }
}

bool StandardsListSound(const TTvStandardList &List) {
  return List.FixedCount >= 0 && List.FixedCount <= List.Count && List.Count <= List.Capacity &&
         List.Capacity <= TvStandardsCapacity;
}

// A damaged block would have the editor read outside the table, so it counts as missing.
void VM_CALL LoadStandards(int32_t Status) {
  TTvStandardList loaded;
  if (Status == 0 && ReadCfgBlock(kTvSignalsBlockName, &loaded, sizeof loaded) && StandardsListSound(loaded))
    Standards = loaded;
  else
    SetDefaultStandards();
}

void VM_CALL SaveStandards(int32_t) {
  WriteCfgBlock(kTvSignalsBlockName, &Standards, sizeof Standards);
}

std::string StandardName(const TTvStandard &Standard) {
  const size_t n = std::min<size_t>(Standard.Name[0], TvStandardNameLen);
  return plat::Cp1251ToUtf8(std::string_view(reinterpret_cast<const char *>(Standard.Name + 1), n));
}

void SetStandardName(TTvStandard &Standard, std::string_view Name) {
  std::string bytes = plat::Utf8ToCp1251(Name);
  if (bytes.size() > static_cast<size_t>(TvStandardNameLen)) bytes.resize(TvStandardNameLen);
  Standard.Name[0] = static_cast<uint8_t>(bytes.size());
  std::memcpy(Standard.Name + 1, bytes.data(), bytes.size());
}
