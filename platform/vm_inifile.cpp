// Parsing and writing of INI text, kept line by line so that a rewrite changes only the
// keys that were written.
#include "vm_inifile.h"

#include <cstring>

#include "vm_atomic_file.h"
#include "vm_strtoint.h"

namespace plat {

namespace {
std::string_view trim(std::string_view s) {
  const char *blanks = " \t";
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // the usual case, without folding each letter
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// `s` without the byte order marks it starts with.
std::string_view withoutMarks(std::string_view s) {
  while (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  return s;
}

std::string_view firstLine(std::string_view value) { return value.substr(0, value.find_first_of("\r\n")); }

// Takes the first line off `text`; a CR LF pair is one line break.
std::string_view takeLine(std::string_view &text) {
  const char *const start = text.data();
  const char *lf = static_cast<const char *>(std::memchr(start, '\n', text.size()));
  const size_t lineFeed = lf ? size_t(lf - start) : text.size();
  const char *cr = static_cast<const char *>(std::memchr(start, '\r', lineFeed));
  const size_t end = cr ? size_t(cr - start) : lf ? lineFeed : std::string_view::npos;
  std::string_view line = text.substr(0, end);
  size_t next = end == std::string_view::npos ? text.size() : end + 1;
  if (end != std::string_view::npos && text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  text.remove_prefix(next);
  return line;
}
}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  std::string text;
  ReadRegularFile(fileName_, IniMaxFileBytes + 1, text);
  load(std::move(text));
}

TIniFile::TIniFile(std::string fileName, std::string text) : fileName_(std::move(fileName)) { load(std::move(text)); }

void TIniFile::load(std::string text) {
  // A file longer than the bound keeps only its lines that end within the bound.
  if (text.size() > IniMaxFileBytes) {
    text.resize(IniMaxFileBytes);
    const size_t lastBreak = text.find_last_of("\r\n");
    text.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
  }
  parse(text);
}

void TIniFile::parse(std::string_view text) {
  // Byte order marks at the start are skipped, all of them, and so are those behind the
  // blanks that begin the first line: a mark left on the first line would be written back at
  // the start of the file (a key or section is written without the blanks before it) and
  // skipped by the next read.
  text = withoutMarks(text);
  sections_.push_back({"", false, {}});
  for (bool first = true; !text.empty(); first = false) {
    std::string_view raw = takeLine(text);
    std::string_view line = trim(raw);
    while (first && line != trim(withoutMarks(line))) line = trim(withoutMarks(line));
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      sections_.push_back({std::string(trim(line.substr(1, line.size() - 2))), true, {}});
      continue;
    }
    size_t eq = line.find('=');
    std::string_view key = eq == std::string_view::npos ? std::string_view() : trim(line.substr(0, eq));
    std::vector<Line> &lines = sections_.back().Lines;
    if (lines.empty()) lines.reserve(8);  // a section's first line makes room for a few
    Line &l = lines.emplace_back();
    if (key.empty() || line.front() == ';') {
      l.Raw = raw;
    } else {
      l.Key = key;
      l.Value = trim(line.substr(eq + 1));
    }
  }
}

const std::string *TIniFile::find(std::string_view section, std::string_view key) const {
  for (const Section &s : sections_) {
    if (!s.HasHeader || !sameName(s.Name, section)) continue;
    for (const Line &l : s.Lines)
      if (!l.Key.empty() && sameName(l.Key, key)) return &l.Value;
  }
  return nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return find(section, key) != nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
  const std::string *v = find(section, key);
  return std::string(v ? std::string_view(*v) : fallback);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const {
  const std::string *v = find(section, key);
  return v ? StrToIntDef(*v, fallback) : fallback;
}

int64_t TIniFile::ReadInt64(std::string_view section, std::string_view key, int64_t fallback) const {
  const std::string *v = find(section, key);
  int64_t value;
  return v && TryStrToInt64(*v, value) ? value : fallback;
}

// A new section is set apart from what precedes it by one blank line, as the system's own
// writer does.
TIniFile::Section &TIniFile::sectionFor(std::string_view name) {
  for (Section &s : sections_)
    if (s.HasHeader && sameName(s.Name, name)) return s;
  Section &last = sections_.back();
  bool empty = sections_.size() == 1 && last.Lines.empty();
  bool endsBlank = !last.Lines.empty() && last.Lines.back().Key.empty() && last.Lines.back().Raw.empty();
  if (!empty && !endsBlank) last.Lines.push_back({});
  return sections_.emplace_back(Section{std::string(name), true, {}});
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Section &s = sectionFor(section);
  std::string text(firstLine(value));
  size_t afterLastKey = 0;
  for (size_t i = 0; i < s.Lines.size(); ++i) {
    if (s.Lines[i].Key.empty()) continue;
    if (sameName(s.Lines[i].Key, key)) {
      s.Lines[i].Value = std::move(text);
      s.Lines[i].Written = true;
      return;
    }
    afterLastKey = i + 1;
  }
  s.Lines.insert(s.Lines.begin() + static_cast<ptrdiff_t>(afterLastKey), Line{std::string(key), std::move(text), "", true});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  WriteString(section, key, std::to_string(value));
}

size_t TIniFile::lineSize(const Line &l) { return (l.Key.empty() ? l.Raw.size() : l.Key.size() + 1 + l.Value.size()) + 1; }

void TIniFile::appendLine(std::string &out, const Line &l) {
  if (l.Key.empty()) {
    out += l.Raw;
  } else {
    out += l.Key;
    out += '=';
    out += l.Value;
  }
  out += '\n';
}

std::string TIniFile::join(const std::vector<Section> &sections) {
  size_t size = 0;
  for (const Section &s : sections) {
    if (s.HasHeader) size += s.Name.size() + 3;
    for (const Line &l : s.Lines) size += lineSize(l);
  }
  std::string out;
  out.reserve(size);
  for (const Section &s : sections) {
    if (s.HasHeader) {
      out += '[';
      out += s.Name;
      out += "]\n";
    }
    for (const Line &l : s.Lines) appendLine(out, l);
  }
  return out;
}

std::string TIniFile::Text() const {
  std::string out = join(sections_);
  if (out.size() <= IniMaxFileBytes) return out;
  // A file filled to the bound with lines of its own would push the keys added after them
  // out of the next read: those lines give way instead, the last first.
  std::vector<Section> kept = sections_;
  size_t size = out.size();
  for (auto s = kept.rbegin(); s != kept.rend() && size > IniMaxFileBytes; ++s)
    for (size_t i = s->Lines.size(); i-- > 0 && size > IniMaxFileBytes;)
      if (!s->Lines[i].Written) {
        size -= lineSize(s->Lines[i]);
        s->Lines.erase(s->Lines.begin() + static_cast<ptrdiff_t>(i));
      }
  return join(kept);
}

bool TIniFile::UpdateFile() const { return WriteFileAtomic(fileName_, Text()); }

}  // namespace plat
