// Stored texts, the defaults of TMainConfig and the table of the INI file's 23 keys.
#include "main_config.h"

#include <algorithm>
#include <cstring>
#include <variant>

#include "vm_cp1251.h"
#include "vm_inifile.h"

std::string GetText255(const Text255 &t) { return plat::Cp1251ToUtf8(std::string_view(t.Text, t.Length)); }

void SetText255(Text255 &t, std::string_view text) {
  std::string bytes = plat::Utf8ToCp1251(text);
  t.Length = static_cast<uint8_t>(std::min(bytes.size(), sizeof t.Text));
  std::memcpy(t.Text, bytes.data(), t.Length);
}

void SetConfigDefaults(TMainConfig &Config) {
  Config.ConfigReserved = 1;
  Config.ZoomIndex = 3;
}

namespace {
using TField = std::variant<Text255 TMainConfig::*, int32_t TMainConfig::*, uint32_t TMainConfig::*>;

struct TIniKey {
  const char *Section;
  const char *Key;
  TField Field;
  int32_t Default;  // texts default to ""
};

// In the order the writer writes them.
const TIniKey kIniKeys[] = {
    {"Device", "LibraryName", &TMainConfig::LibraryName, 0},
    {"Device", "DeviceName", &TMainConfig::DeviceName, 0},
    {"Device", "FirmwareName", &TMainConfig::FirmwareName, 0},
    {"MainWindow", "Left", &TMainConfig::MainWindowLeft, 0},
    {"MainWindow", "Top", &TMainConfig::MainWindowTop, 0},
    {"MainWindow", "Width", &TMainConfig::MainWindowWidth, 200},
    {"MainWindow", "Height", &TMainConfig::MainWindowHeight, 200},
    {"DeviceSetupWindow", "Left", &TMainConfig::DeviceSetupLeft, 0},
    {"DeviceSetupWindow", "Top", &TMainConfig::DeviceSetupTop, 0},
    {"DeviceSetupWindow", "PageIndexIn", &TMainConfig::PageIndexIn, 0},
    {"DeviceSetupWindow", "PageIndexOut", &TMainConfig::PageIndexOut, 0},
    {"DeviceSetupWindow", "PageActive", &TMainConfig::PageActive, 0},
    {"Histogram", "Left", &TMainConfig::HistogramLeft, 0},
    {"Histogram", "Top", &TMainConfig::HistogramTop, 0},
    {"DeviceDialog", "Left", &TMainConfig::DeviceDialogLeft, -1},
    {"DeviceDialog", "Top", &TMainConfig::DeviceDialogTop, -1},
    {"StorageDialog", "Allocation", &TMainConfig::Allocation, 1},
    {"StorageDialog", "TempDir", &TMainConfig::TempDir, 0},
    {"StorageDialog", "TempFileName", &TMainConfig::TempFileName, 0},
    {"StorageDialog", "MemorySpaceReserved", &TMainConfig::MemorySpaceReserved, 4},
    {"StorageDialog", "DiskSpaceReserved", &TMainConfig::DiskSpaceReserved, 1024},
    {"StorageDialog", "Left", &TMainConfig::StorageDialogLeft, -1},
    {"StorageDialog", "Top", &TMainConfig::StorageDialogTop, -1},
};
static_assert(std::size(kIniKeys) == 23);

// Reserves are whole MiB in the file; an unsigned field outside 0..2^32-1 reads as its default.
uint32_t mebibytes(int64_t bytes) {
  return static_cast<uint32_t>(std::clamp<int64_t>(bytes / 1048576, 0, UINT32_MAX));
}

void readKey(const plat::TIniFile &ini, const TIniKey &k, TMainConfig &c) {
  std::visit(
      [&](auto field) {
        using T = std::remove_reference_t<decltype(c.*field)>;
        if constexpr (std::is_same_v<T, Text255>) {
          SetText255(c.*field, ini.ReadString(k.Section, k.Key, ""));
        } else if constexpr (std::is_same_v<T, int32_t>) {
          c.*field = ini.ReadInteger(k.Section, k.Key, k.Default);
        } else {
          int64_t v = ini.ReadInt64(k.Section, k.Key, k.Default);
          c.*field = static_cast<uint32_t>(v >= 0 && v <= UINT32_MAX ? v : k.Default);
        }
      },
      k.Field);
}

void writeKey(plat::TIniFile &ini, const TIniKey &k, const TMainConfig &c) {
  std::visit(
      [&](auto field) {
        using T = std::remove_cvref_t<decltype(c.*field)>;
        if constexpr (std::is_same_v<T, Text255>)
          ini.WriteString(k.Section, k.Key, GetText255(c.*field));
        else
          ini.WriteInteger(k.Section, k.Key, c.*field);
      },
      k.Field);
}
}  // namespace

void ReadIniSettings(const std::string &IniName, TMainConfig &Config) { ReadIniSettings(plat::TIniFile(IniName), Config); }

void ReadIniSettings(const plat::TIniFile &Ini, TMainConfig &Config) {
  for (const TIniKey &k : kIniKeys) readKey(Ini, k, Config);
}

bool WriteIniSettings(const std::string &IniName, const TMainConfig &Config, const TStorageSettings &Storage) {
  plat::TIniFile ini(IniName);
  WriteIniSettings(ini, Config, Storage);
  return ini.UpdateFile();
}

void WriteIniSettings(plat::TIniFile &Ini, const TMainConfig &Config, const TStorageSettings &Storage) {
  TMainConfig c = Config;
  c.Allocation = Storage.Allocation;
  SetText255(c.TempDir, Storage.TempDir);
  SetText255(c.TempFileName, Storage.TempFileName);
  c.MemorySpaceReserved = mebibytes(Storage.MemoryReserveBytes);
  c.DiskSpaceReserved = mebibytes(Storage.DiskReserveBytes);
  for (const TIniKey &k : kIniKeys) writeKey(Ini, k, c);
}
