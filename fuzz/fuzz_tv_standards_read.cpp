// The block "TV_SIGNALS_LIST" (the input cut or padded to the table's 6672 bytes) loaded
// from the settings store into a table as a fresh process has it: a table the editor can
// show is taken whole, any other gives the seven built-in entries. Every name in use reads
// as text and stores back as the same bytes, every signal is the same as itself, and the
// table saves as its own bytes and loads back unchanged.
#include <cstring>

#include "fuzz_env.h"
#include "tv_signal.h"
#include "tv_standards.h"
#include "vm_cfg.h"

namespace {
std::string BytesOf(const TTvStandardList &list) {
  return std::string(reinterpret_cast<const char *>(&list), sizeof list);
}

// A table loaded from `block` into an all-zero table.
TTvStandardList Loaded(const std::string &block) {
  CfgStore() = TCfgStore();
  WriteCfgBlock(kTvSignalsBlockName, block.data(), int32_t(block.size()));
  std::memset(&Standards, 0, sizeof Standards);
  LoadStandards(0);
  return Standards;
}
}  // namespace

FUZZ_ASAN_OPTIONS(FUZZ_FAST_ASAN_OPTIONS)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string defaults = [] {
    std::memset(&Standards, 0, sizeof Standards);
    SetDefaultStandards();
    return BytesOf(Standards);
  }();
  const std::string block = Fitted(InputBytes(data, size), sizeof(TTvStandardList));
  TTvStandardList given;
  std::memcpy(&given, block.data(), sizeof given);
  const TTvStandardList table = Loaded(block);
  FuzzCheck(BytesOf(table) == (StandardsListSound(given) ? block : defaults), "a sound table is taken whole");
  FuzzCheck(StandardsListSound(table), "the table is one the editor can show");

  for (int32_t i = 0; i < table.Count; ++i) {
    const TTvStandard &s = table.Items[i];
    TTvStandard named{};
    SetStandardName(named, StandardName(s));
    const uint8_t length = std::min<uint8_t>(s.Name[0], TvStandardNameLen);
    FuzzCheck(named.Name[0] == length && std::memcmp(named.Name + 1, s.Name + 1, length) == 0,
              "a name stores back as its bytes");
    FuzzCheck(SameSignal(s.Signal, s.Signal), "a signal is the same as itself");
  }

  SaveStandards(0);
  std::string saved(sizeof(TTvStandardList), '\0');
  FuzzCheck(ReadCfgBlock(kTvSignalsBlockName, saved.data(), int32_t(saved.size())), "the table is saved");
  FuzzCheck(saved == BytesOf(table), "the table saves as its own bytes");
  FuzzCheck(BytesOf(Loaded(saved)) == saved, "the saved table loads back unchanged");
  return 0;
}
