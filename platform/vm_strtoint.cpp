// One parser for both widths: sign, base and magnitude, then a range check per width.
#include "vm_strtoint.h"

#include <optional>

namespace plat {

namespace {
// The sign and the base stay apart from the unsigned magnitude, so that each width can judge the
// range for itself.
struct Parsed {
  bool negative;
  bool hex;
  uint64_t magnitude;
};

int digitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Without a prefix, hex is false and the index is unchanged, so a lone "0" is read as a decimal
// digit.
size_t skipPrefix(std::string_view s, size_t i, bool &hex) {
  hex = true;
  if (i < s.size() && s[i] == '$') return i + 1;
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) return i + 2;
  if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) return i + 1;
  hex = false;
  return i;
}

std::optional<Parsed> parse(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  Parsed p{false, false, 0};
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) p.negative = s[i++] == '-';
  i = skipPrefix(s, i, p.hex);
  // Nothing left after the sign and prefix ("", "-", "$") fails; a trailing blank also fails,
  // since only digits may follow.
  if (i == s.size()) return std::nullopt;
  const uint64_t base = p.hex ? 16 : 10;
  for (; i < s.size(); ++i) {
    int d = digitValue(s[i], p.hex);
    // Rejects any step where magnitude * base + d would exceed UINT64_MAX.
    if (d < 0 || p.magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / base) return std::nullopt;
    p.magnitude = p.magnitude * base + static_cast<uint64_t>(d);
  }
  return p;
}

// Decimal: |value| up to max (max + 1 when negative). Hexadecimal: any pattern of `bits` bits.
std::optional<uint64_t> fit(const Parsed &p, uint64_t max, int bits) {
  // The 64-bit case is tested on its own because shifting a uint64_t by 64 is undefined.
  bool inRange = p.hex ? bits == 64 || (p.magnitude >> bits) == 0
                       : p.magnitude <= max + (p.negative ? 1 : 0);
  if (!inRange) return std::nullopt;
  // Two's-complement negation: "-2147483648" has magnitude 0x80000000 and becomes
  // 0xFFFFFFFF80000000.
  return p.negative ? ~p.magnitude + 1 : p.magnitude;
}
}  // namespace

bool TryStrToInt(std::string_view text, int32_t &value) {
  std::optional<Parsed> p = parse(text);
  std::optional<uint64_t> v = p ? fit(*p, INT32_MAX, 32) : std::nullopt;
  if (!v) return false;
  // Keeps the low 32 bits: "$FFFFFFFF" gives -1, and 0xFFFFFFFF80000000 gives INT32_MIN. On
  // failure, value is left untouched.
  value = static_cast<int32_t>(static_cast<uint32_t>(*v));
  return true;
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
  int32_t v;
  return TryStrToInt(text, v) ? v : fallback;
}

bool TryStrToInt64(std::string_view text, int64_t &value) {
  std::optional<Parsed> p = parse(text);
  std::optional<uint64_t> v = p ? fit(*p, INT64_MAX, 64) : std::nullopt;
  if (!v) return false;
  value = static_cast<int64_t>(*v);
  return true;
}

}  // namespace plat
