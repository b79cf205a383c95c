// Stored texts, the defaults of TMainConfig and the table of the INI file's 23 keys.
#include "main_config.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <variant>

#include "vm_cp1251.h"
#include "vm_inifile.h"

namespace {
// A text as a field holds it: the field's bytes, and the text they stand for.
struct TStoredText {
  std::string Stored;
  std::string Text;
};

// A text that is not UTF-8 of the code page's characters is cut to 255 of its own bytes,
// which may then be such UTF-8, and go into the code page like any other.
TStoredText storedText(std::string_view text) {
  constexpr size_t kMaxBytes = sizeof(Text255::Text);
  std::optional<std::string> inCodePage = plat::Utf8ToCp1251Exact(text);
  if (!inCodePage && text.size() > kMaxBytes) {
    text = text.substr(0, kMaxBytes);
    inCodePage = plat::Utf8ToCp1251Exact(text);
  }
  if (!inCodePage) return {std::string(text), std::string(text)};
  inCodePage->resize(std::min(inCodePage->size(), kMaxBytes));
  return {*inCodePage, plat::Cp1251ToUtf8(*inCodePage)};
}

std::string_view storedBytes(const Text255 &t) { return {t.Text, t.Length}; }

void store(Text255 &t, std::string_view bytes) {
  t.Length = static_cast<uint8_t>(bytes.size());
  std::memcpy(t.Text, bytes.data(), bytes.size());
}
}  // namespace

std::string GetText255(const Text255 &t) { return plat::Cp1251ToUtf8(storedBytes(t)); }

void SetText255(Text255 &t, std::string_view text) { store(t, storedText(text).Stored); }

std::string TConfigTexts::Get(const TMainConfig &Config, Text255 TMainConfig::*Field) const {
  const Text255 &t = Config.*Field;
  for (const TKept &k : kept_)
    if (k.Field == Field && k.Stored == storedBytes(t)) return k.Text;
  return GetText255(t);
}

void TConfigTexts::Set(TMainConfig &Config, Text255 TMainConfig::*Field, std::string_view Text) {
  TStoredText s = storedText(Text);
  store(Config.*Field, s.Stored);
  TKept kept{Field, std::move(s.Stored), std::move(s.Text)};
  auto k = std::find_if(kept_.begin(), kept_.end(), [&](const TKept &other) { return other.Field == Field; });
  if (k == kept_.end())
    kept_.push_back(std::move(kept));
  else
    *k = std::move(kept);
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

void readKey(const plat::TIniFile &ini, const TIniKey &k, TMainConfig &c, TConfigTexts &texts) {
  std::visit(
      [&](auto field) {
        using T = std::remove_reference_t<decltype(c.*field)>;
        if constexpr (std::is_same_v<T, Text255>) {
          texts.Set(c, field, ini.ReadString(k.Section, k.Key, ""));
        } else if constexpr (std::is_same_v<T, int32_t>) {
          c.*field = ini.ReadInteger(k.Section, k.Key, k.Default);
        } else {
          int64_t v = ini.ReadInt64(k.Section, k.Key, k.Default);
          c.*field = static_cast<uint32_t>(v >= 0 && v <= UINT32_MAX ? v : k.Default);
        }
      },
      k.Field);
}

void writeKey(plat::TIniFile &ini, const TIniKey &k, const TMainConfig &c, const TConfigTexts &texts) {
  std::visit(
      [&](auto field) {
        using T = std::remove_cvref_t<decltype(c.*field)>;
        if constexpr (std::is_same_v<T, Text255>)
          ini.WriteString(k.Section, k.Key, texts.Get(c, field));
        else
          ini.WriteInteger(k.Section, k.Key, c.*field);
      },
      k.Field);
}
}  // namespace

void ReadIniSettings(const std::string &IniName, TMainConfig &Config, TConfigTexts &Texts) {
  ReadIniSettings(plat::TIniFile(IniName), Config, Texts);
}

void ReadIniSettings(const plat::TIniFile &Ini, TMainConfig &Config, TConfigTexts &Texts) {
  for (const TIniKey &k : kIniKeys) readKey(Ini, k, Config, Texts);
}

bool WriteIniSettings(const std::string &IniName, const TMainConfig &Config, const TConfigTexts &Texts,
                      const TStorageSettings &Storage) {
  plat::TIniFile ini(IniName);
  WriteIniSettings(ini, Config, Texts, Storage);
  return ini.UpdateFile();
}

// The storage's folder and file name go through a copy of the record as the record would hold
// them, so that they are cut as the record's own texts are.
void WriteIniSettings(plat::TIniFile &Ini, const TMainConfig &Config, const TConfigTexts &Texts,
                      const TStorageSettings &Storage) {
  TMainConfig c = Config;
  TConfigTexts texts = Texts;
  c.Allocation = Storage.Allocation;
  texts.Set(c, &TMainConfig::TempDir, Storage.TempDir);
  texts.Set(c, &TMainConfig::TempFileName, Storage.TempFileName);
  c.MemorySpaceReserved = mebibytes(Storage.MemoryReserveBytes);
  c.DiskSpaceReserved = mebibytes(Storage.DiskReserveBytes);
  for (const TIniKey &k : kIniKeys) writeKey(Ini, k, c, texts);
}
