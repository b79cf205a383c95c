// Module Version: the file version text of a library file and its packing into four bytes
// (major in the high byte), read from the file's version record without loading it.
#pragma once

#include <cstdint>
#include <string>

// The FileVersion text of the file's version record (at most 255 characters), or "".
std::string GetFileVersionText(const std::string &FileName);
// "a.b.c.d" packed as a << 24 | b << 16 | c << 8 | d, each part's low 8 bits; 0 when the
// text is missing, has fewer than four parts, or a part is not a decimal integer.
uint32_t GetPackedFileVersion(const std::string &FileName);
// The packing alone, for a text already at hand.
uint32_t PackVersionText(const std::string &Text);
