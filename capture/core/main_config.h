// TMainConfig, the main window's settings record, stored whole and byte for byte as block
// "MainCfgBlock" of the settings store, with the bytes of its texts kept beside it; and the
// INI file <library>.ini, which holds the device names, window positions and recording
// buffer settings and wins over the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "window_item.h"

// A stored text: a length byte and up to 255 bytes. A text that is UTF-8 of characters of
// code page 1251 is stored in that code page; any other text (bytes of another code page, a
// path of any bytes) is stored as its own bytes. Bytes behind the length are kept as they are.
struct Text255 {
  uint8_t Length;
  char Text[255];
};
static_assert(sizeof(Text255) == 256);

// The stored bytes read as code page 1251, in UTF-8: the text itself when it was stored in
// the code page. A text stored as its own bytes reads back as itself only through
// TConfigTexts.
std::string GetText255(const Text255 &t);
// Stores a text cut to 255 stored bytes (a text cut into UTF-8 of the code page's characters
// goes into the code page); bytes behind it are left alone.
void SetText255(Text255 &t, std::string_view text);

// Booleans are single bytes (non-zero is true); reserved bytes are stored and read back.
struct TMainConfig {
  Text255 LibraryName;  // device library file name, as chosen in the device chooser
  Text255 DeviceName;
  Text255 FirmwareName;
  int32_t ConfigReserved;  // read by nothing
  int32_t ADCBits;         // converter bits of the last open device
  int32_t DACBits;
  uint8_t InverseOrderLines;
  uint8_t Reserved781[3];
  int32_t FieldsShowMode;
  uint8_t AutoAlign;  // the device settings window's "Центрировать окно"
  uint8_t Reserved789[2];
  uint8_t StartFlag;   // set to 0 by every start-up, read by nothing
  uint8_t ShowStrobe;  // "Показать строб"
  uint8_t Reserved793[2];
  uint8_t StatArea;  // 0 whole frame, 1 strobe, 255 the device's own panel
  uint8_t Reserved796[32];
  TWindowItem WindowItems[3];  // strobe, window #1, window #2, in frame coordinates
  int32_t MainWindowTop;
  int32_t MainWindowLeft;
  int32_t MainWindowHeight;
  int32_t MainWindowWidth;
  int32_t DeviceSetupTop;
  int32_t DeviceSetupLeft;
  int32_t HistogramTop;
  int32_t HistogramLeft;
  int32_t DeviceDialogTop;  // -1: never stored
  int32_t DeviceDialogLeft;
  int32_t StorageDialogTop;  // -1: never stored
  int32_t StorageDialogLeft;
  int32_t PageIndexIn;
  int32_t PageIndexOut;
  int32_t PageActive;
  uint8_t Reserved960[4];
  int32_t ZoomFlag;
  uint8_t ZoomIndex;
  uint8_t Reserved969[3];
  int32_t FreqDivider;
  Text255 TempDir;  // folder of the recording file
  Text255 TempFileName;
  int32_t Allocation;            // recording buffer: 1 file on disk, 2 memory
  uint32_t MemorySpaceReserved;  // MiB of physical memory the recording buffer leaves free
  uint32_t DiskSpaceReserved;    // MiB of disk space the recording buffer leaves free
};

#define VM_MAIN_CONFIG_OFFSETS(X)                                                          \
  X(LibraryName, 0) X(DeviceName, 256) X(FirmwareName, 512) X(ConfigReserved, 768)           \
  X(ADCBits, 772) X(DACBits, 776) X(InverseOrderLines, 780) X(Reserved781, 781)              \
  X(FieldsShowMode, 784) X(AutoAlign, 788) X(Reserved789, 789) X(StartFlag, 791)             \
  X(ShowStrobe, 792) X(Reserved793, 793) X(StatArea, 795) X(Reserved796, 796)                \
  X(WindowItems, 828) X(MainWindowTop, 900) X(MainWindowLeft, 904) X(MainWindowHeight, 908)  \
  X(MainWindowWidth, 912) X(DeviceSetupTop, 916) X(DeviceSetupLeft, 920)                     \
  X(HistogramTop, 924) X(HistogramLeft, 928) X(DeviceDialogTop, 932)                         \
  X(DeviceDialogLeft, 936) X(StorageDialogTop, 940) X(StorageDialogLeft, 944)                \
  X(PageIndexIn, 948) X(PageIndexOut, 952) X(PageActive, 956) X(Reserved960, 960)            \
  X(ZoomFlag, 964) X(ZoomIndex, 968) X(Reserved969, 969) X(FreqDivider, 972)                 \
  X(TempDir, 976) X(TempFileName, 1232) X(Allocation, 1488) X(MemorySpaceReserved, 1492)     \
  X(DiskSpaceReserved, 1496)
#define VM_CHECK_OFFSET(field, offset) \
  static_assert(offsetof(TMainConfig, field) == (offset), "TMainConfig." #field " offset");
VM_MAIN_CONFIG_OFFSETS(VM_CHECK_OFFSET)
#undef VM_CHECK_OFFSET
static_assert(sizeof(TMainConfig) == 1500, "TMainConfig is 1500 bytes");

constexpr char kMainCfgBlockName[] = "MainCfgBlock";
constexpr int32_t kMainCfgBlockSize = sizeof(TMainConfig);

// ConfigReserved := 1 and ZoomIndex := 3; nothing else is touched.
void SetConfigDefaults(TMainConfig &Config);

// The texts of a settings record as their bytes. The record cannot tell a text stored as
// its own bytes from one stored in code page 1251 (the byte 0xC0 stands for "\xC0" and for
// the UTF-8 "А" alike), so a text set here keeps its bytes beside the record. A field since
// changed behind its back reads as code page 1251 again.
class TConfigTexts {
 public:
  // The field's text as it was set here (cut as the field holds it).
  std::string Get(const TMainConfig &Config, Text255 TMainConfig::*Field) const;
  // SetText255 on the field, its text kept.
  void Set(TMainConfig &Config, Text255 TMainConfig::*Field, std::string_view Text);

 private:
  struct TKept {
    Text255 TMainConfig::*Field;
    std::string Stored;  // the field's bytes, as set
    std::string Text;
  };
  std::vector<TKept> kept_;
};

// The recording buffer's own settings, which the INI file takes from the buffer itself so
// that changes made in its dialog are kept. Reserves in bytes.
struct TStorageSettings {
  int32_t Allocation;
  std::string TempDir;  // the folder's bytes, with their trailing "/"
  std::string TempFileName;
  int64_t MemoryReserveBytes;
  int64_t DiskReserveBytes;
};

namespace plat {
class TIniFile;
}

// Reads the 23 keys of the INI file into Config, its texts through Texts, so that they are
// written back byte for byte; a missing key (or file) gives its default.
void ReadIniSettings(const std::string &IniName, TMainConfig &Config, TConfigTexts &Texts);
void ReadIniSettings(const plat::TIniFile &Ini, TMainConfig &Config, TConfigTexts &Texts);
// Writes the 23 keys in their fixed order, the storage keys from Storage, into the INI file
// (other keys of the file are kept). False, with the old file intact, when it cannot be
// written.
bool WriteIniSettings(const std::string &IniName, const TMainConfig &Config, const TConfigTexts &Texts,
                      const TStorageSettings &Storage);
// The same keys into Ini, in memory.
void WriteIniSettings(plat::TIniFile &Ini, const TMainConfig &Config, const TConfigTexts &Texts,
                      const TStorageSettings &Storage);
