// The block "MainCfgBlock" (the first 1500 bytes of the input, padded with zeros) and the
// INI file (up to 1 KiB of the rest of the input; without one, fuzz_main_config's, which
// names the simulated device) read into the settings record as the main window's start-up
// reads them, with the window items put on the simulated device's frame, then written back
// as its shutdown writes them, in memory. The record written keeps every byte that the INI
// file and the start-up do not set, the INI file written holds the texts it was read from
// byte for byte (ini_input.h) and reads back as itself, and a second start-up and shutdown
// write the same record again (but for the trailing blanks that a text cut at 255 bytes
// loses, ini_input.h).
#include <cstring>

#include "frame_storage.h"
#include "fuzz_env.h"
#include "image_box.h"
#include "ini_input.h"
#include "main_config.h"
#include "main_window_env.h"
#include "vm_cfg.h"
#include "vm_inifile.h"

namespace {
// Of the INI file only so much is read: longer files cost time here that fuzz_ini_read,
// which reads whole files, spends better.
constexpr size_t kIniBytes = 1024;

// The start-up's reading of the settings record, on a record as a fresh process has it.
TMainConfig ReadSettings(const std::string &block, const plat::TIniFile &ini, TConfigTexts &texts) {
  TCfgStore file;
  FuzzCheck(file.WriteBlock(kMainCfgBlockName, block.data(), kMainCfgBlockSize), "the block is written");
  TCfgStore store;
  FuzzCheck(store.LoadImage(file.Image()), "the settings store is taken");
  TMainConfig c{};
  SetConfigDefaults(c);
  FuzzCheck(store.ReadBlock(kMainCfgBlockName, &c, kMainCfgBlockSize), "the block is read");
  ReadIniSettings(ini, c, texts);
  c.StartFlag = 0;
  if (c.Allocation != StorageFile && c.Allocation != StorageMemory) c.Allocation = StorageFile;
  return c;
}

// The window items as the first drawn frame of the simulated device takes them, and the
// record as the shutdown writes it into its block (which the next start-up stores).
std::string WrittenBlock(TMainConfig c) {
  TWinBox box;
  box.SetFrameWidth(768);
  box.SetFrameHeight(576);
  for (int i = 0; i < 3; ++i) box.SetWindow(i + 1, c.WindowItems[i]);
  for (int i = 0; i < 3; ++i) c.WindowItems[i] = box.GetWindow(i + 1);
  return std::string(reinterpret_cast<const char *>(&c), sizeof c);
}
}  // namespace

FUZZ_ASAN_OPTIONS(FUZZ_FAST_ASAN_OPTIONS)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string input = InputBytes(data, size);
  const std::string stored = Fitted(input.substr(0, kMainCfgBlockSize), kMainCfgBlockSize);
  plat::TIniFile ini("Vidmora.ini",
                    size > size_t(kMainCfgBlockSize) ? input.substr(kMainCfgBlockSize, kIniBytes) : kZyDevice);

  // What the record held, with what the INI file and the start-up set.
  TConfigTexts texts;
  const TMainConfig read = ReadSettings(stored, ini, texts);
  TMainConfig kept;
  TConfigTexts keptTexts;
  std::memcpy(&kept, stored.data(), sizeof kept);
  ReadIniSettings(ini, kept, keptTexts);
  kept.StartFlag = 0;
  kept.Allocation = read.Allocation;
  const std::string first = WrittenBlock(read);
  std::memcpy(kept.WindowItems, first.data() + offsetof(TMainConfig, WindowItems), sizeof kept.WindowItems);
  FuzzCheck(std::memcmp(&kept, first.data(), sizeof kept) == 0, "every other byte of the record is kept");

  // The INI file as the shutdown writes it, from the record it writes.
  TMainConfig written;
  std::memcpy(&written, first.data(), sizeof written);
  const std::vector<std::string> values = TextValues(ini);
  WriteIniSettings(ini, written, texts, StorageOf(written, texts));
  const std::string firstText = ini.Text();
  const plat::TIniFile again("Vidmora.ini", firstText);
  FuzzCheck(TextsKeptAsBytes(values, written, texts, again), "the texts are written as their bytes");
  TConfigTexts againTexts;
  const std::string second = WrittenBlock(ReadSettings(first, again, againTexts));
  const TMainConfig expected = AsReadBack(written);
  FuzzCheck(std::memcmp(second.data(), &expected, sizeof expected) == 0, "the record reads and writes back unchanged");
  if (std::memcmp(&expected, &written, sizeof written) == 0)  // no text ends in a blank
    FuzzCheck(again.Text() == firstText, "the INI file reads back as itself");
  return 0;
}
