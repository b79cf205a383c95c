// The settings block store: names, block rules, the .sav format with every refusal and
// block-level rule, procedures, and a save that fails on a full disk.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_files.h"
#include "vm_cfg.h"
#include "vm_dynlib.h"

namespace {

// Returns the 16 bytes MakeBlockName makes of `name` as a string, so tests can compare a folded
// name byte for byte, for example "MainCfgBlock" becomes "MAINCFGBLOCK" padded with four spaces.
std::string key(std::string_view name) {
  TCfgBlockName k = MakeBlockName(name);
  return std::string(k.data(), k.size());
}

// Copies the four bytes of `v` in the machine's own byte order, which is how the tests lay out the
// file's integer fields.
std::string int32le(int32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); }

// Builds the 32-byte file header: 16 signature bytes, the version, the block count, then 8 zero
// bytes (16 + 4 + 4 + 8). The defaults give a header the store accepts.
std::string fileHeader(int32_t count, int32_t version = CfgFileVersion,
                       std::string_view signature = std::string_view(CfgSignature, 16)) {
  return std::string(signature) + int32le(version) + int32le(count) + std::string(8, '\0');
}

// Builds one block as the file holds it: the 16-byte folded name, the data size, the checksum,
// then the data. The header is 24 bytes, so block("Cut", "22") is 26 bytes and cutting it to 25
// leaves one data byte.
std::string block(std::string_view name, const std::string &data, int32_t checksum = 0) {
  return key(name) + int32le(static_cast<int32_t>(data.size())) + int32le(checksum) + data;
}

// What the load and save procedures were told, in order ("A0" = procedure A, status 0).
std::vector<std::string> events;
// Each procedure records its letter and the status it was given. The tests expect 0 after an
// accepted load or a save and 1 after a refused or missing file.
void VM_CALL loadA(int32_t s) { events.push_back("A" + std::to_string(s)); }
void VM_CALL loadB(int32_t s) { events.push_back("B" + std::to_string(s)); }
void VM_CALL saveA(int32_t s) { events.push_back("saveA" + std::to_string(s)); }

// Each test gets its own temporary folder and a store pointed at a file in it. SetUp clears
// `events` because that vector is shared by every test in the program.
class CfgStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  TCfgStore store;
  // `dir` is declared above this member, so it is built first and can name the file here.
  std::string path = dir.file("Vidmora.sav");

  void SetUp() override {
    events.clear();
    store.SetFileName(path);
  }
  // Answers "<missing>" when GetBlock finds no block, otherwise the block's bytes up to the size
  // GetBlock reports. A block that exists with size 0 gives "", not "<missing>".
  std::string blockText(std::string_view name) {
    void *data = nullptr;
    int32_t size = -1;
    if (!store.GetBlock(name, &data, &size)) return "<missing>";
    return std::string(static_cast<const char *>(data), static_cast<size_t>(size));
  }
  void write(std::string_view name, const std::string &data) {
    ASSERT_TRUE(store.WriteBlock(name, data.data(), static_cast<int32_t>(data.size()))) << name;
  }
  // Loads `bytes` as the file; checks the load's answer and what the procedures heard.
  void load(const std::string &bytes, bool accepted) {
    // The file is written first, and the events are cleared just before the load, so only this
    // load's calls are counted.
    WriteFileBytes(path, bytes);
    events.clear();
    EXPECT_EQ(store.LoadFile(), accepted);
    // This assumes exactly one registration, with loadA as its load procedure. Any other set of
    // procedures would add or change entries.
    EXPECT_EQ(events, std::vector<std::string>{accepted ? "A0" : "A1"});
  }
};

TEST(CfgBlockName, FoldsLatinLettersAndCutsAt16Characters) {
  // Latin letters are upper-cased and the name is padded with spaces to 16 bytes. The 26-letter
  // name below is cut after its 16th letter.
  EXPECT_EQ(key("MainCfgBlock"), "MAINCFGBLOCK    ");
  EXPECT_EQ(key("maincfgblock"), key("MAINCFGBLOCK"));
  EXPECT_EQ(key("TV_SIGNALS_LIST"), "TV_SIGNALS_LIST ");
  EXPECT_EQ(key("abcdefghijklmnopqrstuvwxyz"), "ABCDEFGHIJKLMNOP");
  // Cyrillic letters are one byte of code page 1251 each and keep their case.
  EXPECT_EQ(key("Блок"), std::string("\xC1\xEB\xEE\xEA") + std::string(12, ' '));
  // Nineteen Cyrillic letters and their first sixteen give the same key, so the cut is counted in
  // characters, not in the two UTF-8 bytes each of them takes.
  EXPECT_EQ(key("абвгдежзийклмнопрст"), key("абвгдежзийклмноп"));
}

TEST_F(CfgStoreTest, NamesEqualUpTo16CharactersAndLatinCase) {
  write("MainCfgBlock", "one");
  EXPECT_EQ(blockText("maincfgblock"), "one");
  EXPECT_EQ(blockText("MAINCFGBLOCK"), "one");
  // This name and the next one share their first 16 characters after folding, so they name one
  // block. That is why the count stays at 2.
  write("SixteenCharsLongFirst", "two");
  EXPECT_EQ(blockText("SIXTEENCHARSLONGsecond"), "two");
  EXPECT_EQ(store.BlockCount(), 2);
}

TEST_F(CfgStoreTest, ReadNeedsTheExactSizeAndLeavesTheDestinationAloneOtherwise) {
  write("HISTOGRAM_FORM", std::string(20, 'h'));
  char dest[21];
  std::memset(dest, '.', sizeof dest);
  // Both 19 and 21 differ from the stored size of 20, so both reads fail. The check below shows
  // that neither read touched `dest`.
  EXPECT_FALSE(store.ReadBlock("HISTOGRAM_FORM", dest, 19));
  EXPECT_FALSE(store.ReadBlock("HISTOGRAM_FORM", dest, 21));
  EXPECT_EQ(std::string(dest, 21), std::string(21, '.'));
  // A null destination, a zero size, an empty name or an unknown name is refused as well.
  EXPECT_FALSE(store.ReadBlock("HISTOGRAM_FORM", nullptr, 20));
  EXPECT_FALSE(store.ReadBlock("HISTOGRAM_FORM", dest, 0));
  EXPECT_FALSE(store.ReadBlock("", dest, 20));
  EXPECT_FALSE(store.ReadBlock("NoSuchBlock", dest, 20));
  EXPECT_TRUE(store.ReadBlock("histogram_form", dest, 20));
  EXPECT_EQ(std::string(dest, 20), std::string(20, 'h'));
}

TEST_F(CfgStoreTest, ReserveAndWriteTakeSizesFrom1To16384) {
  std::vector<char> data(CfgMaxBlockSize + 1, 'x');
  // Zero, negative and oversized sizes, a null source and an empty name are all refused, and none
  // of them creates a block.
  EXPECT_FALSE(store.ReserveBlock("B", 0));
  EXPECT_FALSE(store.ReserveBlock("B", -1));
  EXPECT_FALSE(store.ReserveBlock("B", CfgMaxBlockSize + 1));
  EXPECT_FALSE(store.WriteBlock("B", data.data(), CfgMaxBlockSize + 1));
  EXPECT_FALSE(store.WriteBlock("B", nullptr, 4));
  EXPECT_FALSE(store.WriteBlock("", data.data(), 4));
  EXPECT_FALSE(store.ReserveBlock("", 4));
  EXPECT_EQ(store.BlockCount(), 0);
  // The exact maximum is accepted, and so is a reservation of one byte.
  EXPECT_TRUE(store.WriteBlock("B", data.data(), CfgMaxBlockSize));
  EXPECT_TRUE(store.ReserveBlock("C", 1));
  EXPECT_EQ(store.BlockCount(), 2);
}

TEST_F(CfgStoreTest, BuffersAreKeptWhenLargeEnoughAndReplacedWhenNot) {
  write("ZYxxxDevCfg", "0123456789");
  void *first = nullptr, *p = nullptr;
  int32_t size = 0;
  ASSERT_TRUE(store.GetBlock("ZYxxxDevCfg", &first, &size));
  // Three bytes fit in the 10-byte buffer already held, so the pointer stays the same and only the
  // size changes to 3.
  write("ZYxxxDevCfg", "abc");
  ASSERT_TRUE(store.GetBlock("ZYxxxDevCfg", &p, &size));
  EXPECT_EQ(p, first);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(std::string(static_cast<char *>(p), 10), "abc3456789");  // contents behind kept
  // A reservation within the buffer's capacity sets the size back to 10 and clears nothing. The
  // bytes left from the first write show through again.
  ASSERT_TRUE(store.ReserveBlock("ZYxxxDevCfg", 10));
  EXPECT_EQ(blockText("ZYxxxDevCfg"), "abc3456789");
  // Eleven bytes exceed the 10-byte buffer, so a new one is allocated and the pointer changes.
  write("ZYxxxDevCfg", std::string(11, 'L'));
  ASSERT_TRUE(store.GetBlock("ZYxxxDevCfg", &p, &size));
  EXPECT_NE(p, first);
  EXPECT_EQ(size, 11);
}

TEST_F(CfgStoreTest, The65thNameIsRefusedAndChangesNothing) {
  // This fills all CfgMaxBlocks slots with Block0 through Block63. The next new name, by write or
  // by reserve, is refused.
  for (int i = 0; i < CfgMaxBlocks; ++i) write("Block" + std::to_string(i), "b");
  const std::string extra(4, 'x');
  EXPECT_FALSE(store.WriteBlock("Block64", extra.data(), 4));
  EXPECT_FALSE(store.ReserveBlock("Block65", 4));
  EXPECT_EQ(store.BlockCount(), CfgMaxBlocks);
  EXPECT_EQ(blockText("Block64"), "<missing>");
  // "block0" folds to the existing BLOCK0, so it needs no new slot and is still accepted in a full
  // table.
  write("block0", "still writable");  // an existing name is not a new block
}

TEST_F(CfgStoreTest, RegisteringTwiceReplacesBothProcedures) {
  // A registration with neither procedure is refused, and so is one with an empty name.
  EXPECT_FALSE(store.RegisterBlock("TV_SIGNALS_LIST", nullptr, nullptr));
  EXPECT_FALSE(store.RegisterBlock("", loadA, nullptr));
  EXPECT_TRUE(store.RegisterBlock("TV_SIGNALS_LIST", loadB, saveA));
  // This name folds to the one above, so the second pair replaces both procedures, and the save
  // procedure becomes null.
  EXPECT_TRUE(store.RegisterBlock("tv_signals_list", loadA, nullptr));
  ASSERT_TRUE(store.SaveFile());  // the save procedure was replaced by nil
  EXPECT_TRUE(events.empty());
  store.LoadFile();
  EXPECT_EQ(events, std::vector<std::string>{"A0"});  // one entry, the second pair
}

TEST_F(CfgStoreTest, AtMost64Registrations) {
  // Each new name takes one of CfgMaxBlocks registration slots. Re-registering "H0" needs no new
  // slot, so it is accepted even when all slots are taken.
  for (int i = 0; i < CfgMaxBlocks; ++i) EXPECT_TRUE(store.RegisterBlock("H" + std::to_string(i), loadA, nullptr));
  EXPECT_FALSE(store.RegisterBlock("H64", loadB, nullptr));
  EXPECT_TRUE(store.RegisterBlock("H0", loadB, nullptr));
}

TEST_F(CfgStoreTest, ProceduresRunInRegistrationOrderForEveryEntry) {
  store.RegisterBlock("First", loadB, saveA);
  store.RegisterBlock("Second", loadA, nullptr);
  // With no file yet, every load procedure is still called, in registration order, with status 1.
  // Save then calls only the procedures that are not null.
  EXPECT_FALSE(store.LoadFile());  // no file yet
  EXPECT_EQ(events, (std::vector<std::string>{"B1", "A1"}));
  events.clear();
  ASSERT_TRUE(store.SaveFile());
  EXPECT_EQ(events, std::vector<std::string>{"saveA0"});
  events.clear();
  EXPECT_TRUE(store.LoadFile());
  EXPECT_EQ(events, (std::vector<std::string>{"B0", "A0"}));
}

TEST_F(CfgStoreTest, SaveWritesTheFormatByteForByte) {
  write("MainCfgBlock", "main");
  write("Other", "12345");
  // A zero-size write is refused and leaves "Other" at "12345". The expected file lists the blocks
  // in the order they were created.
  EXPECT_FALSE(store.WriteBlock("Other", "", 0));
  ASSERT_TRUE(store.SaveFile());
  EXPECT_EQ(ReadFileBytes(path), fileHeader(2) + block("MainCfgBlock", "main") + block("Other", "12345"));
}

TEST_F(CfgStoreTest, SaveProceduresWriteTheirBlocksBeforeTheFileIsWritten) {
  static TCfgStore *target = nullptr;
  target = &store;
  // A lambda without captures converts to a plain procedure pointer, so the store is reached
  // through the static `target`. The block it writes during SaveFile is in the file.
  auto save = [](int32_t) { target->WriteBlock("Late", "late", 4); };
  store.RegisterBlock("Late", nullptr, save);
  ASSERT_TRUE(store.SaveFile());
  EXPECT_EQ(ReadFileBytes(path), fileHeader(1) + block("Late", "late"));
}

TEST_F(CfgStoreTest, RoundTripIntoAFreshStore) {
  write("MainCfgBlock", std::string(1500, '\x01'));
  write("HISTOGRAM_FORM", std::string(20, '\xFF'));
  write("TV_SIGNALS_LIST", std::string(6672, '\0'));
  ASSERT_TRUE(store.SaveFile());
  TCfgStore fresh;
  fresh.SetFileName(path);
  ASSERT_TRUE(fresh.LoadFile());
  EXPECT_EQ(fresh.BlockCount(), 3);
  std::string main(1500, '\0');
  EXPECT_TRUE(fresh.ReadBlock("MainCfgBlock", main.data(), 1500));
  EXPECT_EQ(main, std::string(1500, '\x01'));
  ASSERT_TRUE(fresh.SaveFile());
  // 32 header bytes, plus 3 block headers of 24 bytes, plus 1500 + 20 + 6672 data bytes, comes to
  // 8296.
  EXPECT_EQ(ReadFileBytes(path).size(), 32 + 3 * 24 + 1500 + 20 + 6672u);
}

TEST_F(CfgStoreTest, RefusedFilesLeaveTheTableUnchanged) {
  store.RegisterBlock("P", loadA, nullptr);
  write("Kept", "old");
  const std::string good = block("Kept", "new");
  const std::string sig(CfgSignature, 16);
  const struct {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"31 bytes", fileHeader(0).substr(0, 31)},
      {"version 0x01000001", fileHeader(1, 0x01000001) + good},
      {"signature in another case", fileHeader(1, CfgFileVersion, "vidmCfgFileV20  ") + good},
      {"zeros for the trailing blanks", fileHeader(1, CfgFileVersion, std::string("VidmCfgFileV20\0\0", 16)) + good},
      {"count 65", fileHeader(65) + good},
      {"one byte over the largest file", fileHeader(1) + good + std::string(CfgMaxFileSize - 32 - good.size() + 1, '\0')},
  };
  // Each refused file makes loadA hear 1 and leaves the block "Kept" at "old". Nothing of a
  // refused file enters the table.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    load(c.bytes, false);
    EXPECT_EQ(blockText("Kept"), "old");
  }
  // A file that does not exist is refused the same way, with status 1.
  std::remove(path.c_str());
  events.clear();
  EXPECT_FALSE(store.LoadFile());
  EXPECT_EQ(events, std::vector<std::string>{"A1"});
}

TEST_F(CfgStoreTest, AcceptedHeaders) {
  store.RegisterBlock("P", loadA, nullptr);
  const struct {
    const char *what;
    std::string bytes;
    const char *kept;
  } cases[] = {
      {"version 0x01000000", fileHeader(1) + block("Kept", "v1"), "v1"},
      {"version 0", fileHeader(1, 0) + block("Kept", "v0"), "v0"},
      {"a negative version (signed comparison)", fileHeader(1, -1) + block("Kept", "neg"), "neg"},
      {"count 0 reads no block", fileHeader(0) + block("Kept", "unread"), "neg"},
      {"a negative count reads no block", fileHeader(-5) + block("Kept", "unread"), "neg"},
  };
  // All cases share one store. The two count cases read no block, so "Kept" still holds "neg" from
  // the case before them.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    load(c.bytes, true);
    EXPECT_EQ(blockText("Kept"), c.kept);
  }
}

TEST_F(CfgStoreTest, TheLargestFileIsAccepted) {
  // This is the largest file: 32 + 64 × (24 + 16384) = 1,050,144 bytes. Block i is filled with the
  // byte i, so Big63 holds 0x3F.
  std::string bytes = fileHeader(CfgMaxBlocks);
  for (int i = 0; i < CfgMaxBlocks; ++i)
    bytes += block("Big" + std::to_string(i), std::string(CfgMaxBlockSize, static_cast<char>(i)));
  ASSERT_EQ(bytes.size(), 1050144u);
  store.RegisterBlock("P", loadA, nullptr);
  load(bytes, true);
  EXPECT_EQ(store.BlockCount(), CfgMaxBlocks);
  EXPECT_EQ(blockText("Big63"), std::string(CfgMaxBlockSize, '\x3F'));
}

TEST_F(CfgStoreTest, BlockLevelDamageNeverFailsTheLoad) {
  store.RegisterBlock("P", loadA, nullptr);
  const struct {
    const char *what;
    std::string bytes;
    const char *first, *second;
  } cases[] = {
      {"a header claiming 16385 bytes ends the reading",
       fileHeader(3) + block("First", "1") + key("Second") + int32le(16385) + int32le(0) + "2" + block("Third", "3"),
       "1", "<missing>"},
      {"a negative size ends the reading", fileHeader(2) + block("First", "1") + key("Second") + int32le(-1) + int32le(0),
       "1", "<missing>"},
      {"checksum 1 empties that block", fileHeader(2) + block("First", "1", 1) + block("Second", "2"), "", "2"},
      {"a truncated last block is emptied", fileHeader(2) + block("First", "1") + block("Second", "22").substr(0, 25),
       "1", ""},
      {"a truncated block header ends the reading", fileHeader(2) + block("First", "1") + key("Second"), "1",
       "<missing>"},
      {"a count above the blocks present", fileHeader(9) + block("First", "1") + block("Second", "2"), "1", "2"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh store has neither the registration nor the file name, so both are set again. The
    // damage in each case then cannot mix with an earlier case's blocks.
    store = TCfgStore();
    store.RegisterBlock("P", loadA, nullptr);
    store.SetFileName(path);
    load(c.bytes, true);
    EXPECT_EQ(blockText("First"), c.first);
    EXPECT_EQ(blockText("Second"), c.second);
    EXPECT_EQ(blockText("Third"), "<missing>");
  }
}

// The block whose checksum is 1 loads with size 0 and is saved back as an empty block with
// checksum 0.
TEST_F(CfgStoreTest, DamagedBlocksAreWrittenBackEmpty) {
  WriteFileBytes(path, fileHeader(1) + block("Damaged", "xyz", 1));
  ASSERT_TRUE(store.LoadFile());
  ASSERT_TRUE(store.SaveFile());
  EXPECT_EQ(ReadFileBytes(path), fileHeader(1) + block("Damaged", ""));
}

// The bytes of a file load into a store as the file does, and the image of a table is the
// file its save writes (a damaged block included: written back empty, with checksum 0).
TEST_F(CfgStoreTest, BytesLoadAsTheirFileAndTheImageIsWhatTheSaveWrites) {
  const std::string files[] = {
      fileHeader(2) + block("MainCfgBlock", "main") + block("Other", "12345"),
      fileHeader(2) + block("Damaged", "xyz", 1) + block("Kept", "k"),
      fileHeader(1, 0x01000001) + block("Refused", "r"),
      fileHeader(2) + block("Short", "1") + block("Cut", "22").substr(0, 25),
  };
  for (const std::string &bytes : files) {
    // A file is accepted exactly when its version field, at bytes 16 to 19, equals CfgFileVersion.
    // Of these files only the third differs there.
    const bool accepted = bytes.substr(16, 4) == int32le(CfgFileVersion);
    store = TCfgStore();
    store.SetFileName(path);
    store.RegisterBlock("P", loadA, nullptr);
    load(bytes, accepted);
    TCfgStore fromBytes;
    fromBytes.RegisterBlock("P", loadA, nullptr);
    events.clear();
    EXPECT_EQ(fromBytes.LoadImage(bytes), accepted);
    EXPECT_EQ(events, std::vector<std::string>{accepted ? "A0" : "A1"});
    // LoadImage of the bytes and LoadFile of the same bytes leave tables with equal images.
    EXPECT_EQ(fromBytes.Image(), store.Image());
    const std::string image = store.Image();
    ASSERT_TRUE(store.SaveFile());
    // SaveFile writes exactly the image taken just before it.
    EXPECT_EQ(ReadFileBytes(path), image);
  }
  // The store holds the last file: "Cut", truncated after one data byte, is written back with size
  // 0.
  EXPECT_EQ(store.Image(), fileHeader(2) + block("Short", "1") + block("Cut", ""));
}

TEST_F(CfgStoreTest, LoadingMergesIntoTheTable) {
  write("OnlyInMemory", "mem");
  write("Shared", "memory version, longer");
  void *before = nullptr;
  int32_t size = 0;
  store.GetBlock("Shared", &before, &size);
  WriteFileBytes(path, fileHeader(2) + block("Shared", "file") + block("OnlyInFile", "f"));
  // Loading adds to the table and replaces what it already holds. "OnlyInMemory" survives, and the
  // file's "Shared" overwrites the memory version.
  ASSERT_TRUE(store.LoadFile());
  EXPECT_EQ(blockText("OnlyInMemory"), "mem");
  EXPECT_EQ(blockText("Shared"), "file");
  EXPECT_EQ(blockText("OnlyInFile"), "f");
  void *after = nullptr;
  store.GetBlock("Shared", &after, &size);
  EXPECT_EQ(after, before);  // the larger buffer was kept
  // Stored names are used as they are, not folded again.
  WriteFileBytes(path, fileHeader(1) + std::string("lower-case name ") + int32le(1) + int32le(0) + "l");
  // The stored name "lower-case name " is taken raw. A lookup folds to "LOWER-CASE NAME ", so it
  // is not found, yet the block adds a fourth entry.
  ASSERT_TRUE(store.LoadFile());
  EXPECT_EQ(blockText("lower-case name"), "<missing>");
  EXPECT_EQ(store.BlockCount(), 4);
}

TEST_F(CfgStoreTest, AFullTableEndsTheReading) {
  for (int i = 0; i < CfgMaxBlocks - 1; ++i) write("Block" + std::to_string(i), "b");
  WriteFileBytes(path, fileHeader(3) + block("Block0", "again") + block("New1", "n") + block("New2", "m"));
  // Block0 reuses its slot, New1 takes the 64th, and New2 finds no room, which ends the reading.
  // The load is still accepted.
  ASSERT_TRUE(store.LoadFile());
  EXPECT_EQ(blockText("Block0"), "again");
  EXPECT_EQ(blockText("New1"), "n");
  EXPECT_EQ(blockText("New2"), "<missing>");
  EXPECT_EQ(store.BlockCount(), CfgMaxBlocks);
}

TEST_F(CfgStoreTest, AFailedSaveLeavesTheOldFileWhole) {
  write("MainCfgBlock", "first");
  ASSERT_TRUE(store.SaveFile());
  const std::string old = ReadFileBytes(path);
  write("TV_SIGNALS_LIST", std::string(6672, 's'));
  {
    // While this object lives, a file may grow to only 100 bytes past the old one, so the larger
    // save fails partway.
    FileSizeLimit diskFull(old.size() + 100);
    EXPECT_FALSE(store.SaveFile());
  }
  EXPECT_EQ(ReadFileBytes(path), old);
  // Only the old file is left in the folder. The failed save neither truncated it nor left a
  // partly written file beside it.
  EXPECT_EQ(CountEntries(dir.path()), 1u);  // no temporary file left behind
  EXPECT_TRUE(store.SaveFile());
  // Once the limit is gone, the file grows by one block header of 24 bytes plus 6672 data bytes.
  EXPECT_EQ(ReadFileBytes(path).size(), old.size() + 24 + 6672);
}

TEST_F(CfgStoreTest, SaveFailsWhenTheFileCannotBeCreated) {
  // A folder that does not exist and an empty name both make the save fail. An empty name also
  // fails the load.
  store.SetFileName(dir.file("no-such-folder/Vidmora.sav"));
  EXPECT_FALSE(store.SaveFile());
  store.SetFileName("");
  EXPECT_FALSE(store.SaveFile());
  EXPECT_FALSE(store.LoadFile());
}

TEST(CfgStoreModule, FileNameDefaultsAndLimit) {
  // The default name is the program's path with its extension changed to ".sav". Set names are cut
  // to 255 characters.
  EXPECT_EQ(CfgStore().FileName(), plat::ChangeFileExt(plat::ProgramPath(), ".sav"));
  const std::string longName = "/tmp/" + std::string(300, 'n');
  SetCfgFileName(longName);
  EXPECT_EQ(CfgStore().FileName(), longName.substr(0, 255));
  // The limit counts characters, not bytes of UTF-8.
  std::string cyrillic = "/tmp/";
  for (int i = 0; i < 300; ++i) cyrillic += "ф";
  SetCfgFileName(cyrillic);
  // Five ASCII characters plus 250 Cyrillic ones make 255 characters, which take 5 + 250 × 2 = 505
  // bytes.
  EXPECT_EQ(CfgStore().FileName(), cyrillic.substr(0, 5 + 250 * 2));
}

TEST(CfgStoreModule, PlainFunctionsWorkOnTheProcessWideStore) {
  TempDir dir;
  SetCfgFileName(dir.file("Vidmora.sav"));
  // These plain functions act on the one store that CfgStore() returns, so its state carries over
  // between the tests that use it.
  ASSERT_TRUE(WriteCfgBlock("MainCfgBlock", "abc", 3));
  char out[3];
  EXPECT_TRUE(ReadCfgBlock("MAINCFGBLOCK", out, 3));
  void *data = nullptr;
  int32_t size = 0;
  EXPECT_TRUE(GetCfgBlock("maincfgblock", &data, &size));
  EXPECT_EQ(size, 3);
  EXPECT_TRUE(ReserveCfgBlock("ZYxxxDevCfg", 840));
  EXPECT_TRUE(RegisterCfgBlock("TV_SIGNALS_LIST", loadA, nullptr));
  events.clear();
  ASSERT_TRUE(SaveCfgFile());
  EXPECT_TRUE(LoadCfgFile());
  EXPECT_EQ(events, std::vector<std::string>{"A0"});
  // The block written and the one reserved here make two. Registering "TV_SIGNALS_LIST" adds no
  // block.
  EXPECT_EQ(CfgStore().BlockCount(), 2);
}

}  // namespace
