// File versions and their packing, and the version exports of Vidmora.so as a host sees them.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "file_version.h"
#include "test_paths.h"
#include "vidmora_api.h"
#include "vm_bindproc.h"
#include "vm_dynlib.h"

namespace {

// Packing needs at least four numeric fields and keeps the low byte of each: 300 is 0x12C and
// packs as 0x2C. A fifth field is dropped, but junk right after the fourth number, an empty field
// or a non-number gives 0.
TEST(FileVersion, PackingOfVersionTexts) {
  const struct {
    const char *text;
    uint32_t packed;
  } cases[] = {
      {"1.0.0.0", 0x01000000}, {"2.5.0.0", 0x02050000}, {"1.2.3", 0},
      {"1.x.0.0", 0},          {"1.2.3.300", 0x0102032C}, {"1.2.3.4.5", 0x01020304},
      {"1..3.4", 0},           {"", 0},                   {"1.2.3.4junk", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(PackVersionText(c.text), c.packed) << c.text;
}

TEST(FileVersion, ReadFromTheFile) {
  EXPECT_EQ(GetFileVersionText(BinPath("Zy310vx.so")), "2.5.0.0");
  EXPECT_EQ(GetPackedFileVersion(BinPath("Vidmora.so")), 0x01000000u);
  EXPECT_EQ(GetPackedFileVersion(BinPath("fixdev_ok.so")), 0u);  // no version record
  EXPECT_EQ(GetPackedFileVersion(BinPath("no-such-file.so")), 0u);
}

TEST(VidmoraLibrary, ExportsOnlyNamesOfTheInterfaceTable) {
  // nm -D --defined-only prints each defined dynamic symbol as address, type and name.
  FILE *p = popen(("nm -D --defined-only " + BinPath("Vidmora.so")).c_str(), "r");
  ASSERT_NE(p, nullptr);
  const std::set<std::string> known(std::begin(VidmoraFunctionNames), std::end(VidmoraFunctionNames));
  char addr[64], type[8], name[400];
  int exported = 0;
  // Reading stops at the first line that does not split into three fields.
  while (fscanf(p, "%63s %7s %399s", addr, type, name) == 3) {
    EXPECT_TRUE(known.count(name)) << name;
    ++exported;
  }
  pclose(p);
  // At least the two version exports must be listed.
  EXPECT_GE(exported, 2);
}

TEST(VidmoraLibrary, VersionExports) {
  plat::LibHandle lib = plat::LoadLibrary("Vidmora.so");
  ASSERT_NE(lib, nullptr) << plat::LastLoadError();
  bool allOk = true;
  PVidmora_InterfaceVersion interfaceVersion = nullptr;
  PVidmora_LibraryVersion libraryVersion = nullptr;
  // This result is not checked on its own. allOk carries any failure into the next call's return,
  // so the ASSERT covers both lookups.
  BindProc(lib, allOk, interfaceVersion, "Vidmora_InterfaceVersion");
  ASSERT_TRUE(BindProc(lib, allOk, libraryVersion, "Vidmora_LibraryVersion"));
  EXPECT_EQ(interfaceVersion(), 0x01000000u);
  EXPECT_EQ(libraryVersion(), 0x01000000u);
  plat::FreeLibrary(lib);
}

}  // namespace
