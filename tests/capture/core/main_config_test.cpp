// The main settings record as a stored block, its texts, and the INI file's 23 keys.
#include <gtest/gtest.h>

#include <cstring>

#include "main_config.h"
#include "test_files.h"
#include "vm_cfg.h"
#include "vm_inifile.h"

namespace {

// Byte i of the record gets (i * 7 + 3) mod 256, so neighbouring bytes always differ: bytes 0, 1
// and 2 hold 3, 10 and 17, and byte 37 wraps to 6. A field that is moved, cleared or left unset
// therefore shows up in a whole-record memcmp.
TMainConfig patterned() {
  TMainConfig c;
  auto *bytes = reinterpret_cast<uint8_t *>(&c);
  for (size_t i = 0; i < sizeof c; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return c;
}

// The recording buffer's settings as the record holds them.
TStorageSettings storageOf(const TMainConfig &c, const TConfigTexts &texts) {
  // Each MiB count is widened to int64_t before it is multiplied. A DiskSpaceReserved of 5000
  // becomes 5242880000 bytes, which does not fit in 32 bits.
  return {c.Allocation, texts.Get(c, &TMainConfig::TempDir), texts.Get(c, &TMainConfig::TempFileName),
          int64_t{c.MemorySpaceReserved} * 1048576, int64_t{c.DiskSpaceReserved} * 1048576};
}

// Sets every one of the 23 INI fields to a distinct value.
void setIniFields(TMainConfig &c, TConfigTexts &texts) {
  // Every field gets a value different from the others and from zero, so a key read into the wrong
  // field breaks the memcmp in the round-trip checks. The Cyrillic names exercise the code-page
  // path.
  texts.Set(c, &TMainConfig::LibraryName, "Zy310vx.so");
  texts.Set(c, &TMainConfig::DeviceName, "ZY310VX0");
  texts.Set(c, &TMainConfig::FirmwareName, "Прошивка");
  // The comma operator just chains the assignments. The negative MainWindowLeft checks that the
  // sign survives writing and reading.
  c.MainWindowLeft = -30, c.MainWindowTop = 40, c.MainWindowWidth = 640, c.MainWindowHeight = 480;
  c.DeviceSetupLeft = 11, c.DeviceSetupTop = 12, c.PageIndexIn = 2, c.PageIndexOut = 3, c.PageActive = 4;
  c.HistogramLeft = 13, c.HistogramTop = 14, c.DeviceDialogLeft = 15, c.DeviceDialogTop = 16;
  c.Allocation = 2;
  texts.Set(c, &TMainConfig::TempDir, "/var/tmp/запись/");
  texts.Set(c, &TMainConfig::TempFileName, "framestorage.tmp");
  c.MemorySpaceReserved = 64, c.DiskSpaceReserved = 5000;
  c.StorageDialogLeft = 17, c.StorageDialogTop = 18;
}

// Memory is first filled with 'z' so that any write past Length would show. The 5 Cyrillic letters
// take one byte each in code page 1251, and a 300-byte input is cut to the field's 255.
TEST(MainConfig, TextsAreStoredInCodePage1251) {
  Text255 t;
  std::memset(&t, 'z', sizeof t);
  SetText255(t, "Видео");
  EXPECT_EQ(t.Length, 5);
  EXPECT_EQ(std::string(t.Text, 6), "\xC2\xE8\xE4\xE5\xEEz");  // the byte behind stays
  EXPECT_EQ(GetText255(t), "Видео");
  SetText255(t, std::string(300, 'a'));
  EXPECT_EQ(t.Length, 255);
}

std::string repeated(std::string_view s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// UTF-8 of the code page's characters goes into the code page, any other text is stored as
// its own bytes; each is kept as it was given, cut to what the field holds.
TEST(MainConfig, TextsAreStoredAndKeptAsTheirBytes) {
  // The first 255 bytes of this input are 127 two-byte "Ж" plus "a". The \xFF and "tail" fall past
  // the cut, so the row expects that prefix to be converted, giving 128 stored bytes.
  const std::string cutIntoCodePage = repeated("Ж", 127) + "a" + "\xFF" + "tail";
  const std::string rawLong = "\xFF" + std::string(300, 'b');
  const struct Row {
    const char *name;
    std::string given, stored, kept;
  } rows[] = {
      {"UTF-8 in the code page", "Видео", "\xC2\xE8\xE4\xE5\xEE", "Видео"},
      {"code page 1251", "\xC2\xE8\xE4\xE5\xEE", "\xC2\xE8\xE4\xE5\xEE", "\xC2\xE8\xE4\xE5\xEE"},
      {"invalid UTF-8", "\xFF\xFE/\x80\xC0\xAF", "\xFF\xFE/\x80\xC0\xAF", "\xFF\xFE/\x80\xC0\xAF"},
      {"control bytes", "\x01\x1F\x7F", "\x01\x1F\x7F", "\x01\x1F\x7F"},
      {"UTF-8 outside the code page", "中", "\xE4\xB8\xAD", "中"},
      {"long UTF-8", repeated("Ж", 300), std::string(255, '\xC6'), repeated("Ж", 255)},
      {"long bytes", rawLong, rawLong.substr(0, 255), rawLong.substr(0, 255)},
      {"bytes cut into the code page", cutIntoCodePage, std::string(127, '\xC6') + "a", repeated("Ж", 127) + "a"},
  };
  for (const Row &r : rows) {
    TMainConfig c;
    // Filling the record with 'z' lets the check below see whether the byte after the stored text
    // was touched.
    std::memset(&c, 'z', sizeof c);
    TConfigTexts texts;
    texts.Set(c, &TMainConfig::DeviceName, r.given);
    EXPECT_EQ(std::string(c.DeviceName.Text, c.DeviceName.Length), r.stored) << r.name;
    // Only a text shorter than 255 bytes leaves a byte behind it inside the field.
    if (c.DeviceName.Length < 255) {
      EXPECT_EQ(c.DeviceName.Text[c.DeviceName.Length], 'z') << r.name << ": the byte behind stays";
    }
    EXPECT_EQ(texts.Get(c, &TMainConfig::DeviceName), r.kept) << r.name;
    Text255 plain{};
    SetText255(plain, r.given);
    // Text255 plain is zero-filled while the record is 'z'-filled, so only the first Length + 1
    // bytes are compared. This shows that setting through the texts stores the same bytes as
    // SetText255 does for the same input.
    EXPECT_EQ(std::memcmp(&plain, &c.DeviceName, size_t(plain.Length) + 1), 0) << r.name;
    // What was kept is stored as it was.
    texts.Set(c, &TMainConfig::FirmwareName, r.kept);
    EXPECT_EQ(std::memcmp(&c.FirmwareName, &c.DeviceName, size_t(plain.Length) + 1), 0) << r.name;
  }
}

// The record holds 0xC0 for the byte 0xC0 and for the UTF-8 "А": each field keeps its own
// text, and a field changed behind the texts' back is read in the code page again.
TEST(MainConfig, ATextIsKeptForItsFieldWhileTheFieldHoldsIt) {
  TMainConfig c{};
  TConfigTexts texts;
  texts.Set(c, &TMainConfig::LibraryName, "А");
  texts.Set(c, &TMainConfig::DeviceName, "\xC0");
  // Both fields hold a length of 1 and the byte 0xC0, so only the remembered texts can tell them
  // apart.
  ASSERT_EQ(std::memcmp(&c.LibraryName, &c.DeviceName, 2), 0);
  EXPECT_EQ(texts.Get(c, &TMainConfig::LibraryName), "А");
  EXPECT_EQ(texts.Get(c, &TMainConfig::DeviceName), "\xC0");
  // The copy holds the same bytes as c, so Get still matches the text remembered for DeviceName.
  const TMainConfig copy = c;
  EXPECT_EQ(texts.Get(copy, &TMainConfig::DeviceName), "\xC0");
  texts.Set(c, &TMainConfig::DeviceName, "\xC1");
  EXPECT_EQ(texts.Get(c, &TMainConfig::DeviceName), "\xC1");
  // After the set to \xC1, the copy's 0xC0 no longer matches the remembered text, so it is read as
  // code page 1251 and gives "А".
  EXPECT_EQ(texts.Get(copy, &TMainConfig::DeviceName), "А") << "a record that holds other bytes";
  SetText255(c.DeviceName, "Я");
  EXPECT_EQ(texts.Get(c, &TMainConfig::DeviceName), "Я");
  EXPECT_EQ(texts.Get(c, &TMainConfig::FirmwareName), "") << "a field never set";
}

// Defaults are applied over the patterned record. Putting the two expected fields back and
// comparing the whole record proves that no other byte changed.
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

// A second store loads the saved file, so the check covers what was written to disk, not only the
// first store's memory.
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
  // ReadBlock must fail on the size mismatch and leave the defaults that were already in `mine` in
  // place.
  EXPECT_FALSE(next.ReadBlock(kMainCfgBlockName, &mine, kMainCfgBlockSize));
  EXPECT_EQ(mine.ConfigReserved, 1);
  EXPECT_EQ(mine.ZoomIndex, 3);
}

// Only the 23 INI fields take their defaults. ADCBits, WindowItems and ZoomIndex keep their
// patterned bytes.
TEST(MainConfigIni, MissingFileGivesTheDefaultsAndLeavesOtherFieldsAlone) {
  TempDir dir;
  TMainConfig c = patterned();
  const TMainConfig before = c;
  TConfigTexts texts;
  ReadIniSettings(dir.file("Vidmora.ini"), c, texts);
  EXPECT_EQ(GetText255(c.LibraryName), "");
  EXPECT_EQ(GetText255(c.DeviceName), "");
  EXPECT_EQ(GetText255(c.FirmwareName), "");
  EXPECT_EQ(GetText255(c.TempDir), "");
  EXPECT_EQ(GetText255(c.TempFileName), "");
  const int32_t ints[] = {c.MainWindowLeft, c.MainWindowTop, c.MainWindowWidth, c.MainWindowHeight,
                          c.DeviceSetupLeft, c.DeviceSetupTop, c.PageIndexIn, c.PageIndexOut,
                          c.PageActive, c.HistogramLeft, c.HistogramTop, c.DeviceDialogLeft,
                          c.DeviceDialogTop, c.Allocation, c.StorageDialogLeft, c.StorageDialogTop};
  // Same order as `ints`: a 200 × 200 main window, -1 for the three dialog positions and
  // Allocation 1.
  const int32_t expected[] = {0, 0, 200, 200, 0, 0, 0, 0, 0, 0, 0, -1, -1, 1, -1, -1};
  EXPECT_TRUE(std::equal(std::begin(ints), std::end(ints), std::begin(expected)));
  EXPECT_EQ(c.MemorySpaceReserved, 4u);
  EXPECT_EQ(c.DiskSpaceReserved, 1024u);
  EXPECT_EQ(c.ADCBits, before.ADCBits);
  EXPECT_EQ(std::memcmp(c.WindowItems, before.WindowItems, sizeof c.WindowItems), 0);
  EXPECT_EQ(c.ZoomIndex, before.ZoomIndex);
}

// Sections come out in a fixed order with a blank line between them and none after the last. Both
// records start zeroed and every INI field is set, so reading must rebuild c exactly.
TEST(MainConfigIni, All23KeysRoundTripInTheirOrder) {
  TempDir dir;
  const std::string ini = dir.file("Vidmora.ini");
  TMainConfig c{};
  TConfigTexts texts;
  setIniFields(c, texts);
  ASSERT_TRUE(WriteIniSettings(ini, c, texts, storageOf(c, texts)));
  EXPECT_EQ(ReadFileBytes(ini),
            "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=Прошивка\n\n"
            "[MainWindow]\nLeft=-30\nTop=40\nWidth=640\nHeight=480\n\n"
            "[DeviceSetupWindow]\nLeft=11\nTop=12\nPageIndexIn=2\nPageIndexOut=3\nPageActive=4\n\n"
            "[Histogram]\nLeft=13\nTop=14\n\n"
            "[DeviceDialog]\nLeft=15\nTop=16\n\n"
            "[StorageDialog]\nAllocation=2\nTempDir=/var/tmp/запись/\nTempFileName=framestorage.tmp\n"
            "MemorySpaceReserved=64\nDiskSpaceReserved=5000\nLeft=17\nTop=18\n");
  TMainConfig read{};
  TConfigTexts readTexts;
  ReadIniSettings(ini, read, readTexts);
  EXPECT_EQ(std::memcmp(&read, &c, sizeof c), 0);
}

// A file as the writer writes it, with `text` in every text key (the folder below /tmp/).
std::string iniWithTexts(const std::string &text) {
  // Every non-text key uses the defaults the reader falls back to (200, -1, 1, 4 and 1024). A
  // record read from this file and written back should therefore give the same bytes.
  return "[Device]\nLibraryName=" + text + "\nDeviceName=" + text + "\nFirmwareName=" + text +
         "\n\n[MainWindow]\nLeft=0\nTop=0\nWidth=200\nHeight=200\n\n"
         "[DeviceSetupWindow]\nLeft=0\nTop=0\nPageIndexIn=0\nPageIndexOut=0\nPageActive=0\n\n"
         "[Histogram]\nLeft=0\nTop=0\n\n[DeviceDialog]\nLeft=-1\nTop=-1\n\n"
         "[StorageDialog]\nAllocation=1\nTempDir=/tmp/" + text + "/\nTempFileName=" + text +
         ".tmp\nMemorySpaceReserved=4\nDiskSpaceReserved=1024\nLeft=-1\nTop=-1\n";
}

// Every text key, read into the record and written into a new file from it, keeps its bytes;
// the record holds UTF-8 of the code page's characters in the code page, other texts as
// their bytes.
TEST(MainConfigIni, EveryTextRoundTripsByteForByte) {
  // The "code page 1251" and "UTF-8" rows store the same bytes but must be written back
  // differently. Only the TConfigTexts filled while reading can tell them apart.
  const struct Row {
    const char *name;
    std::string text, stored;
  } rows[] = {
      {"code page 1251", "\xC7\xE0\xEF\xE8\xF1\xFC \xB9" "1", "\xC7\xE0\xEF\xE8\xF1\xFC \xB9" "1"},
      {"invalid UTF-8", "\xFF\xFE\x80\xC0\xAF\xED\xA0\x80", "\xFF\xFE\x80\xC0\xAF\xED\xA0\x80"},
      {"control bytes", "a\x01\x1F\x7F" "b", "a\x01\x1F\x7F" "b"},
      {"UTF-8", "Запись №1", "\xC7\xE0\xEF\xE8\xF1\xFC \xB9" "1"},
      {"UTF-8 outside the code page", "録画", "録画"},
  };
  for (const Row &r : rows) {
    TempDir dir;
    const std::string given = iniWithTexts(r.text);
    WriteFileBytes(dir.file("Vidmora.ini"), given);
    TMainConfig c{};
    TConfigTexts texts;
    ReadIniSettings(dir.file("Vidmora.ini"), c, texts);
    auto stored = [](const Text255 &t) { return std::string(t.Text, t.Length); };
    EXPECT_EQ(stored(c.LibraryName), r.stored) << r.name;
    EXPECT_EQ(stored(c.DeviceName), r.stored) << r.name;
    EXPECT_EQ(stored(c.FirmwareName), r.stored) << r.name;
    EXPECT_EQ(stored(c.TempDir), "/tmp/" + r.stored + "/") << r.name;
    EXPECT_EQ(stored(c.TempFileName), r.stored + ".tmp") << r.name;

    // Writing to a new file means nothing can be carried over from `given`. Rewriting an existing
    // file keeps its other keys, as RewritingKeepsOtherKeysAndPlaces checks.
    const std::string written = dir.file("written.ini");  // nothing to keep from an old file
    ASSERT_TRUE(WriteIniSettings(written, c, texts, storageOf(c, texts)));
    EXPECT_EQ(ReadFileBytes(written), given) << r.name;
  }
}

TEST(MainConfigIni, StorageKeysComeFromTheRecordingBuffer) {
  TempDir dir;
  const std::string ini = dir.file("Vidmora.ini");
  TMainConfig c{};
  TConfigTexts texts;
  setIniFields(c, texts);
  // Memory is 5000 MiB plus 1048575 bytes, one byte short of 5001 MiB. It must be written as 5000,
  // so part MiBs are dropped. Disk is exactly 5000 × 1048576.
  const TStorageSettings storage{1, "/srv/кадры/", "rec.tmp", 5000LL * 1048576 + 1048575, 5242880000LL};
  ASSERT_TRUE(WriteIniSettings(ini, c, texts, storage));
  TMainConfig read{};
  TConfigTexts readTexts;
  ReadIniSettings(ini, read, readTexts);
  EXPECT_EQ(read.Allocation, 1);
  EXPECT_EQ(GetText255(read.TempDir), "/srv/кадры/");
  EXPECT_EQ(GetText255(read.TempFileName), "rec.tmp");
  EXPECT_EQ(read.MemorySpaceReserved, 5000u);  // whole MiB
  EXPECT_EQ(read.DiskSpaceReserved, 5000u);
  EXPECT_EQ(uint64_t{read.DiskSpaceReserved} * 1048576, 5242880000u);
  EXPECT_EQ(texts.Get(c, &TMainConfig::TempDir), "/var/tmp/запись/");  // the record itself is not changed
}

// Section and key names match regardless of case, and blanks around '=' are skipped. "$10" and
// "0x20" are read as hexadecimal (16 and 32), and the full 32-bit maximum is accepted. A
// non-number ("wide") or a negative value ("-5") gives the key's default.
TEST(MainConfigIni, ReadingKeepsTheRunTimeIntegerRules) {
  TempDir dir;
  const std::string ini = dir.file("Vidmora.ini");
  WriteFileBytes(ini,
                 "[mainwindow]\nleft = $10\nTop=0x20\nWidth=wide\n"
                 "[StorageDialog]\nMemorySpaceReserved=4294967295\nDiskSpaceReserved=-5\n");
  TMainConfig c{};
  TConfigTexts texts;
  ReadIniSettings(ini, c, texts);
  EXPECT_EQ(c.MainWindowLeft, 16);
  EXPECT_EQ(c.MainWindowTop, 32);
  EXPECT_EQ(c.MainWindowWidth, 200);  // not an integer: the default
  EXPECT_EQ(c.MemorySpaceReserved, 4294967295u);
  EXPECT_EQ(c.DiskSpaceReserved, 1024u);
}

// The comment, the unknown key Colour and the section Other stay in place. Top and Left of
// Histogram are changed where they stand. The missing sections are added after the existing text,
// following a blank line.
TEST(MainConfigIni, RewritingKeepsOtherKeysAndPlaces) {
  TempDir dir;
  const std::string ini = dir.file("Vidmora.ini");
  WriteFileBytes(ini, "; kept\n[Histogram]\nTop=1\nColour=red\nLeft=2\n\n[Other]\nKey=value\n");
  TMainConfig c{};
  TConfigTexts texts;
  setIniFields(c, texts);
  ASSERT_TRUE(WriteIniSettings(ini, c, texts, storageOf(c, texts)));
  const std::string text = ReadFileBytes(ini);
  // rfind with position 0 only matches at the start, so this checks that the file begins with the
  // kept text.
  EXPECT_EQ(text.rfind("; kept\n[Histogram]\nTop=14\nColour=red\nLeft=13\n\n[Other]\nKey=value\n\n[Device]\n", 0), 0u)
      << text;
}

// A settings text in memory reads and takes the keys as the same text in the file does.
TEST(MainConfigIni, ATextInMemoryReadsAndWritesAsItsFile) {
  TempDir dir;
  const std::string ini = dir.file("Vidmora.ini");
  // This uses CRLF line ends and blanks around " $20 ", which must read as 32, just as from a
  // file.
  const std::string text = "; kept\r\n[Histogram]\r\nTop=1\r\nLeft= $20 \r\n[MainWindow]\r\nWidth=wide\r\n";
  WriteFileBytes(ini, text);
  TMainConfig fromFile = patterned(), fromText = patterned();
  TConfigTexts fileTexts, textTexts;
  ReadIniSettings(ini, fromFile, fileTexts);
  // TIniFile built from a name and a text reads from the text. The name is never opened, as the
  // check at the end shows.
  ReadIniSettings(plat::TIniFile(dir.file("memory.ini"), text), fromText, textTexts);
  EXPECT_EQ(std::memcmp(&fromFile, &fromText, sizeof fromFile), 0);
  EXPECT_EQ(fromText.HistogramLeft, 32);

  TMainConfig c{};
  TConfigTexts texts;
  setIniFields(c, texts);
  plat::TIniFile memory(dir.file("memory.ini"), text);
  // Its result is not checked. The comparison of memory.Text() with the file written next carries
  // the check.
  WriteIniSettings(memory, c, texts, storageOf(c, texts));
  ASSERT_TRUE(WriteIniSettings(ini, c, texts, storageOf(c, texts)));
  EXPECT_EQ(memory.Text(), ReadFileBytes(ini));
  EXPECT_FALSE(std::filesystem::exists(dir.file("memory.ini")));  // a text in memory writes no file
}

TEST(MainConfigIni, AFailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string ini = dir.file("Vidmora.ini");
  TMainConfig c{};
  TConfigTexts texts;
  ASSERT_TRUE(WriteIniSettings(ini, c, texts, storageOf(c, texts)));
  const std::string old = ReadFileBytes(ini);
  setIniFields(c, texts);
  {
    // Under a file size limit of the old file's length, the longer text with every field set
    // cannot be written.
    FileSizeLimit diskFull(old.size());
    EXPECT_FALSE(WriteIniSettings(ini, c, texts, storageOf(c, texts)));
  }
  EXPECT_EQ(ReadFileBytes(ini), old);
  // A single entry means the failed write left no second file behind in the folder.
  EXPECT_EQ(CountEntries(dir.path()), 1u);
}

}  // namespace
