// The INI reader on any text, in memory (the input split as fuzz_ini splits it): a value
// written reads back as its first line, trimmed, the 23 keys of the settings, read and
// written, read back as written (ini_input.h), their texts byte for byte whatever bytes
// they hold, and the text they were written into reads back as itself (unless a text they
// hold ends in a blank).
#include <cstring>

#include "fuzz_env.h"
#include "ini_input.h"
#include "main_config.h"
#include "vm_inifile.h"

FUZZ_ASAN_OPTIONS(FUZZ_FAST_ASAN_OPTIONS)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const TIniInput input = SplitIniInput(data, size);
  plat::TIniFile ini("Vidmora.ini", input.File);
  if (input.Key) {
    ini.WriteString(input.Key[0], input.Key[1], input.Value);
    ini = plat::TIniFile("Vidmora.ini", ini.Text());  // as the file written reads
    FuzzCheck(ini.ReadString(input.Key[0], input.Key[1], "\x01") == TrimmedFirstLine(input.Value),
              "a written value reads back");
  }

  // The settings read and written as the start-up and the shutdown do it, then read again.
  TMainConfig first{};
  TConfigTexts firstTexts;
  ReadIniSettings(ini, first, firstTexts);
  const std::vector<std::string> texts = TextValues(ini);
  WriteIniSettings(ini, first, firstTexts, StorageOf(first, firstTexts));
  const std::string written = ini.Text();
  plat::TIniFile again("Vidmora.ini", written);
  TMainConfig second = first;
  TConfigTexts secondTexts;
  ReadIniSettings(again, second, secondTexts);
  const TMainConfig expected = AsReadBack(first);
  FuzzCheck(std::memcmp(&second, &expected, sizeof second) == 0, "the 23 keys read back as written");
  FuzzCheck(TextsKeptAsBytes(texts, first, firstTexts, again), "the texts are written as their bytes");
  // Blanks at the end of a cut text are written, and trimmed by every read.
  if (std::memcmp(&expected, &first, sizeof first) == 0)
    FuzzCheck(again.Text() == written, "the text written reads back as itself");
  return 0;
}
