// Conversion between UTF-8 (texts in memory and on screen) and Windows-1251 (the bytes of
// texts kept in stored records).
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Every byte maps to one character (the one unassigned byte, 0x98, to U+0098).
std::string Cp1251ToUtf8(std::string_view bytes);
// One byte per character; a character outside the code page, or a byte that is not valid
// UTF-8, becomes '?'.
std::string Utf8ToCp1251(std::string_view text);

}  // namespace plat
