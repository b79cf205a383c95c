// The platform's text services used by the settings: code page 1251, the run time's
// integer conversion and the INI reader and writer.
#include <gtest/gtest.h>

#include "test_files.h"
#include "vm_cp1251.h"
#include "vm_inifile.h"
#include "vm_strtoint.h"

namespace {

TEST(Cp1251, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(plat::Utf8ToCp1251(plat::Cp1251ToUtf8(all)), all);
  EXPECT_EQ(plat::Utf8ToCp1251Exact(plat::Cp1251ToUtf8(all)), all);
  EXPECT_EQ(plat::Cp1251ToUtf8("\xC0\xFF\xA8\xB8\xB9\x88"), "АяЁё№€");
}

// The exact conversion gives nothing where the other puts in a question mark.
TEST(Cp1251, UnknownAndMalformedInputBecomesQuestionMarks) {
  const struct {
    const char *utf8;
    const char *cp1251;
    bool exact;
  } cases[] = {
      {"Ok ёЁ?", "Ok \xB8\xA8?", true},
      {"中文", "??", false},
      {"\xF0\x9F\x98\x80", "?", false},  // outside the basic plane
      {"\xC3", "?", false},              // cut short
      {"\xC0\xAF", "??", false},         // overlong
      {"\xED\xA0\x80", "???", false},    // a surrogate
      {"a\x80z", "a?z", false},          // a stray continuation byte
  };
  for (const auto &c : cases) {
    EXPECT_EQ(plat::Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
    EXPECT_EQ(plat::Utf8ToCp1251Exact(c.utf8), c.exact ? std::optional<std::string>(c.cp1251) : std::nullopt) << c.utf8;
  }
}

TEST(StrToInt, RunTimeRules) {
  const struct {
    const char *text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"42", true, 42},          {"  -7", true, -7},        {"+5", true, 5},
      {"$1F", true, 31},         {"0x10", true, 16},        {"X10", true, 16},
      {"$FFFFFFFF", true, -1},   {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},                     {"2147483648", false, 0},
      {"$100000000", false, 0},  {"", false, 0},            {"  ", false, 0},
      {"12 ", false, 0},         {"1.5", false, 0},         {"0x", false, 0},
      {"$G", false, 0},          {"--1", false, 0},
  };
  for (const auto &c : cases) {
    int32_t v = 12345;
    EXPECT_EQ(plat::TryStrToInt(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 12345) << c.text;  // untouched on failure
    EXPECT_EQ(plat::StrToIntDef(c.text, -99), c.ok ? c.value : -99) << c.text;
  }
  int64_t big = 0;
  EXPECT_TRUE(plat::TryStrToInt64("5242880000", big));
  EXPECT_EQ(big, 5242880000);
  EXPECT_FALSE(plat::TryStrToInt64("99999999999999999999", big));
}

TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase) {
  TempDir dir;
  const std::string path = dir.file("a.ini");
  WriteFileBytes(path, "\xEF\xBB\xBFstray=1\r\n[Device]\r\n  LibraryName = Zy310vx.so \r\n;x=1\r\nbare line\r\n[Empty]\r\n");
  plat::TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("device", "LIBRARYNAME", "-"), "Zy310vx.so");
  EXPECT_EQ(ini.ReadString("Device", "x", "-"), "-");      // a comment
  EXPECT_EQ(ini.ReadString("Device", "stray", "-"), "-");  // before any section
  EXPECT_FALSE(ini.ValueExists("Empty", "Key"));
  EXPECT_EQ(ini.ReadInteger("Device", "LibraryName", 7), 7);
  EXPECT_EQ(plat::TIniFile(dir.file("missing.ini")).ReadInteger("Device", "Any", 5), 5);
}

TEST(IniFile, WritesInOrderAndKeepsWhatItDidNotWrite) {
  TempDir dir;
  const std::string path = dir.file("b.ini");
  WriteFileBytes(path, "[S]\nb=1\n; note\n\n[T]\nx=y\n");
  plat::TIniFile ini(path);
  ini.WriteString("s", "B", "2");
  ini.WriteString("S", "c", "line one\nline=two");
  ini.WriteInteger("U", "n", -5);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadFileBytes(path), "[S]\nb=2\nc=line one\n; note\n\n[T]\nx=y\n\n[U]\nn=-5\n");
  EXPECT_EQ(plat::TIniFile(path).Text(), ReadFileBytes(path));  // reading and writing agree
  plat::TIniFile bad(dir.file("no-such-folder/c.ini"));
  bad.WriteInteger("S", "k", 1);
  EXPECT_FALSE(bad.UpdateFile());
}

// A carriage return ends a line as a line feed does, so what the reader gives and what the
// writer writes agree: a value read, written back and read again is the same.
TEST(IniFile, CarriageReturnsEndTheValueOnBothSides) {
  TempDir dir;
  const std::string path = dir.file("cr.ini");
  const struct {
    const char *file, *value;
  } cases[] = {
      {"[S]\nk=abc\rdef\n", "abc"},    {"[S]\r\nk=abc\r\n", "abc"}, {"[S]\rk=abc\r", "abc"},
      {"[S]\nk=\rabc\n", ""},          {"[S]\nk=a b\r\r\nx=1\n", "a b"},
  };
  for (const auto &c : cases) {
    WriteFileBytes(path, c.file);
    plat::TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", "-"), c.value) << c.file;
    ini.WriteString("S", "k", ini.ReadString("S", "k", "-"));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(plat::TIniFile(path).ReadString("S", "k", "-"), c.value) << c.file;
    EXPECT_EQ(plat::TIniFile(path).Text(), ReadFileBytes(path)) << c.file;
  }
  plat::TIniFile ini(path);
  ini.WriteString("S", "k", "one\rtwo");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(plat::TIniFile(path).ReadString("S", "k", "-"), "one");
}

// Byte order marks that begin the file are skipped, also behind the blanks that begin its
// first line: a key or section written back starts the file without those blanks, so a mark
// left in its name would be skipped by the next read and the name would change.
TEST(IniFile, ByteOrderMarksThatBeginTheFileAreSkippedBehindBlanksToo) {
  TempDir dir;
  const std::string path = dir.file("bom.ini");
  const struct {
    const char *file, *written;
  } cases[] = {
      {"\xEF\xBB\xBF\xEF\xBB\xBFk=1\n[S]\nv=2\n", "k=1\n[S]\nv=2\n"},
      {"  \xEF\xBB\xBFk=1\n[S]\nv=2\n", "k=1\n[S]\nv=2\n"},
      {" \t\xEF\xBB\xBF \xEF\xBB\xBF[S]\nv=2\n", "[S]\nv=2\n"},
      {"  \xEF\xBB\xBF; note\n[S]\nv=2\n", "  \xEF\xBB\xBF; note\n[S]\nv=2\n"},  // kept as it stands
      {"\n  \xEF\xBB\xBFk=1\n[S]\nv=2\n", "\n\xEF\xBB\xBFk=1\n[S]\nv=2\n"},  // not the first line
  };
  for (const auto &c : cases) {
    WriteFileBytes(path, c.file);
    plat::TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "v", "-"), "2") << c.file;
    ini.WriteString("S", "v", "2");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadFileBytes(path), c.written) << c.file;
    EXPECT_EQ(plat::TIniFile(path).Text(), c.written) << c.file;  // the next read agrees
  }
  WriteFileBytes(path, "  \xEF\xBB\xBF[S]\nv=2\n");
  EXPECT_EQ(plat::TIniFile(path).ReadString("S", "v", "-"), "2");
}

// Of a file longer than the bound only the lines that end within it are read, and the
// next write leaves out the rest.
TEST(IniFile, ReadsOnlyTheLinesWithinItsBound) {
  TempDir dir;
  const std::string path = dir.file("long.ini");
  std::string text = "[S]\nfirst=1\n";
  text += "pad=" + std::string(plat::IniMaxFileBytes - text.size() - 5 - 4, 'p') + "\n";
  text += "cut=12345\nbeyond=1\n";  // the bound falls inside "cut=12345"
  WriteFileBytes(path, text);
  plat::TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("S", "first", "-"), "1");
  EXPECT_TRUE(ini.ValueExists("S", "pad"));
  EXPECT_FALSE(ini.ValueExists("S", "cut"));
  EXPECT_FALSE(ini.ValueExists("S", "beyond"));
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadFileBytes(path), text.substr(0, text.find("cut=")));

  // Exactly at the bound, the whole file counts.
  text.resize(text.find("cut="));
  text.insert(text.size() - 1, 4, 'p');
  ASSERT_EQ(text.size(), plat::IniMaxFileBytes);
  WriteFileBytes(path, text);
  EXPECT_EQ(plat::TIniFile(path).Text(), text);
}

// A file filled to the bound with lines of its own still takes the keys written: the last of
// those lines give way, so that the next read sees every key.
TEST(IniFile, KeysWrittenIntoAFullFileAreReadBack) {
  TempDir dir;
  const std::string path = dir.file("full.ini");
  std::string text = "; first\n[S]\nk=1\n";
  while (text.size() + 10 <= plat::IniMaxFileBytes) text += "; comment\n";
  text.append(plat::IniMaxFileBytes - text.size() - 1, ';').push_back('\n');
  ASSERT_EQ(text.size(), plat::IniMaxFileBytes);
  WriteFileBytes(path, text);
  plat::TIniFile ini(path);
  ini.WriteString("S", "k", "2");
  ini.WriteString("New", "key", "value");
  ASSERT_TRUE(ini.UpdateFile());
  const std::string written = ReadFileBytes(path);
  EXPECT_LE(written.size(), plat::IniMaxFileBytes);
  EXPECT_EQ(written.substr(0, 26), "; first\n[S]\nk=2\n; comment\n");
  plat::TIniFile back(path);
  EXPECT_EQ(back.ReadString("S", "k", "-"), "2");
  EXPECT_EQ(back.ReadString("New", "key", "-"), "value");
}

}  // namespace
