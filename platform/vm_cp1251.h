// Conversion between UTF-8 (texts in memory and on screen) and Windows-1251 (the bytes of
// texts kept in stored records).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Every byte maps to one character (the one unassigned byte, 0x98, to U+0098).
std::string Cp1251ToUtf8(std::string_view bytes);
// One byte per character; a character outside the code page, or a byte that is not valid
// UTF-8, becomes '?'.
std::string Utf8ToCp1251(std::string_view text);
// The text in the code page when it is valid UTF-8 of characters the code page has;
// nothing otherwise.
std::optional<std::string> Utf8ToCp1251Exact(std::string_view text);

}  // namespace plat
