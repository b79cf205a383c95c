// The table of TV signal standards: built-in entries, names, SameSignal and the stored
// block, read back through the settings store's file.
#include <gtest/gtest.h>

#include <cstring>

#include "test_files.h"
#include "tv_signal.h"
#include "tv_standards.h"
#include "vm_cfg.h"

namespace {

// Signal shared by the first four built-in standards. The SameSignal cases change one field of it
// at a time.
constexpr TTvSignal kCcir = {-1, 64000, 944, 625, 768, 576, 158, 22, 0, 0};

TEST(TvStandards, BuiltInEntriesAreWrittenWholeAndLeaveTheRestAlone) {
  // The 0xAB fill makes every byte SetDefaultStandards leaves alone visible afterwards, as the
  // Reserved and Items[7] checks show.
  std::memset(&Standards, 0xAB, sizeof Standards);
  SetDefaultStandards();
  EXPECT_EQ(Standards.Count, 7);
  EXPECT_EQ(Standards.Capacity, 64);
  EXPECT_EQ(Standards.FixedCount, 7);
  // The cast lets the signed field be compared with the unsigned fill pattern 0xABABABAB.
  EXPECT_EQ(static_cast<uint32_t>(Standards.Reserved), 0xABABABABu);
  EXPECT_EQ(Standards.Items[7].Name[0], 0xAB);  // entries behind the built-ins are untouched

  const char *names[] = {"CCIR", "ГОСТ 7845-92", "PAL", "SECAM", "NTSC", "HDTV (Europe)", "HDTV (USA)"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(StandardName(Standards.Items[i]), names[i]) << i;
  // The name is stored in code page 1251 and zero-padded.
  const uint8_t gost[] = {12, 0xC3, 0xCE, 0xD1, 0xD2, ' ', '7', '8', '4', '5', '-', '9', '2', 0, 0};
  // The first byte holds the length, 12, because each Cyrillic letter takes one byte in the code
  // page. The trailing zeros check the padding.
  EXPECT_EQ(std::memcmp(Standards.Items[1].Name, gost, sizeof gost), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::memcmp(&Standards.Items[i].Signal, &kCcir, sizeof kCcir), 0) << i;
  const TTvSignal ntsc = {-1, 63450, 780, 525, 640, 480, 100, 22, 0, 0};
  const TTvSignal usa = {-1, 32000, 1200, 1049, 1024, 960, 120, 40, 0, 0};
  EXPECT_EQ(std::memcmp(&Standards.Items[4].Signal, &ntsc, sizeof ntsc), 0);
  EXPECT_EQ(std::memcmp(&Standards.Items[6].Signal, &usa, sizeof usa), 0);
}

TEST(TvStandards, NamesAreCutTo63CharactersOfTheCodePage) {
  TTvStandard s{};
  // The name is 40 + 30 = 70 code-page bytes, so 7 of the 'b' are cut and the length byte reads
  // 63.
  SetStandardName(s, std::string(40, 'a') + std::string(30, 'b'));
  EXPECT_EQ(s.Name[0], 63);
  EXPECT_EQ(StandardName(s), std::string(40, 'a') + std::string(23, 'b'));
  // The Cyrillic letter has a code-page byte; the other character has none and is stored as '?'.
  SetStandardName(s, "Ж\u4e2d");  // a character outside the code page
  EXPECT_EQ(StandardName(s), "Ж?");
  s.Name[0] = 200;  // a damaged length byte reads no further than the name
  EXPECT_EQ(StandardName(s).size(), 63u + 1);  // "Ж" takes two bytes in UTF-8
}

// SameSignal compares Interlaced as a truth value, so -1 and 1 match but 0 does not, and it never
// compares Reserved. Each case is checked in both argument orders to prove the comparison is
// symmetric.
TEST(TvStandards, SameSignalComparesScanTypeByTruthAndIgnoresReserved) {
  struct Case {
    const char *what;
    void (*change)(TTvSignal &);
    bool same;
  };
  const Case cases[] = {
      {"identical", [](TTvSignal &) {}, true},
      {"Reserved", [](TTvSignal &s) { s.Reserved = 77; }, true},
      {"Interlaced 1 for -1", [](TTvSignal &s) { s.Interlaced = 1; }, true},
      {"progressive", [](TTvSignal &s) { s.Interlaced = 0; }, false},
      {"PllBase", [](TTvSignal &s) { s.PllBase = 1; }, false},
      {"LineTimeNs", [](TTvSignal &s) { s.LineTimeNs += 1; }, false},
      {"FirstActiveLine", [](TTvSignal &s) { s.FirstActiveLine = 23; }, false},
      {"LenLine", [](TTvSignal &s) { s.LenLine = 945; }, false},
  };
  for (const Case &c : cases) {
    TTvSignal b = kCcir;
    c.change(b);
    EXPECT_EQ(SameSignal(kCcir, b), c.same) << c.what;
    EXPECT_EQ(SameSignal(b, kCcir), c.same) << c.what;
  }
}

class TvStandardsBlock : public ::testing::Test {
 protected:
  // Each test points the settings store at a file in its own temporary directory, so saves and
  // loads touch no shared file.
  void SetUp() override { SetCfgFileName(dir_.file("Vidmora.sav")); }
  TempDir dir_;
};

TEST_F(TvStandardsBlock, RoundTripsThroughTheSettingsFileByteForByte) {
  // Zeroing first gives the entries beyond Count known bytes before the table is copied into
  // saved.
  std::memset(&Standards, 0, sizeof Standards);
  SetDefaultStandards();
  // A copied and renamed PAL entry with a changed PllBase, together with a Reserved value, makes
  // the round trip cover a user entry and a header field.
  Standards.Items[7] = Standards.Items[2];
  SetStandardName(Standards.Items[7], "Копия PAL");
  Standards.Items[7].Signal.PllBase = -100;
  Standards.Count = 8;
  Standards.Reserved = 0x01020304;
  const TTvStandardList saved = Standards;
  ASSERT_TRUE(SaveCfgFile());  // the store runs the table's save procedure

  // The block in the file: the 6672 bytes of the table, after its 24-byte header.
  const std::string file = ReadFileBytes(dir_.file("Vidmora.sav"));
  const std::string name = "TV_SIGNALS_LIST ";
  // The block is found by its 16-character name. The 4 bytes after the name hold the size, and the
  // table starts 24 bytes after the name.
  const size_t at = file.find(name);
  ASSERT_NE(at, std::string::npos);
  int32_t size = 0;
  std::memcpy(&size, file.data() + at + 16, 4);
  EXPECT_EQ(size, 6672);
  ASSERT_GE(file.size(), at + 24 + 6672);
  EXPECT_EQ(std::memcmp(file.data() + at + 24, &saved, sizeof saved), 0);

  std::memset(&Standards, 0, sizeof Standards);
  ASSERT_TRUE(LoadCfgFile());  // and its load procedure
  EXPECT_EQ(std::memcmp(&Standards, &saved, sizeof saved), 0);
}

TEST_F(TvStandardsBlock, DamagedOrMissingBlocksGiveTheBuiltInsOnly) {
  TTvStandardList good{};
  // The swaps fill an empty list with the defaults and move it into good, putting the previous
  // Standards back.
  std::swap(good, Standards);
  SetDefaultStandards();
  std::swap(good, Standards);
  // Count 9 stays within Capacity and above FixedCount, so in each case only the damage makes the
  // block unusable.
  good.Count = 9;

  struct Case {
    const char *what;
    int32_t status;
    int32_t size;  // 0: no block
    void (*damage)(TTvStandardList &);
  };
  const Case cases[] = {
      {"file not read", 1, 6672, [](TTvStandardList &) {}},
      {"short block", 0, 6668, [](TTvStandardList &) {}},
      {"Count beyond Capacity", 0, 6672, [](TTvStandardList &l) { l.Count = 65; }},
      {"negative Count", 0, 6672, [](TTvStandardList &l) { l.Count = -1; }},
      {"Capacity beyond the table", 0, 6672, [](TTvStandardList &l) { l.Capacity = l.Count = 70; }},
      {"FixedCount beyond Count", 0, 6672, [](TTvStandardList &l) { l.FixedCount = 10; }},
      {"negative FixedCount", 0, 6672, [](TTvStandardList &l) { l.FixedCount = -1; }},
  };
  // Each case starts from an empty store and fills Standards with 0x55. A pass therefore requires
  // LoadStandards to write the built-ins again rather than keep old contents. A nonzero status
  // refuses even a full-size block.
  for (const Case &c : cases) {
    CfgStore() = TCfgStore();
    TTvStandardList block = good;
    c.damage(block);
    ASSERT_TRUE(WriteCfgBlock(kTvSignalsBlockName, &block, c.size));
    std::memset(&Standards, 0x55, sizeof Standards);
    LoadStandards(c.status);
    EXPECT_EQ(Standards.Count, 7) << c.what;
    EXPECT_EQ(Standards.FixedCount, 7) << c.what;
    EXPECT_EQ(StandardName(Standards.Items[6]), "HDTV (USA)") << c.what;
  }

  CfgStore() = TCfgStore();  // no block at all
  // Without a block, the built-ins are written even into a zeroed table.
  std::memset(&Standards, 0, sizeof Standards);
  LoadStandards(0);
  EXPECT_EQ(Standards.Count, 7);

  ASSERT_TRUE(WriteCfgBlock(kTvSignalsBlockName, &good, sizeof good));  // a sound block is taken whole
  LoadStandards(0);
  EXPECT_EQ(std::memcmp(&Standards, &good, sizeof good), 0);
}

}  // namespace
