// The settings store's loader on any file: whatever it accepts, its own save of the table
// loads back into a fresh store with the same blocks.
#include "fuzz_env.h"
#include "vm_cfg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const TempDir &dir = FuzzDir();
  WriteFileBytes(dir.file("in.sav"), InputBytes(data, size));
  TCfgStore store;
  store.SetFileName(dir.file("in.sav"));
  store.LoadFile();
  store.SetFileName(dir.file("saved.sav"));
  FuzzCheck(store.SaveFile(), "the table is saved");

  TCfgStore again;
  again.SetFileName(dir.file("saved.sav"));
  FuzzCheck(again.LoadFile(), "the store's own file is accepted");
  FuzzCheck(again.BlockCount() == store.BlockCount(), "the same number of blocks");
  again.SetFileName(dir.file("again.sav"));
  FuzzCheck(again.SaveFile(), "the table is saved again");
  FuzzCheck(ReadFileBytes(dir.file("again.sav")) == ReadFileBytes(dir.file("saved.sav")),
            "the same blocks, names, sizes and bytes");
  return 0;
}
