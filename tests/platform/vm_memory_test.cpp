// Committed memory blocks: every way of making a block resident gives one whose pages are all
// resident and zero, writable to its last byte, and released whole; the hook sees each block
// before its pages are made resident; the gate is asked before each slice and can stop the
// commit, which then makes no further page resident and holds nothing.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "process_memory.h"
#include "vm_memory.h"

namespace {

// Whether every page of the block is resident (mincore).
bool AllResident(const void *block, size_t sizeBytes) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> pages((sizeBytes + page - 1) / page);
  if (mincore(const_cast<void *>(block), sizeBytes, pages.data()) != 0) return false;
  return std::all_of(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; });
}

// Sizes below a page, below a huge page, and several huge pages with a ragged end.
constexpr size_t kSizes[] = {1, 4096 * 3 + 5, (size_t{2} << 20) - 1, (size_t{9} << 20) + 12345};

TEST(VirtualAlloc, EveryWayGivesAResidentZeroedBlock) {
  for (plat::CommitWay way :
       {plat::CommitWay::SmallPages, plat::CommitWay::TouchPages, plat::CommitWay::HugePages}) {
    plat::SetCommitWayOverride(way);
    for (size_t sizeBytes : kSizes) {
      const int at = int(way);
      auto *block = static_cast<uint8_t *>(plat::VirtualAlloc(sizeBytes));
      ASSERT_NE(block, nullptr) << at << " " << sizeBytes;
      EXPECT_TRUE(AllResident(block, sizeBytes)) << at << " " << sizeBytes;
      EXPECT_TRUE(std::all_of(block, block + sizeBytes, [](uint8_t b) { return b == 0; }))
          << at << " " << sizeBytes;
      block[0] = 1;
      block[sizeBytes - 1] = 2;
      // A block of huge pages starts on one, so that the system can give them.
      if (way == plat::CommitWay::HugePages && sizeBytes >= (size_t{2} << 20)) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t{2} << 20), 0u) << at;
      }
      std::vector<unsigned char> page(1);
      plat::VirtualFree(block, sizeBytes);
      EXPECT_NE(mincore(block, 1, page.data()), 0) << "released: " << at << " " << sizeBytes;
    }
  }
  plat::SetCommitWayOverride(plat::CommitWay::SmallPages);
}

TEST(VirtualAlloc, TheHookSeesEachBlockAndSizeZeroGivesNone) {
  std::vector<size_t> seen;
  plat::SetCommitHook([&](size_t sizeBytes) { seen.push_back(sizeBytes); });
  EXPECT_EQ(plat::VirtualAlloc(0), nullptr);
  void *block = plat::VirtualAlloc(5000);
  ASSERT_NE(block, nullptr);
  plat::VirtualFree(block, 5000);
  plat::SetCommitHook(nullptr);
  EXPECT_EQ(seen, std::vector<size_t>{5000});
}

// A block of 3 and a half slices: the gate is asked before each of the 4 slices. Stopped
// before the first, the commit makes no page of the block resident; stopped before the
// third, it has made the first two resident, and no more; either gives back what it made.
TEST(VirtualAlloc, TheGateIsAskedBeforeEachSliceAndCanStopTheCommit) {
  constexpr size_t kSlice = size_t{64} << 20, kSize = 3 * kSlice + kSlice / 2 + 12345, kSlack = size_t{1} << 20;
  for (int stopAt : {0, 2, -1}) {  // -1: never stopped
    int asked = 0;
    const auto before = plat::SetCommitGate([&] { return asked++ != stopAt; });
    EXPECT_FALSE(before) << "no gate is installed by default";
    ASSERT_TRUE(ResetPeakResident()) << "the peak resident size cannot be reset here";
    const size_t residentBefore = ResidentBytes();
    void *block = plat::VirtualAlloc(kSize);
    const size_t peak = PeakResidentBytes();
    plat::SetCommitGate(nullptr);
    if (stopAt < 0) {
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(asked, 4);
      EXPECT_TRUE(AllResident(block, kSize));
      plat::VirtualFree(block, kSize);
    } else {
      EXPECT_EQ(block, nullptr) << stopAt;
      EXPECT_EQ(asked, stopAt + 1);
      EXPECT_LT(peak, residentBefore + size_t(stopAt + 1) * kSlice) << stopAt << ": pages made resident past the gate";
      EXPECT_GE(peak + kSlack, residentBefore + size_t(stopAt) * kSlice) << stopAt << ": the slices before it";
      EXPECT_LT(ResidentBytes(), residentBefore + kSlice) << stopAt << ": the stopped commit holds its pages";
    }
  }
}

}  // namespace
