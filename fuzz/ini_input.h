// What the INI targets make of an input: the file's text and, when the input ends in a byte
// of 0x80 or above, a value to write. That byte picks the key, the byte before it gives the
// value's length, and the value stands before those; the rest is the file, zero bytes
// included (the files the system writes end in a line break and are read whole). Also the
// storage settings the shutdown writes for a settings record, and a value and a settings
// record as they read back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "main_config.h"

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

// The recording buffer's settings as the record holds them.
inline TStorageSettings StorageOf(const TMainConfig &c) {
  return {c.Allocation, GetText255(c.TempDir), GetText255(c.TempFileName), int64_t{c.MemorySpaceReserved} * 1048576,
          int64_t{c.DiskSpaceReserved} * 1048576};
}

// The settings record as a read of what was written from it gives it back: a text that was
// cut at 255 bytes just behind a blank or tab loses those at its end (a value read is
// trimmed); the bytes behind a text's length stay.
inline TMainConfig AsReadBack(TMainConfig c) {
  for (Text255 TMainConfig::*field : {&TMainConfig::LibraryName, &TMainConfig::DeviceName, &TMainConfig::FirmwareName,
                                      &TMainConfig::TempDir, &TMainConfig::TempFileName}) {
    Text255 &t = c.*field;
    while (t.Length > 0 && (t.Text[t.Length - 1] == ' ' || t.Text[t.Length - 1] == '\t')) --t.Length;
  }
  return c;
}
