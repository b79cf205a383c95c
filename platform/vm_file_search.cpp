// Folder search by mask over opendir/readdir.
#include "vm_file_search.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace plat {

namespace {

// Passing the byte through unsigned char keeps tolower defined for bytes above 0x7F; only
// single-byte letters are folded.
char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Iterative matcher with one back-track point: the last "*" seen.
bool matchFrom(const char *name, const char *mask) {
  // star is the last '*' and resume the name position it has absorbed up to; on a mismatch the
  // star takes one more character and matching restarts. For "abcd" against "a*d", b and c fail
  // against 'd' and are absorbed, then d matches.
  const char *star = nullptr, *resume = nullptr;
  while (*name) {
    if (*mask == '*') {
      star = mask++;
      resume = name;
    } else if (*mask && (*mask == '?' || folded(*mask) == folded(*name))) {
      ++mask, ++name;
    } else if (star) {
      mask = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  // Trailing stars match an empty rest; anything else left in the mask means the name ran out
  // first.
  return *mask == '\0';
}

bool lessIgnoringCase(const std::string &a, const std::string &b) {
  const auto cmp = [](char x, char y) { return folded(x) < folded(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), cmp)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), cmp)) return false;
  // Ties under folding fall back to byte order, so "A.txt" sorts before "a.txt" and the sort gets
  // a strict weak order.
  return a < b;  // names that differ only in case keep a fixed order too
}

}  // namespace

bool MatchesMask(const std::string &name, const std::string &mask) { return matchFrom(name.c_str(), mask.c_str()); }

std::vector<std::string> FindFiles(const std::string &folder, const std::string &mask) {
  std::vector<std::string> names;
  // An empty folder means the current one.
  DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  while (const dirent *e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (MatchesMask(e->d_name, mask)) names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  // readdir gives entries in no set order; sorting makes the result stable and case-insensitive.
  std::sort(names.begin(), names.end(), lessIgnoringCase);
  return names;
}

}  // namespace plat
