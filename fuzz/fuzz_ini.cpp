// The INI reader on any file: what the writer writes of it reads back the same, a value
// written reads back as its first line, trimmed, and the 23 keys of the settings, once
// read and written, hold their texts byte for byte and survive every further write and
// read unchanged (the first read may cut a text at 255 bytes just behind a blank, which the
// next read trims).
#include <cstring>

#include "fuzz_env.h"
#include "ini_input.h"
#include "main_config.h"
#include "vm_inifile.h"

namespace {
void WriteSettings(const std::string &path, const TMainConfig &c, const TConfigTexts &texts) {
  FuzzCheck(WriteIniSettings(path, c, texts, StorageOf(c, texts)), "the settings are written");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const TempDir &dir = FuzzDir();
  const TIniInput input = SplitIniInput(data, size);
  const std::string path = dir.file("in.ini"), written = dir.file("written.ini");
  WriteFileBytes(path, input.File);

  plat::TIniFile ini(path);
  WriteFileBytes(written, ini.Text());
  FuzzCheck(plat::TIniFile(written).Text() == ini.Text(), "the writer's text reads back the same");

  if (input.Key) {
    ini.WriteString(input.Key[0], input.Key[1], input.Value);
    FuzzCheck(ini.UpdateFile(), "the file is written");
    const plat::TIniFile back(path);
    FuzzCheck(back.ReadString(input.Key[0], input.Key[1], "\x01") == TrimmedFirstLine(input.Value),
              "a written value reads back");
  }

  TMainConfig first{}, second{}, third{};
  TConfigTexts firstTexts, secondTexts, thirdTexts;
  const std::vector<std::string> values = TextValues(plat::TIniFile(path));
  ReadIniSettings(path, first, firstTexts);
  WriteSettings(path, first, firstTexts);
  FuzzCheck(TextsKeptAsBytes(values, first, firstTexts, plat::TIniFile(path)), "the texts are written as their bytes");
  ReadIniSettings(path, second, secondTexts);
  WriteSettings(path, second, secondTexts);
  ReadIniSettings(path, third, thirdTexts);
  FuzzCheck(std::memcmp(&second, &third, sizeof second) == 0, "the 23 keys read back unchanged");
  return 0;
}
