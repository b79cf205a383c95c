// The settings store's loader on the bytes of a file, in memory, against a plain model of
// the format: whatever the store takes into its table (an empty one, and one that already
// holds blocks) is what the model reads, the load procedures hear once whether the file was
// taken, and what the store would save loads back into a fresh store as the same bytes.
#include <cstring>
#include <vector>

#include "fuzz_env.h"
#include "vm_cfg.h"

namespace {
struct ModelBlock {
  TCfgBlockName Name;
  std::string Data;
};
using Model = std::vector<ModelBlock>;

int32_t Int32At(std::string_view bytes, size_t at) {
  int32_t v;
  std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

// The load as the file format describes it, block by block.
bool ModelLoad(Model &table, std::string_view file) {
  if (file.size() < sizeof(TCfgFileHeader) || Int32At(file, 16) > CfgFileVersion ||
      file.substr(0, 16) != std::string_view(CfgSignature, 16) || Int32At(file, 20) > CfgMaxBlocks ||
      file.size() > CfgMaxFileSize)
    return false;
  size_t at = sizeof(TCfgFileHeader);
  for (int32_t i = 0; i < Int32At(file, 20); ++i) {
    if (file.size() - at < sizeof(TCfgBlockHeader)) break;
    TCfgBlockName name;
    std::memcpy(name.data(), file.data() + at, name.size());
    const int32_t size = Int32At(file, at + 16), checksum = Int32At(file, at + 20);
    at += sizeof(TCfgBlockHeader);
    if (size < 0 || size > CfgMaxBlockSize) break;
    ModelBlock *block = nullptr;
    for (ModelBlock &b : table)
      if (b.Name == name) block = &b;
    if (!block) {
      if (table.size() >= size_t(CfgMaxBlocks)) break;
      block = &table.emplace_back(ModelBlock{name, {}});
    }
    const size_t got = std::min(file.size() - at, size_t(size));
    block->Data = got == size_t(size) && checksum == 0 ? std::string(file.substr(at, got)) : std::string();
    at += got;
  }
  return true;
}

std::string ModelImage(const Model &table) {
  TCfgFileHeader head{};
  std::memcpy(head.Signature, CfgSignature, sizeof head.Signature);
  head.Version = CfgFileVersion;
  head.Count = int32_t(table.size());
  std::string out(reinterpret_cast<const char *>(&head), sizeof head);
  for (const ModelBlock &b : table) {
    const TCfgBlockHeader h{b.Name, int32_t(b.Data.size()), 0};
    out.append(reinterpret_cast<const char *>(&h), sizeof h);
    out += b.Data;
  }
  return out;
}

// Statuses the load procedure of the store under test received.
std::vector<int32_t> statuses;
void VM_CALL Heard(int32_t Status) { statuses.push_back(Status); }

// Blocks a store may hold before the file is loaded: one of the system's own names and one
// that no file of it holds.
const char *const kHeld[][2] = {{"MainCfgBlock", "held"}, {"LEFT BEFORE LOAD", "kept unless the file has it"}};

void LoadAndCompare(std::string_view file, bool prefilled) {
  TCfgStore store;
  Model model;
  store.RegisterBlock("TV_SIGNALS_LIST", Heard, nullptr);
  if (prefilled)
    for (const auto &held : kHeld) {
      const std::string data = held[1];
      FuzzCheck(store.WriteBlock(held[0], data.data(), int32_t(data.size())), "a block is written");
      model.push_back({MakeBlockName(held[0]), data});
    }
  statuses.clear();
  const bool taken = store.LoadImage(file);
  FuzzCheck(taken == ModelLoad(model, file), "the store takes the files the format allows");
  FuzzCheck(statuses == std::vector<int32_t>{taken ? 0 : 1}, "the load procedure hears the result once");
  const std::string saved = store.Image();
  FuzzCheck(saved == ModelImage(model), "the table holds the blocks the format gives");

  TCfgStore again;
  FuzzCheck(again.LoadImage(saved), "the store's own file is taken");
  FuzzCheck(again.Image() == saved, "the saved table loads back as the same bytes");
}
}  // namespace

FUZZ_ASAN_OPTIONS(FUZZ_FAST_ASAN_OPTIONS)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string file = InputBytes(data, size);
  LoadAndCompare(file, false);
  LoadAndCompare(file, true);
  return 0;
}
