// What the INI targets make of an input: the file's text and, when the input ends in a byte
// of 0x80 or above, a value to write. That byte picks the key, the byte before it gives the
// value's length, and the value stands before those; the rest is the file, zero bytes
// included (the files the system writes end in a line break and are read whole). Also the
// storage settings the shutdown writes for a settings record, the text keys, and a value
// and a settings record as they read back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "main_config.h"
#include "vm_inifile.h"

struct TIniInput {
  std::string File;
  const char *const *Key = nullptr;  // section and key, or none
  std::string Value;
};

inline TIniInput SplitIniInput(const uint8_t *data, size_t size) {
  static const char *const kKeys[][2] = {
      {"Device", "DeviceName"}, {"MainWindow", "Left"}, {"StorageDialog", "TempDir"}, {"Extra", "Key"}};
  TIniInput in;
  in.File.assign(reinterpret_cast<const char *>(data), size);
  std::string &file = in.File;
  if (file.size() >= 2 && static_cast<uint8_t>(file.back()) >= 0x80) {
    in.Key = kKeys[static_cast<uint8_t>(file.back()) % std::size(kKeys)];
    const size_t length = std::min<size_t>(static_cast<uint8_t>(file[file.size() - 2]), file.size() - 2);
    in.Value = file.substr(file.size() - 2 - length, length);
    file.resize(file.size() - 2 - length);
  }
  return in;
}

// A value as it reads back: its first line, without surrounding blanks.
inline std::string_view TrimmedFirstLine(std::string_view s) {
  s = s.substr(0, s.find_first_of("\r\n"));
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The recording buffer's settings as the record holds them, its texts as their bytes.
inline TStorageSettings StorageOf(const TMainConfig &c, const TConfigTexts &texts) {
  return {c.Allocation, texts.Get(c, &TMainConfig::TempDir), texts.Get(c, &TMainConfig::TempFileName),
          int64_t{c.MemorySpaceReserved} * 1048576, int64_t{c.DiskSpaceReserved} * 1048576};
}

// The text keys of the settings.
struct TIniTextKey {
  const char *Section, *Key;
  Text255 TMainConfig::*Field;
};
inline constexpr TIniTextKey kIniTextKeys[] = {{"Device", "LibraryName", &TMainConfig::LibraryName},
                                               {"Device", "DeviceName", &TMainConfig::DeviceName},
                                               {"Device", "FirmwareName", &TMainConfig::FirmwareName},
                                               {"StorageDialog", "TempDir", &TMainConfig::TempDir},
                                               {"StorageDialog", "TempFileName", &TMainConfig::TempFileName}};

// The text keys' values in a file, in the order of kIniTextKeys.
inline std::vector<std::string> TextValues(const plat::TIniFile &ini) {
  std::vector<std::string> values;
  for (const TIniTextKey &k : kIniTextKeys) values.push_back(ini.ReadString(k.Section, k.Key, ""));
  return values;
}

// Whether the texts read from a file with the values `read` into a record are kept as their
// bytes (whole when the record holds them whole, else cut) and the file `written` from the
// record holds them so.
inline bool TextsKeptAsBytes(const std::vector<std::string> &read, const TMainConfig &c, const TConfigTexts &texts,
                             const plat::TIniFile &written) {
  for (size_t i = 0; i < std::size(kIniTextKeys); ++i) {
    const TIniTextKey &k = kIniTextKeys[i];
    const std::string kept = texts.Get(c, k.Field);
    if (read[i].size() > 255 ? !read[i].starts_with(kept) : kept != read[i]) return false;
    if (written.ReadString(k.Section, k.Key, "\x01") != TrimmedFirstLine(kept)) return false;
  }
  return true;
}

// The settings record as a read of what was written from it gives it back: a text that was
// cut at 255 bytes just behind a blank or tab loses those at its end (a value read is
// trimmed); the bytes behind a text's length stay.
inline TMainConfig AsReadBack(TMainConfig c) {
  for (const TIniTextKey &k : kIniTextKeys) {
    Text255 &t = c.*k.Field;
    while (t.Length > 0 && (t.Text[t.Length - 1] == ' ' || t.Text[t.Length - 1] == '\t')) --t.Length;
  }
  return c;
}
