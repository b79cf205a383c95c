// The memory figures under a memory-limited cgroup: the limit read from a folder laid out
// as the cgroup v2 hierarchy, and the recording buffer's memory mode bound by it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "frame_storage.h"
#include "test_files.h"
#include "vm_memory.h"

namespace {

constexpr uint64_t MiB = 1 << 20;

// A folder laid out as a cgroup v2 mount: files memory.max, memory.current and, where given,
// memory.stat with its inactive file cache, in the groups the test names.
class CgroupFixture {
 public:
  void Group(const std::string &group, const std::string &max, const std::string &current,
             const char *inactiveFile = nullptr) {
    std::string dir = root_.path();
    for (size_t from = 1; from <= group.size();) {
      const size_t slash = std::min(group.find('/', from), group.size());
      dir += "/" + group.substr(from, slash - from);
      mkdir(dir.c_str(), 0777);
      from = slash + 1;
    }
    if (!max.empty()) WriteFileBytes(dir + "/memory.max", max + "\n");
    if (!current.empty()) WriteFileBytes(dir + "/memory.current", current + "\n");
    if (inactiveFile)
      WriteFileBytes(dir + "/memory.stat",
                     std::string("anon 4096\nfile 8192\ninactive_file ") + inactiveFile + "\nactive_file 12\n");
  }
  std::string Dir(const std::string &group) const { return root_.path() + group; }
  const std::string &Root() const { return root_.path(); }

 private:
  TempDir root_;
};

TEST(CgroupMemory, TheLeastThatAnyGroupOnTheWayStillAllows) {
  const struct {
    const char *what;
    std::vector<std::array<const char *, 4>> groups;  // group, memory.max, memory.current, inactive_file
    std::optional<uint64_t> left;
  } cases[] = {
      {"no limit anywhere", {{"/a", "max", "100"}, {"/a/b", "max", "50"}}, std::nullopt},
      {"no files at all", {{"/a/b", "", ""}}, std::nullopt},
      {"the own group", {{"/a", "max", "0"}, {"/a/b", "1073741824", "73741824"}}, 1000000000},
      {"a group above", {{"/a", "209715200", "104857600"}, {"/a/b", "max", "1"}}, 100 * MiB},
      {"the smaller of two", {{"/a", "300", "100"}, {"/a/b", "1000", "900"}}, 100},
      {"used beyond the limit", {{"/a/b", "1000", "5000"}}, 0},
      {"no usage figure", {{"/a/b", "4096", ""}}, 4096},
      {"a mangled limit", {{"/a/b", "12ab", "1"}}, std::nullopt},
      {"file cache the kernel gives back", {{"/a/b", "1000", "900", "600"}}, 700},
      {"more cache than usage", {{"/a/b", "1000", "100", "500"}}, 1000},
      {"a mangled cache figure", {{"/a/b", "1000", "900", "6x"}}, 100},
  };
  for (const auto &c : cases) {
    CgroupFixture fx;
    for (const auto &g : c.groups) fx.Group(g[0], g[1], g[2], g[3]);
    EXPECT_EQ(plat::CgroupMemoryLeft(fx.Dir("/a/b"), fx.Root()), c.left) << c.what;
  }
  // The mount point itself counts (a container's own group is mounted there).
  CgroupFixture fx;
  fx.Group("", "5000", "1000");
  EXPECT_EQ(plat::CgroupMemoryLeft(fx.Root() + "/", fx.Root()), 4000u);
}

// With the hierarchy's mount point at the fixture, whose top group allows 64 MiB more, the
// machine's figures are bound by it, and memory mode takes 64 MiB less the reserve.
TEST(CgroupMemory, BoundsTheAvailableMemoryAndTheRecordingBuffer) {
  CgroupFixture fx;
  fx.Group("", std::to_string(96 * MiB), std::to_string(32 * MiB));
  const plat::MemoryFigures machine = plat::GlobalMemoryStatus();
  ASSERT_GT(machine.availBytes, 64 * MiB) << "the machine has too little memory for this test";
  plat::SetCgroupRootOverride(fx.Root());
  const plat::MemoryFigures bound = plat::GlobalMemoryStatus();
  EXPECT_EQ(bound.availBytes, 64 * MiB);
  EXPECT_EQ(bound.totalBytes, machine.totalBytes);
  {
    TFrameStorage s;
    s.F.MemoryReserve = 4 * MiB;
    s.SetAllocation(StorageMemory);
    EXPECT_EQ(s.F.Allocation, StorageMemory);
    EXPECT_EQ(s.F.CapacityBytes, 60 * MiB);
  }
  plat::SetCgroupRootOverride("");
  EXPECT_GT(plat::GlobalMemoryStatus().availBytes, 64 * MiB);
}

}  // namespace
