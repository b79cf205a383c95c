// The memory figures under limits: the limits read from folders laid out as the system's
// /proc and cgroup v1 and v2 hierarchies; the recording buffer's memory mode bound by them and
// the commit stopped when the room goes; and, in child processes, the buffer's block under an
// address-space or data limit and in a memory cgroup of the test's own.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame_storage.h"
#include "memory_cgroup.h"
#include "process_memory.h"
#include "test_files.h"
#include "vm_memory.h"

namespace {

constexpr uint64_t MiB = 1 << 20, GiB = uint64_t(1) << 30;

// Makes every folder of `path`.
void MakeDirs(const std::string &path) {
  for (size_t at = 1; at <= path.size(); ++at)
    if (at == path.size() || path[at] == '/') mkdir(path.substr(0, at).c_str(), 0777);
}

// A folder laid out as the system's files that the memory figures read: /proc/meminfo,
// /proc/self/{cgroup,mountinfo,status} and the cgroup folders, each file as the test writes
// it; the figures read below it while the object lives.
class SystemTree {
 public:
  SystemTree() { MakeDirs(root_.path() + "/proc/self"); }
  ~SystemTree() { plat::SetSystemRootOverride(""); }
  void Use() const { plat::SetSystemRootOverride(root_.path()); }
  void MemAvailable(uint64_t bytes) const {
    File("/proc/meminfo", "MemTotal:       " + std::to_string(64 * GiB / 1024) + " kB\nMemFree:  1 kB\n" +
                              "MemAvailable:   " + std::to_string(bytes / 1024) + " kB\n");
  }
  // A file at `path` of the tree, its folders made.
  void File(const std::string &path, const std::string &text) const {
    MakeDirs(root_.path() + path.substr(0, path.rfind('/')));
    WriteFileBytes(root_.path() + path, text);
  }
  const std::string &Root() const { return root_.path(); }

 private:
  TempDir root_;
};

// One memory cgroup's files, in a hierarchy of either version.
struct GroupFiles {
  const char *group = "";          // path below the mount point
  const char *limit = nullptr;     // memory.limit_in_bytes (v1) or memory.max (v2); nullptr: no file
  const char *usage = nullptr;     // memory.usage_in_bytes or memory.current
  const char *cache = nullptr;     // total_inactive_file or inactive_file of memory.stat
  const char *high = nullptr;      // v2 memory.high
};

void WriteGroup(const SystemTree &tree, const std::string &mount, plat::CgroupVersion version, const GroupFiles &g) {
  const bool v1 = version == plat::CgroupVersion::V1;
  const std::string dir = mount + g.group;
  MakeDirs(tree.Root() + dir);
  if (g.limit) tree.File(dir + (v1 ? "/memory.limit_in_bytes" : "/memory.max"), std::string(g.limit) + "\n");
  if (g.usage) tree.File(dir + (v1 ? "/memory.usage_in_bytes" : "/memory.current"), std::string(g.usage) + "\n");
  if (g.cache)
    tree.File(dir + "/memory.stat", std::string("anon 4096\nfile 8192\n") + (v1 ? "inactive_file 1\ntotal_inactive_file " : "inactive_file ") +
                                        g.cache + "\nactive_file 12\n");
  if (g.high) tree.File(dir + "/memory.high", std::string(g.high) + "\n");
}

TEST(CgroupMemory, TheLeastThatAnyGroupOnTheWayStillAllows) {
  using plat::CgroupVersion;
  const struct {
    const char *what;
    CgroupVersion version;
    std::vector<GroupFiles> groups;
    std::optional<uint64_t> left;
  } cases[] = {
      {"no limit anywhere", CgroupVersion::V2, {{"/a", "max", "100"}, {"/a/b", "max", "50"}}, std::nullopt},
      {"no files at all", CgroupVersion::V2, {{"/a/b", nullptr, nullptr}}, std::nullopt},
      {"the own group", CgroupVersion::V2, {{"/a", "max", "0"}, {"/a/b", "1073741824", "73741824"}}, 1000000000},
      {"a group above", CgroupVersion::V2, {{"/a", "209715200", "104857600"}, {"/a/b", "max", "1"}}, 100 * MiB},
      {"the smaller of two", CgroupVersion::V2, {{"/a", "300", "100"}, {"/a/b", "1000", "900"}}, 100},
      {"used beyond the limit", CgroupVersion::V2, {{"/a/b", "1000", "5000"}}, 0},
      {"no usage figure", CgroupVersion::V2, {{"/a/b", "4096", nullptr}}, 4096},
      {"a mangled limit", CgroupVersion::V2, {{"/a/b", "12ab", "1"}}, std::nullopt},
      {"file cache the kernel gives back", CgroupVersion::V2, {{"/a/b", "1000", "900", "600"}}, 700},
      {"more cache than usage", CgroupVersion::V2, {{"/a/b", "1000", "100", "500"}}, 1000},
      {"a mangled cache figure", CgroupVersion::V2, {{"/a/b", "1000", "900", "6x"}}, 100},
      {"memory.high below memory.max", CgroupVersion::V2, {{"/a/b", "1000", "100", nullptr, "600"}}, 500},
      {"memory.high alone", CgroupVersion::V2, {{"/a/b", "max", "100", nullptr, "600"}}, 500},
      {"v1: the own group", CgroupVersion::V1, {{"/a/b", "1073741824", "73741824"}}, 1000000000},
      {"v1: a group above", CgroupVersion::V1,
       {{"/a", "209715200", "104857600"}, {"/a/b", "9223372036854771712", "1"}}, 100 * MiB},
      {"v1: the hierarchy's file cache", CgroupVersion::V1, {{"/a/b", "1000", "900", "600"}}, 700},
      {"v1: no limit", CgroupVersion::V1, {{"/a/b", "9223372036854771712", "100"}}, 9223372036854771712u - 100},
  };
  for (const auto &c : cases) {
    SystemTree tree;
    for (const GroupFiles &g : c.groups) WriteGroup(tree, "/cg", c.version, g);
    EXPECT_EQ(plat::CgroupMemoryLeft(tree.Root() + "/cg/a/b", tree.Root() + "/cg", c.version), c.left) << c.what;
  }
  // The mount point itself counts (a container's own group is mounted there).
  SystemTree tree;
  WriteGroup(tree, "/cg", plat::CgroupVersion::V2, {"", "5000", "1000"});
  EXPECT_EQ(plat::CgroupMemoryLeft(tree.Root() + "/cg/", tree.Root() + "/cg", plat::CgroupVersion::V2), 4000u);
}

constexpr const char *kHybridMounts =
    "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
    "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
constexpr const char *kUnifiedMount = "30 23 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";

// The process's own groups, found through /proc/self/cgroup and /proc/self/mountinfo in
// every memory hierarchy, bound the memory left.
TEST(MemoryLimits, TheProcessesOwnGroupsInEveryHierarchyBoundTheMemoryLeft) {
  using plat::CgroupVersion;
  struct Group {
    const char *mount;
    CgroupVersion version;
    GroupFiles files;
  };
  const struct {
    const char *what, *cgroup, *mountinfo;
    std::vector<Group> groups;
    std::optional<uint64_t> left;
  } cases[] = {
      {"v1 memory group, its parent's limit", "4:memory:/a/b\n1:cpu:/\n0::/\n", kHybridMounts,
       {{"/sys/fs/cgroup/memory", CgroupVersion::V1, {"/a", "1073741824", "104857600", "0"}},
        {"/sys/fs/cgroup/memory", CgroupVersion::V1, {"/a/b", "9223372036854771712", "52428800", "0"}}},
       924 * MiB},
      {"v2 group with memory.high", "0::/user/x\n", kUnifiedMount,
       {{"/sys/fs/cgroup", CgroupVersion::V2, {"/user/x", "2147483648", "209715200", "0", "1073741824"}}},
       824 * MiB},
      {"both hierarchies: the lesser", "4:memory:/a\n0::/u\n", kHybridMounts,
       {{"/sys/fs/cgroup/memory", CgroupVersion::V1, {"/a", "1073741824", "0"}},
        {"/sys/fs/cgroup/unified", CgroupVersion::V2, {"/u", "314572800", "104857600"}}},
       200 * MiB},
      {"a container's group mounted at the mount point", "4:memory:/docker/abc\n",
       "500 400 0:33 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n",
       {{"/sys/fs/cgroup/memory", CgroupVersion::V1, {"", "536870912", "12582912"}}},
       500 * MiB},
      {"a group outside the mounted root", "0::/../../x\n", kUnifiedMount,
       {{"/sys/fs/cgroup", CgroupVersion::V2, {"", "104857600", "0"}}},
       100 * MiB},
      {"a mount point with a blank", "0::/g\n", "30 23 0:26 / /sys/fs/my\\040cg rw - cgroup2 none rw\n",
       {{"/sys/fs/my cg", CgroupVersion::V2, {"/g", "104857600", "0"}}},
       100 * MiB},
      {"a v1 group of another controller", "3:cpu:/a\n", kHybridMounts,
       {{"/sys/fs/cgroup/cpu", CgroupVersion::V1, {"/a", "1048576", "0"}}},
       8 * GiB},
      {"more allowed than available", "0::/g\n", kUnifiedMount,
       {{"/sys/fs/cgroup", CgroupVersion::V2, {"/g", "17179869184", "0"}}},
       8 * GiB},
  };
  for (const auto &c : cases) {
    SystemTree tree;
    tree.MemAvailable(8 * GiB);
    tree.File("/proc/self/cgroup", c.cgroup);
    tree.File("/proc/self/mountinfo", c.mountinfo);
    for (const Group &g : c.groups) WriteGroup(tree, g.mount, g.version, g.files);
    tree.Use();
    EXPECT_EQ(plat::MemoryLeft(), c.left) << c.what;
  }
  SystemTree none;  // no /proc/meminfo
  none.Use();
  EXPECT_EQ(plat::MemoryLeft(), std::nullopt);
  EXPECT_EQ(plat::GlobalMemoryStatus().availBytes, 0u);
}

// A tree whose one v2 group leaves `leftBytes`, with memory to spare machine-wide.
void GroupLeaving(const SystemTree &tree, uint64_t limitBytes, uint64_t usedBytes) {
  tree.MemAvailable(64 * GiB);
  tree.File("/proc/self/cgroup", "0::/g\n");
  tree.File("/proc/self/mountinfo", kUnifiedMount);
  tree.File("/proc/self/status", "Name:\tt\nVmSize:\t  1000 kB\nVmData:\t  500 kB\n");
  tree.File("/sys/fs/cgroup/g/memory.max", std::to_string(limitBytes) + "\n");
  tree.File("/sys/fs/cgroup/g/memory.current", std::to_string(usedBytes) + "\n");
  tree.Use();
}

// The block takes what is left less the program's room and the block's page tables, then less
// the reserve; with no more left than the program's room there is no block.
TEST(MemoryLimits, BoundTheRecordingBuffer) {
  const struct {
    uint64_t left, avail, capacity;
  } cases[] = {
      {plat::kProgramRoomBytes + 513 * 128 * 1024, 64 * MiB, 60 * MiB},
      {plat::kProgramRoomBytes + 4 * MiB, 4 * MiB / 513 * 512, 0},
      {plat::kProgramRoomBytes, 0, 0},
      {plat::kProgramRoomBytes / 2, 0, 0},
  };
  for (const auto &c : cases) {
    SystemTree tree;
    GroupLeaving(tree, 4 * GiB, 4 * GiB - c.left);
    EXPECT_EQ(plat::GlobalMemoryStatus().availBytes, c.avail) << c.left;
    EXPECT_EQ(plat::GlobalMemoryStatus().totalBytes, 64 * GiB);
    TFrameStorage s;
    s.F.MemoryReserve = 4 * MiB;
    s.SetAllocation(StorageMemory);
    EXPECT_EQ(s.F.Allocation, c.capacity ? StorageMemory : StorageNone) << c.left;
    EXPECT_EQ(s.F.CapacityBytes, c.capacity) << c.left;
  }
}

// Between the slices of a commit the group's use grows (another process of the group takes
// memory): a slice goes on while the room left holds it, its page tables and the commit's
// room beside them, and the commit stops and gives no block once it does not.
TEST(MemoryLimits, ACommitStopsWhenTheRoomGoes) {
  constexpr uint64_t kSlice = 64 * MiB, kNeed = kSlice + kSlice / 512 + plat::kCommitRoomBytes;
  constexpr uint64_t kLimit = 4 * GiB;
  for (const uint64_t leftAtSecond : {kNeed, kNeed - 1}) {
    SystemTree tree;
    GroupLeaving(tree, kLimit, 0);
    int asked = 0;
    plat::SetCommitGate([&] {
      if (++asked == 2) tree.File("/sys/fs/cgroup/g/memory.current", std::to_string(kLimit - leftAtSecond) + "\n");
      return true;
    });
    void *block = plat::VirtualAlloc(3 * kSlice + 12345);
    plat::SetCommitGate(nullptr);
    EXPECT_EQ(asked, leftAtSecond == kNeed ? 4 : 2);
    EXPECT_EQ(block != nullptr, leftAtSecond == kNeed) << leftAtSecond;
    if (block) plat::VirtualFree(block, 3 * kSlice + 12345);
  }
}

// What a child reports of its recording buffer.
struct ChildBlock {
  int ran = 0;             // 1 once the child got through its work
  uint8_t allocation = 0;
  uint64_t capacityBytes = 0;
  uint64_t leftAfter = 0;  // memory left (cgroup) or address space mapped beside (limits) after the commit
};

// Runs `work` in a forked child that reports through a pipe; its report and exit status.
ChildBlock InChild(const std::function<ChildBlock()> &work, int &status) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const ChildBlock report = work();
    _exit(write(fds[1], &report, sizeof report) == ssize_t(sizeof report) ? 0 : 1);
  }
  close(fds[1]);
  ChildBlock report;
  if (pid > 0 && read(fds[0], &report, sizeof report) != ssize_t(sizeof report)) report = {};
  close(fds[0]);
  if (pid > 0) waitpid(pid, &status, 0);
  return report;
}

// Memory mode in a child whose address space or data may grow by 1 GiB: the block fits in it,
// leaving the program's room in address space, which the child can still map.
TEST(MemoryLimits, AnAddressSpaceOrDataLimitBoundsTheBlock) {
  if (plat::GlobalMemoryStatus().availBytes < 2 * GiB) GTEST_SKIP() << "not 2 GiB of memory to spare";
  const struct {
    const char *what;
    int resource;
    const char *use;
  } cases[] = {{"RLIMIT_AS", RLIMIT_AS, "VmSize"}, {"RLIMIT_DATA", RLIMIT_DATA, "VmData"}};
  for (const auto &c : cases) {
    int status = -1;
    const ChildBlock report = InChild(
        [&] {
          ChildBlock r;
          const rlimit limit{rlim_t(OwnStatusBytes(c.use) + GiB), rlim_t(OwnStatusBytes(c.use) + GiB)};
          if (setrlimit(c.resource, &limit) != 0) return r;
          TFrameStorage s;
          s.F.MemoryReserve = 4 * MiB;
          s.SetAllocation(StorageMemory);
          r.allocation = s.F.Allocation;
          r.capacityBytes = s.F.CapacityBytes;
          const size_t room = size_t(plat::kProgramAddressRoomBytes - 8 * MiB);
          void *more = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
          if (more != MAP_FAILED) r.leftAfter = room, munmap(more, room);
          r.ran = 1;
          return r;
        },
        status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << " status " << status;
    ASSERT_EQ(report.ran, 1) << c.what;
    EXPECT_EQ(report.allocation, StorageMemory) << c.what;
    EXPECT_LE(report.capacityBytes, GiB - plat::kProgramAddressRoomBytes - 4 * MiB) << c.what;
    EXPECT_GE(report.capacityBytes, GiB - plat::kProgramAddressRoomBytes - 64 * MiB) << c.what;
    EXPECT_GT(report.leftAfter, 0u) << c.what << ": no room left in address space";
  }
}

// Memory mode in a child in a memory cgroup of 512 MiB of the test's own: the child is not
// killed, takes a block of most of the limit, and leaves the program's room.
TEST(MemoryLimits, AMemoryCgroupBoundsTheBlock) {
  constexpr uint64_t kLimit = 512 * MiB;
  TestMemoryCgroup group(kLimit);
  if (!group.Why().empty()) GTEST_SKIP() << group.Why();
  int status = -1;
  const ChildBlock report = InChild(
      [&] {
        ChildBlock r;
        if (!group.Enter()) return r;
        TFrameStorage s;
        s.F.MemoryReserve = 16 * MiB;
        s.SetAllocation(StorageMemory);
        r.allocation = s.F.Allocation;
        r.capacityBytes = s.F.CapacityBytes;
        r.leftAfter = plat::MemoryLeft().value_or(0);
        r.ran = 1;
        return r;
      },
      status);
  ASSERT_FALSE(WIFSIGNALED(status)) << "the child was killed by signal " << WTERMSIG(status);
  ASSERT_EQ(report.ran, 1) << "the child could not enter " << group.Dir();
  EXPECT_EQ(report.allocation, StorageMemory);
  EXPECT_GT(report.capacityBytes, kLimit / 2);
  EXPECT_GE(report.leftAfter, plat::kProgramRoomBytes) << "the block leaves no room to go on";
}

}  // namespace
