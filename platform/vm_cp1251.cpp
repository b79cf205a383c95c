// Windows-1251 table and a small UTF-8 coder.
#include "vm_cp1251.h"

#include <algorithm>
#include <cstdint>

namespace plat {

namespace {
// Characters of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
const char16_t kUpper[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};
constexpr char32_t kCyrillicA = 0x0410;
constexpr char32_t kInvalid = 0xFFFFFFFF;

char32_t charOf(uint8_t b) {
  if (b < 0x80) return b;
  if (b < 0xC0) return kUpper[b - 0x80];
  return kCyrillicA + (b - 0xC0);
}

// -1 for a character outside the code page.
int byteOf(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c >= kCyrillicA && c < kCyrillicA + 64) return static_cast<int>(0xC0 + (c - kCyrillicA));
  const char16_t *end = kUpper + 64;
  const char16_t *hit = std::find(kUpper, end, c);
  return hit == end ? -1 : static_cast<int>(0x80 + (hit - kUpper));
}

void appendUtf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one character at text[i] and advances i; kInvalid (one byte consumed) for a
// malformed, overlong or surrogate sequence.
char32_t nextUtf8(std::string_view text, size_t &i) {
  uint8_t lead = static_cast<uint8_t>(text[i++]);
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (lead >= 0xF5 || more < 0 || i + static_cast<size_t>(more) > text.size()) return kInvalid;
  char32_t c = lead & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    uint8_t b = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) return kInvalid;
    c = (c << 6) | (b & 0x3F);
  }
  static const char32_t kMinOf[4] = {0, 0x80, 0x800, 0x10000};
  if (c < kMinOf[more] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return kInvalid;
  i += static_cast<size_t>(more);
  return c;
}

// One byte per character into `out`, '?' for a character outside the code page or a byte
// that is not valid UTF-8; true when no character needed one.
bool toCp1251(std::string_view text, std::string &out) {
  out.reserve(text.size());
  bool exact = true;
  for (size_t i = 0; i < text.size();) {
    char32_t c = nextUtf8(text, i);
    int b = c == kInvalid ? -1 : byteOf(c);
    if (b < 0) exact = false, b = '?';
    out += static_cast<char>(b);
  }
  return exact;
}
}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char b : bytes) appendUtf8(out, charOf(static_cast<uint8_t>(b)));
  return out;
}

std::string Utf8ToCp1251(std::string_view text) {
  std::string out;
  toCp1251(text, out);
  return out;
}

std::optional<std::string> Utf8ToCp1251Exact(std::string_view text) {
  std::string out;
  if (!toCp1251(text, out)) return std::nullopt;
  return out;
}

}  // namespace plat
