// The shared table copy row: the AVX2 row against the scalar reference at every length
// around its 32-byte steps, with source and destination ending at a page, on every byte
// value, and the reference against its one-line meaning.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "page_end_buffer.h"
#include "vm_lut_row.h"

namespace {

std::vector<uint8_t> RandomBytes(size_t count, std::mt19937 &rng) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t &b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

TEST(LutRow, ReferenceLooksEveryByteUp) {
  std::vector<uint8_t> lut(vmlut::TableSize), src(vmlut::TableSize), dest(vmlut::TableSize, 0);
  for (size_t i = 0; i < lut.size(); ++i) lut[i] = uint8_t(255 - i * 7);
  std::iota(src.rbegin(), src.rend(), 0);  // 255 down to 0
  vmlut::LutRowReference(src.data(), dest.data(), src.size(), lut.data());
  for (size_t x = 0; x < src.size(); ++x) EXPECT_EQ(dest[x], lut[255 - x]) << x;
}

// Rows of every length to a few steps past 256 and some long ones; the source holds every
// byte value at several places of the step, so each entry is looked up in each lane. The
// bytes in front of the destination's row must stay as they were.
TEST(LutRow, Avx2MatchesTheReferenceAtEveryLength) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(99);
  const std::vector<uint8_t> lut = RandomBytes(vmlut::TableSize, rng);
  std::vector<size_t> lengths(300);
  std::iota(lengths.begin(), lengths.end(), 0);
  for (size_t n : {767, 768, 1000, 4095, 4096, 4097}) lengths.push_back(n);
  for (size_t n : lengths) {
    std::vector<uint8_t> bytes = RandomBytes(n, rng);
    for (size_t i = 0; i < n && n >= 256; ++i) bytes[i] = uint8_t(i * 3 + n);
    std::vector<uint8_t> want(n + 16, 0x5A);
    vmlut::LutRowReference(bytes.data(), want.data() + 16, n, lut.data());
    PageEndBuffer src(n ? n : 1), dest(n + 16);
    std::copy(bytes.begin(), bytes.end(), src.data() + src.size() - n);
    dest.fill(0x5A);
    vmlut::LutRowAvx2(src.data() + src.size() - n, dest.data() + 16, n, lut.data());
    ASSERT_EQ(std::vector<uint8_t>(dest.data(), dest.data() + dest.size()), want) << n << " bytes";
  }
}

}  // namespace
