// TIniFile: a settings text file of bracketed sections holding key=value lines.
// Section and key names match without regard to the case of a-z, values are trimmed of
// surrounding blanks, and a key that is missing reads as the caller's default. A line ends
// at a line feed, a carriage return or both. Writes go into memory and reach the disk, as a
// whole, with UpdateFile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The most bytes of an INI file that are read (the settings store's largest file); what
// lies beyond, and a line cut at that point, are ignored and not written back. A file
// written stays within it: lines read from the file give way to the keys written.
constexpr size_t IniMaxFileBytes = 1050144;

class TIniFile {
 public:
  // Reads the file when it is a regular file; a missing or unreadable file, or anything
  // else at that path (a pipe, a device, a folder), starts empty.
  explicit TIniFile(std::string fileName);
  // As if the file held `text`, which is read as the file's bytes would be; the file itself
  // is not read.
  TIniFile(std::string fileName, std::string text);

  const std::string &FileName() const { return fileName_; }
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // The run time's integer conversion of the value; the default when it is not an integer.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
  int64_t ReadInt64(std::string_view section, std::string_view key, int64_t fallback) const;

  // An existing key keeps its place; a new key follows the last key of its section, a new
  // section goes to the end. A value ends at its first line break, as a value read does.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int64_t value);

  // The file's text as UpdateFile writes it: at most IniMaxFileBytes, where the lines that
  // were read and not written give way, the last first, to the lines written.
  std::string Text() const;
  // Replaces the file with Text(); false, with the old file kept, when that fails or when
  // something other than a regular file lies at the path.
  bool UpdateFile() const;

 private:
  struct Line {
    std::string Key;  // empty: a line kept as it stands (comment, blank, anything else)
    std::string Value;
    std::string Raw;
    bool Written = false;  // set by WriteString
  };
  struct Section {
    std::string Name;
    bool HasHeader;  // false only for lines before the first header
    std::vector<Line> Lines;
  };

  void load(std::string text);
  void parse(std::string_view text);
  static size_t lineSize(const Line &l);  // with its line feed
  static void appendLine(std::string &out, const Line &l);
  static std::string join(const std::vector<Section> &sections);
  const std::string *find(std::string_view section, std::string_view key) const;
  Section &sectionFor(std::string_view name);

  std::string fileName_;
  std::vector<Section> sections_;
};

}  // namespace plat
