// Searching a folder for file names that match a mask with the wildcards "*" and "?",
// compared without regard to letter case, so that a mask matches a name however its letters
// are written.
#pragma once

#include <string>
#include <vector>

namespace plat {

// True when `name` matches `mask` ("*" any run of characters, "?" one character), letters
// compared case-insensitively (ASCII).
bool MatchesMask(const std::string &name, const std::string &mask);

// Names (without folder) of the entries of `folder` that match `mask`, whatever their kind,
// in name order without regard to case, so that every search reports them alike. Empty when
// the folder cannot be read.
std::vector<std::string> FindFiles(const std::string &folder, const std::string &mask);

}  // namespace plat
