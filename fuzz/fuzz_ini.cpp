// The INI reader on any file: what the writer writes of it reads back the same, a value
// written reads back as its first line, trimmed, and the 23 keys of the settings, once
// read and written, survive every further write and read unchanged (the first read may
// cut a text at 255 bytes just behind a blank, which the next read trims).
#include <cstring>
#include <string_view>

#include "fuzz_env.h"
#include "main_config.h"
#include "vm_inifile.h"

namespace {
std::string_view Trimmed(std::string_view s) {
  s = s.substr(0, s.find_first_of("\r\n"));
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

void WriteSettings(const std::string &path, const TMainConfig &c) {
  const TStorageSettings storage{c.Allocation, GetText255(c.TempDir), GetText255(c.TempFileName),
                                 int64_t{c.MemorySpaceReserved} * 1048576, int64_t{c.DiskSpaceReserved} * 1048576};
  FuzzCheck(WriteIniSettings(path, c, storage), "the settings are written");
}

// An input that ends in a byte of 0x80 or above ends with a value to write: that byte picks
// the key, the byte before it gives the value's length, and the value stands before those.
// The rest is the file, zero bytes included; the files the system writes end in a line break
// and are read whole.
const char *const kKeys[][2] = {{"Device", "DeviceName"}, {"MainWindow", "Left"}, {"StorageDialog", "TempDir"},
                                {"Extra", "Key"}};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const TempDir &dir = FuzzDir();
  std::string file = InputBytes(data, size), value;
  const char *const *key = nullptr;
  if (file.size() >= 2 && static_cast<uint8_t>(file.back()) >= 0x80) {
    key = kKeys[static_cast<uint8_t>(file.back()) % std::size(kKeys)];
    const size_t length = std::min<size_t>(static_cast<uint8_t>(file[file.size() - 2]), file.size() - 2);
    value = file.substr(file.size() - 2 - length, length);
    file.resize(file.size() - 2 - length);
  }
  const std::string path = dir.file("in.ini"), written = dir.file("written.ini");
  WriteFileBytes(path, file);

  plat::TIniFile ini(path);
  WriteFileBytes(written, ini.Text());
  FuzzCheck(plat::TIniFile(written).Text() == ini.Text(), "the writer's text reads back the same");

  if (key) {
    ini.WriteString(key[0], key[1], value);
    FuzzCheck(ini.UpdateFile(), "the file is written");
    const plat::TIniFile back(path);
    FuzzCheck(back.ReadString(key[0], key[1], "\x01") == Trimmed(value), "a written value reads back");
  }

  TMainConfig first{}, second{}, third{};
  ReadIniSettings(path, first);
  WriteSettings(path, first);
  ReadIniSettings(path, second);
  WriteSettings(path, second);
  ReadIniSettings(path, third);
  FuzzCheck(std::memcmp(&second, &third, sizeof second) == 0, "the 23 keys read back unchanged");
  return 0;
}
