// 10- and 12-bit packing kernels: the layouts byte for byte, and every instruction set's
// kernels equal to the reference on random samples at awkward sizes, with the buffers
// ending at a page that cannot be touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "frame_storage_pack.h"
#include "page_end_buffer.h"

namespace {

// Restores the kernels in use when a test ends.
class PackTest : public ::testing::Test {
 protected:
  void TearDown() override { SelectPackIsa(BestKernelIsa()); }
};

std::vector<TKernelIsa> VectorIsas() {
  std::vector<TKernelIsa> isas{TKernelIsa::Sse2};
  if (BestKernelIsa() == TKernelIsa::Avx2) isas.push_back(TKernelIsa::Avx2);
  return isas;
}

struct TLayoutCase {
  int Bits;
  std::vector<uint16_t> Samples;
  std::vector<uint8_t> Packed;
};

// Upper bits are dropped: 0xFFFF packs as 0x3FF, 0xFABC as 0xABC.
const TLayoutCase LayoutCases[] = {
    {10, {0x3FF, 0, 0x3FF, 0}, {0xFF, 0x03, 0xF0, 0x3F, 0x00}},
    {10, {0xFFFF, 0, 0xFC00 | 0x3FF, 0x8000}, {0xFF, 0x03, 0xF0, 0x3F, 0x00}},
    {10, {0x001, 0x002, 0x004, 0x200}, {0x01, 0x08, 0x40, 0x00, 0x80}},
    {12, {0xABC, 0x123}, {0xBC, 0x3A, 0x12}},
    {12, {0xFABC, 0x7123}, {0xBC, 0x3A, 0x12}},
};

TEST_F(PackTest, LayoutsBitForBitInEveryKernelSet) {
  for (TKernelIsa isa : {TKernelIsa::Reference, TKernelIsa::Sse2, BestKernelIsa()}) {
    ASSERT_TRUE(SelectPackIsa(isa));
    for (const TLayoutCase &c : LayoutCases) {
      // Repeated to 64 samples, so the vector loops run too.
      std::vector<uint16_t> samples;
      std::vector<uint8_t> expected;
      while (samples.size() < 64) {
        samples.insert(samples.end(), c.Samples.begin(), c.Samples.end());
        expected.insert(expected.end(), c.Packed.begin(), c.Packed.end());
      }
      std::vector<uint8_t> packed(expected.size());
      PackSamples(c.Bits, samples.data(), packed.data(), samples.size());
      EXPECT_EQ(packed, expected) << KernelIsaName(isa) << ", " << c.Bits << " bits";
      std::vector<uint16_t> unpacked(samples.size());
      UnpackSamples(c.Bits, packed.data(), unpacked.data(), samples.size());
      for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(unpacked[i], samples[i] & ((1 << c.Bits) - 1)) << KernelIsaName(isa) << " sample " << i;
    }
  }
}

// Every sample count (a multiple of the group) up to 300, and a whole 768 x 576 frame.
std::vector<size_t> AwkwardCounts(int bits) {
  std::vector<size_t> counts;
  const size_t group = bits == 10 ? 4 : 2;
  for (size_t n = 0; n <= 300; n += group) counts.push_back(n);
  counts.push_back(768 * 576);
  return counts;
}

TEST_F(PackTest, VectorKernelsEqualReferenceAtPageEnd) {
  std::mt19937 random(12345);
  for (int bits : {10, 12}) {
    for (size_t n : AwkwardCounts(bits)) {
      const size_t packedBytes = PackedBytes(bits, n);
      std::vector<uint16_t> samples(n);
      for (uint16_t &s : samples) s = uint16_t(random());
      std::vector<uint8_t> expected(packedBytes);
      ASSERT_TRUE(SelectPackIsa(TKernelIsa::Reference));
      PackSamples(bits, samples.data(), expected.data(), n);

      for (TKernelIsa isa : VectorIsas()) {
        ASSERT_TRUE(SelectPackIsa(isa));
        PageEndBuffer src(n * 2), packed(packedBytes), unpacked(n * 2);
        std::copy(samples.begin(), samples.end(), src.as<uint16_t>());
        PackSamples(bits, src.as<uint16_t>(), packed.data(), n);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), packed.data()))
            << KernelIsaName(isa) << ", " << bits << " bits, " << n << " samples";
        UnpackSamples(bits, packed.data(), unpacked.as<uint16_t>(), n);
        for (size_t i = 0; i < n; ++i)
          ASSERT_EQ(unpacked.as<uint16_t>()[i], samples[i] & ((1 << bits) - 1))
              << KernelIsaName(isa) << ", " << bits << " bits, " << n << " samples, sample " << i;
      }
    }
  }
}

}  // namespace
