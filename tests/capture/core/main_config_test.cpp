// The main settings record as a stored block, its texts, and the INI file's 23 keys.
#include <gtest/gtest.h>

#include <cstring>

#include "main_config.h"
#include "test_files.h"
#include "vm_cfg.h"
#include "vm_inifile.h"

namespace {

TMainConfig patterned() {
  TMainConfig c;
  auto *bytes = reinterpret_cast<uint8_t *>(&c);
  for (size_t i = 0; i < sizeof c; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return c;
}

TStorageSettings storageOf(const TMainConfig &c) {
  return {c.Allocation, GetText255(c.TempDir), GetText255(c.TempFileName),
          int64_t{c.MemorySpaceReserved} * 1048576, int64_t{c.DiskSpaceReserved} * 1048576};
}

// Sets every one of the 23 INI fields to a distinct value.
void setIniFields(TMainConfig &c) {
  SetText255(c.LibraryName, "Zy310vx.so");
  SetText255(c.DeviceName, "ZY310VX0");
  SetText255(c.FirmwareName, "Прошивка");
  c.MainWindowLeft = -30, c.MainWindowTop = 40, c.MainWindowWidth = 640, c.MainWindowHeight = 480;
  c.DeviceSetupLeft = 11, c.DeviceSetupTop = 12, c.PageIndexIn = 2, c.PageIndexOut = 3, c.PageActive = 4;
  c.HistogramLeft = 13, c.HistogramTop = 14, c.DeviceDialogLeft = 15, c.DeviceDialogTop = 16;
  c.Allocation = 2;
  SetText255(c.TempDir, "/var/tmp/запись/");
  SetText255(c.TempFileName, "framestorage.tmp");
  c.MemorySpaceReserved = 64, c.DiskSpaceReserved = 5000;
  c.StorageDialogLeft = 17, c.StorageDialogTop = 18;
}

TEST(MainConfig, TextsAreStoredInCodePage1251) {
  Text255 t;
  std::memset(&t, 'z', sizeof t);
  SetText255(t, "Видео");
  EXPECT_EQ(t.Length, 5);
  EXPECT_EQ(std::string(t.Text, 6), "\xC2\xE8\xE4\xE5\xEEz");  // the byte behind stays
  EXPECT_EQ(GetText255(t), "Видео");
  SetText255(t, std::string(300, 'a'));
  EXPECT_EQ(t.Length, 255);
  SetText255(t, "中");  // outside the code page
  EXPECT_EQ(GetText255(t), "?");
}

TEST(MainConfig, DefaultsTouchTwoFields) {
  TMainConfig c = patterned();
  const TMainConfig before = c;
  SetConfigDefaults(c);
  EXPECT_EQ(c.ConfigReserved, 1);
  EXPECT_EQ(c.ZoomIndex, 3);
  c.ConfigReserved = before.ConfigReserved;
  c.ZoomIndex = before.ZoomIndex;
  EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0);
}

TEST(MainConfig, BlockRoundTripsByteForByte) {
  TempDir dir;
  TCfgStore store;
  store.SetFileName(dir.file("Vidmora.sav"));
  const TMainConfig c = patterned();
  ASSERT_TRUE(store.WriteBlock(kMainCfgBlockName, &c, kMainCfgBlockSize));
  ASSERT_TRUE(store.SaveFile());

  TCfgStore next;
  next.SetFileName(dir.file("Vidmora.sav"));
  ASSERT_TRUE(next.LoadFile());
  TMainConfig read{};
  ASSERT_TRUE(next.ReadBlock(kMainCfgBlockName, &read, kMainCfgBlockSize));
  EXPECT_EQ(std::memcmp(&read, &c, sizeof c), 0);

  // A block of 1499 bytes is someone else's record: the reader keeps its own.
  ASSERT_TRUE(next.WriteBlock(kMainCfgBlockName, &c, kMainCfgBlockSize - 1));
  TMainConfig mine{};
  SetConfigDefaults(mine);
  EXPECT_FALSE(next.ReadBlock(kMainCfgBlockName, &mine, kMainCfgBlockSize));
  EXPECT_EQ(mine.ConfigReserved, 1);
  EXPECT_EQ(mine.ZoomIndex, 3);
}

TEST(MainConfigIni, MissingFileGivesTheDefaultsAndLeavesOtherFieldsAlone) {
  TempDir dir;
  TMainConfig c = patterned();
  const TMainConfig before = c;
  ReadIniSettings(dir.file("Vidmora.ini"), c);
  EXPECT_EQ(GetText255(c.LibraryName), "");
  EXPECT_EQ(GetText255(c.DeviceName), "");
  EXPECT_EQ(GetText255(c.FirmwareName), "");
  EXPECT_EQ(GetText255(c.TempDir), "");
  EXPECT_EQ(GetText255(c.TempFileName), "");
  const int32_t ints[] = {c.MainWindowLeft, c.MainWindowTop, c.MainWindowWidth, c.MainWindowHeight,
                          c.DeviceSetupLeft, c.DeviceSetupTop, c.PageIndexIn, c.PageIndexOut,
                          c.PageActive, c.HistogramLeft, c.HistogramTop, c.DeviceDialogLeft,
                          c.DeviceDialogTop, c.Allocation, c.StorageDialogLeft, c.StorageDialogTop};
  const int32_t expected[] = {0, 0, 200, 200, 0, 0, 0, 0, 0, 0, 0, -1, -1, 1, -1, -1};
  EXPECT_TRUE(std::equal(std::begin(ints), std::end(ints), std::begin(expected)));
  EXPECT_EQ(c.MemorySpaceReserved, 4u);
  EXPECT_EQ(c.DiskSpaceReserved, 1024u);
  EXPECT_EQ(c.ADCBits, before.ADCBits);
  EXPECT_EQ(std::memcmp(c.WindowItems, before.WindowItems, sizeof c.WindowItems), 0);
  EXPECT_EQ(c.ZoomIndex, before.ZoomIndex);
}

TEST(MainConfigIni, All23KeysRoundTripInTheirOrder) {
  TempDir dir;
  const std::string ini = dir.file("Vidmora.ini");
  TMainConfig c{};
  setIniFields(c);
  ASSERT_TRUE(WriteIniSettings(ini, c, storageOf(c)));
  EXPECT_EQ(ReadFileBytes(ini),
            "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=Прошивка\n\n"
            "[MainWindow]\nLeft=-30\nTop=40\nWidth=640\nHeight=480\n\n"
            "[DeviceSetupWindow]\nLeft=11\nTop=12\nPageIndexIn=2\nPageIndexOut=3\nPageActive=4\n\n"
            "[Histogram]\nLeft=13\nTop=14\n\n"
            "[DeviceDialog]\nLeft=15\nTop=16\n\n"
            "[StorageDialog]\nAllocation=2\nTempDir=/var/tmp/запись/\nTempFileName=framestorage.tmp\n"
            "MemorySpaceReserved=64\nDiskSpaceReserved=5000\nLeft=17\nTop=18\n");
  TMainConfig read{};
  ReadIniSettings(ini, read);
  EXPECT_EQ(std::memcmp(&read, &c, sizeof c), 0);
}

TEST(MainConfigIni, StorageKeysComeFromTheRecordingBuffer) {
  TempDir dir;
  const std::string ini = dir.file("Vidmora.ini");
  TMainConfig c{};
  setIniFields(c);
  const TStorageSettings storage{1, "/srv/кадры/", "rec.tmp", 5000LL * 1048576 + 1048575, 5242880000LL};
  ASSERT_TRUE(WriteIniSettings(ini, c, storage));
  TMainConfig read{};
  ReadIniSettings(ini, read);
  EXPECT_EQ(read.Allocation, 1);
  EXPECT_EQ(GetText255(read.TempDir), "/srv/кадры/");
  EXPECT_EQ(GetText255(read.TempFileName), "rec.tmp");
  EXPECT_EQ(read.MemorySpaceReserved, 5000u);  // whole MiB
  EXPECT_EQ(read.DiskSpaceReserved, 5000u);
  EXPECT_EQ(uint64_t{read.DiskSpaceReserved} * 1048576, 5242880000u);
  EXPECT_EQ(GetText255(c.TempDir), "/var/tmp/запись/");  // the record itself is not changed
}

TEST(MainConfigIni, ReadingKeepsTheRunTimeIntegerRules) {
  TempDir dir;
  const std::string ini = dir.file("Vidmora.ini");
  WriteFileBytes(ini,
                 "[mainwindow]\nleft = $10\nTop=0x20\nWidth=wide\n"
                 "[StorageDialog]\nMemorySpaceReserved=4294967295\nDiskSpaceReserved=-5\n");
  TMainConfig c{};
  ReadIniSettings(ini, c);
  EXPECT_EQ(c.MainWindowLeft, 16);
  EXPECT_EQ(c.MainWindowTop, 32);
  EXPECT_EQ(c.MainWindowWidth, 200);  // not an integer: the default
  EXPECT_EQ(c.MemorySpaceReserved, 4294967295u);
  EXPECT_EQ(c.DiskSpaceReserved, 1024u);
}

TEST(MainConfigIni, RewritingKeepsOtherKeysAndPlaces) {
  TempDir dir;
  const std::string ini = dir.file("Vidmora.ini");
  WriteFileBytes(ini, "; kept\n[Histogram]\nTop=1\nColour=red\nLeft=2\n\n[Other]\nKey=value\n");
  TMainConfig c{};
  setIniFields(c);
  ASSERT_TRUE(WriteIniSettings(ini, c, storageOf(c)));
  const std::string text = ReadFileBytes(ini);
  EXPECT_EQ(text.rfind("; kept\n[Histogram]\nTop=14\nColour=red\nLeft=13\n\n[Other]\nKey=value\n\n[Device]\n", 0), 0u)
      << text;
}

// A settings text in memory reads and takes the keys as the same text in the file does.
TEST(MainConfigIni, ATextInMemoryReadsAndWritesAsItsFile) {
  TempDir dir;
  const std::string ini = dir.file("Vidmora.ini");
  const std::string text = "; kept\r\n[Histogram]\r\nTop=1\r\nLeft= $20 \r\n[MainWindow]\r\nWidth=wide\r\n";
  WriteFileBytes(ini, text);
  TMainConfig fromFile = patterned(), fromText = patterned();
  ReadIniSettings(ini, fromFile);
  ReadIniSettings(plat::TIniFile(dir.file("memory.ini"), text), fromText);
  EXPECT_EQ(std::memcmp(&fromFile, &fromText, sizeof fromFile), 0);
  EXPECT_EQ(fromText.HistogramLeft, 32);

  TMainConfig c{};
  setIniFields(c);
  plat::TIniFile memory(dir.file("memory.ini"), text);
  WriteIniSettings(memory, c, storageOf(c));
  ASSERT_TRUE(WriteIniSettings(ini, c, storageOf(c)));
  EXPECT_EQ(memory.Text(), ReadFileBytes(ini));
  EXPECT_FALSE(std::filesystem::exists(dir.file("memory.ini")));  // a text in memory writes no file
}

TEST(MainConfigIni, AFailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string ini = dir.file("Vidmora.ini");
  TMainConfig c{};
  ASSERT_TRUE(WriteIniSettings(ini, c, storageOf(c)));
  const std::string old = ReadFileBytes(ini);
  setIniFields(c);
  {
    FileSizeLimit diskFull(old.size());
    EXPECT_FALSE(WriteIniSettings(ini, c, storageOf(c)));
  }
  EXPECT_EQ(ReadFileBytes(ini), old);
  EXPECT_EQ(CountEntries(dir.path()), 1u);
}

}  // namespace
