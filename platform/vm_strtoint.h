// The run time's conversion of texts to integers: leading blanks, an optional sign, then
// decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may follow.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

// Decimal values must fit int32; hexadecimal ones may use all 32 bits ("$FFFFFFFF" is -1).
bool TryStrToInt(std::string_view text, int32_t &value);
int32_t StrToIntDef(std::string_view text, int32_t fallback);
// The same rules for 64 bits.
bool TryStrToInt64(std::string_view text, int64_t &value);

}  // namespace plat
