// Memory figures under the process's limits, and committed memory blocks.
#include "vm_memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

namespace {

std::optional<MemoryFigures> figuresOverride;
std::string systemRoot;  // "" for the real root
CommitWay commitWay = CommitWay::SmallPages;
std::function<void(size_t)> commitHook;
std::function<bool()> commitGate;

constexpr size_t kHugePageBytes = size_t{2} << 20;
// A block is made resident this much at a time, with the gate asked before each slice: a
// slice is a 16th of a GiB's commit (bench_capture_storage measures the machine's), so it
// holds up nothing for long.
constexpr size_t kCommitSliceBytes = size_t{64} << 20;

size_t PageBytes() { return size_t(sysconf(_SC_PAGESIZE)); }

// An anonymous private mapping of `sizeBytes` that starts on a multiple of `alignBytes` (a
// power of two), cut out of a larger one; nullptr on failure.
uint8_t *MapAligned(size_t sizeBytes, size_t alignBytes) {
  const size_t page = PageBytes();
  if (sizeBytes > SIZE_MAX - alignBytes - page) return nullptr;
  const size_t mapped = (sizeBytes + alignBytes + page - 1) / page * page;
  void *map = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return nullptr;
  const uintptr_t first = uintptr_t(map), start = (first + alignBytes - 1) & ~uintptr_t(alignBytes - 1);
  const uintptr_t end = start + (sizeBytes + page - 1) / page * page;
  if (start > first) munmap(map, start - first);
  if (first + mapped > end) munmap(reinterpret_cast<void *>(end), first + mapped - end);
  return reinterpret_cast<uint8_t *>(start);
}

// Makes every page of the slice resident. False when the system could not give them all.
bool PopulateSlice(uint8_t *slice, size_t sizeBytes, CommitWay way) {
  if (way != CommitWay::TouchPages) {
    if (madvise(slice, sizeBytes, MADV_POPULATE_WRITE) == 0) return true;
    if (errno != EINVAL) return false;  // out of memory, or a page that could not be had
  }
  // A kernel without MADV_POPULATE_WRITE (before 5.14): a write commits a page, and a zero
  // keeps a fresh page as it was.
  const size_t page = PageBytes();
  volatile uint8_t *bytes = slice;
  for (size_t offset = 0; offset < sizeBytes; offset += page) bytes[offset] = 0;
  return true;
}

// Page tables of a block of small pages: 8 bytes for each 4 KiB page, 2 MiB for each GiB.
uint64_t PageTableBytes(uint64_t blockBytes) { return blockBytes / 512; }

// Whether the memory left still holds the slice about to be made resident, its page tables
// and kCommitRoomBytes beside them.
bool RoomFor(size_t sliceBytes) {
  const std::optional<uint64_t> left = MemoryLeft();
  return !left || *left >= sliceBytes + PageTableBytes(sliceBytes) + kCommitRoomBytes;
}

// Makes every page of the block resident, slice by slice while the gate lets it go on and the
// room lasts.
bool Populate(uint8_t *block, size_t sizeBytes, CommitWay way) {
  for (size_t done = 0; done < sizeBytes; done += kCommitSliceBytes) {
    if (commitGate && !commitGate()) return false;
    const size_t slice = std::min(kCommitSliceBytes, sizeBytes - done);
    if (!RoomFor(slice)) return false;
    if (!PopulateSlice(block + done, slice, way)) return false;
  }
  return true;
}

// The value of one "Name:   1234 kB" line of /proc/meminfo, in bytes; 0 when it is missing.
uint64_t MemInfoBytes(const char *text, const char *name) {
  const char *line = std::strstr(text, name);
  unsigned long long kib = 0;
  if (!line || std::sscanf(line + std::strlen(name), " %llu", &kib) != 1) return 0;
  return uint64_t(kib) * 1024;
}

// The first line of a small file, or "" when it cannot be read.
std::string FirstLine(const std::string &path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A whole decimal number, or nothing ("max", empty, anything else).
std::optional<uint64_t> Decimal(const std::string &text) {
  uint64_t value = 0;
  const char *end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The value of key `key` (with its trailing blank) of a "key value" file (memory.stat), or
// nothing.
std::optional<uint64_t> StatValue(const std::string &path, std::string_view key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, key.size(), key) == 0) return Decimal(line.substr(key.size()));
  return std::nullopt;
}

// The files of a memory cgroup, by hierarchy version.
struct CgroupFiles {
  const char *limits[2];     // the lower of these that holds a number is the limit
  const char *usage;         // bytes in use, the file cache included
  const char *reclaimable;   // memory.stat key of the file cache the kernel gives back first
};
const CgroupFiles &FilesOf(CgroupVersion version) {
  static const CgroupFiles files[] = {
      {{"memory.limit_in_bytes", nullptr}, "memory.usage_in_bytes", "total_inactive_file "},
      {{"memory.max", "memory.high"}, "memory.current", "inactive_file "},
  };
  return files[version == CgroupVersion::V1 ? 0 : 1];
}

// A path of /proc/self/mountinfo with its escapes (\040 for a blank, ...) undone.
std::string Unescaped(const std::string &field) {
  std::string path;
  for (size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      path += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      path += field[i];
    }
  }
  return path;
}

// Whether the comma-separated `list` holds `item`.
bool ListHolds(const std::string &list, std::string_view item) {
  std::stringstream in(list);
  for (std::string each; std::getline(in, each, ',');)
    if (each == item) return true;
  return false;
}

// A memory cgroup hierarchy mounted for this process: its version, the group it holds mounted
// at the mount point, and the mount point.
struct CgroupMount {
  CgroupVersion version;
  std::string root;
  std::string mountPoint;
};

// The memory cgroup hierarchies of /proc/self/mountinfo: every cgroup2 mount, and the cgroup
// v1 mounts of the memory controller.
std::vector<CgroupMount> MemoryCgroupMounts() {
  std::vector<CgroupMount> mounts;
  std::ifstream in(systemRoot + "/proc/self/mountinfo");
  for (std::string line; std::getline(in, line);) {
    std::stringstream fields(line);
    std::vector<std::string> f;
    for (std::string field; fields >> field;) f.push_back(field);
    // id, parent, device, root, mount point, options, optional fields up to "-", then the
    // file system type, the source and the super block's options.
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 1 >= f.size()) continue;
    const std::string &type = f[dash + 1];
    const std::string options = dash + 3 < f.size() ? f[dash + 3] : "";
    if (type == "cgroup2") mounts.push_back({CgroupVersion::V2, Unescaped(f[3]), Unescaped(f[4])});
    if (type == "cgroup" && ListHolds(options, "memory"))
      mounts.push_back({CgroupVersion::V1, Unescaped(f[3]), Unescaped(f[4])});
  }
  return mounts;
}

// This process's group in the hierarchy of `version` (/proc/self/cgroup: "0::/path" for v2,
// "n:...memory...:/path" for v1); nothing when it has none there.
std::optional<std::string> OwnGroup(CgroupVersion version) {
  std::ifstream in(systemRoot + "/proc/self/cgroup");
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string id = line.substr(0, first), controllers = line.substr(first + 1, second - first - 1);
    const bool v2 = id == "0" && controllers.empty();
    if (version == CgroupVersion::V2 ? v2 : !v2 && ListHolds(controllers, "memory")) return line.substr(second + 1);
  }
  return std::nullopt;
}

// The folder of `group` in `mount`: the mount point joined with the group's path below the
// mounted root. The mount point itself when the group is not to be found there, as inside a
// container whose own group is mounted at the mount point.
std::string GroupDir(const CgroupMount &mount, const std::string &group) {
  const std::string base = systemRoot + mount.mountPoint;
  const std::string root = mount.root == "/" ? "" : mount.root;
  const bool below = group.compare(0, root.size(), root) == 0 && (group.size() == root.size() || group[root.size()] == '/');
  if (!below || group.find("/..") != std::string::npos) return base;
  const std::string dir = base + group.substr(root.size());
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : base;
}

// What the memory cgroups of this process, in every hierarchy mounted, still allow; nothing
// when none has a limit.
std::optional<uint64_t> OwnCgroupsLeft() {
  std::optional<uint64_t> least;
  for (const CgroupMount &mount : MemoryCgroupMounts()) {
    const std::optional<std::string> group = OwnGroup(mount.version);
    if (!group) continue;
    const std::optional<uint64_t> left =
        CgroupMemoryLeft(GroupDir(mount, *group), systemRoot + mount.mountPoint, mount.version);
    if (left) least = std::min(least.value_or(*left), *left);
  }
  return least;
}

// What a resource limit leaves beside the present use (a "Vm...:" figure of
// /proc/self/status); nothing without a limit.
std::optional<uint64_t> LimitLeft(int resource, const char *text, const char *useName) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const uint64_t used = MemInfoBytes(text, useName);
  return uint64_t(limit.rlim_cur) > used ? uint64_t(limit.rlim_cur) - used : 0;
}

// What the address-space and data limits leave for a new mapping; nothing without limits.
std::optional<uint64_t> AddressLeft() {
  std::ifstream in(systemRoot + "/proc/self/status");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<uint64_t> least;
  for (const auto &[resource, use] : {std::pair{RLIMIT_AS, "\nVmSize:"}, std::pair{RLIMIT_DATA, "\nVmData:"}})
    if (const std::optional<uint64_t> left = LimitLeft(resource, text.c_str(), use))
      least = std::min(least.value_or(*left), *left);
  return least;
}

// /proc/meminfo, or "" when it cannot be read.
std::string MemInfoText() {
  std::ifstream in(systemRoot + "/proc/meminfo");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<uint64_t> CgroupMemoryLeft(const std::string &groupDir, const std::string &mountDir,
                                         CgroupVersion version) {
  const CgroupFiles &files = FilesOf(version);
  std::optional<uint64_t> least;
  std::string dir = groupDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string root = mountDir;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  for (;;) {
    std::optional<uint64_t> limit;
    for (const char *name : files.limits)
      if (name)
        if (const std::optional<uint64_t> value = Decimal(FirstLine(dir + "/" + name)))
          limit = std::min(limit.value_or(*value), *value);
    if (limit) {
      const uint64_t current = Decimal(FirstLine(dir + "/" + files.usage)).value_or(0);
      const uint64_t cache = StatValue(dir + "/memory.stat", files.reclaimable).value_or(0);
      const uint64_t used = current - std::min(current, cache);
      const uint64_t left = *limit > used ? *limit - used : 0;
      least = std::min(least.value_or(left), left);
    }
    const size_t slash = dir.rfind('/');
    if (dir.size() <= root.size() || slash == std::string::npos || slash < root.size()) break;
    dir.resize(slash);
  }
  return least;
}

void SetSystemRootOverride(const std::string &rootDir) { systemRoot = rootDir; }

namespace {
// The memory left, with /proc/meminfo's text at hand.
uint64_t MemoryLeftBeside(const std::string &memInfo) {
  const uint64_t available = MemInfoBytes(memInfo.c_str(), "\nMemAvailable:");
  const std::optional<uint64_t> cgroups = OwnCgroupsLeft();
  return cgroups ? std::min(available, *cgroups) : available;
}
}  // namespace

std::optional<uint64_t> MemoryLeft() {
  const std::string text = MemInfoText();
  if (text.empty()) return std::nullopt;
  return MemoryLeftBeside(text);
}

MemoryFigures GlobalMemoryStatus() {
  if (figuresOverride) return *figuresOverride;
  const std::string text = MemInfoText();
  if (text.empty()) return {0, 0};
  const uint64_t total = MemInfoBytes(text.c_str(), "MemTotal:");
  // A block of B bytes costs B + B / 512 of the memory left.
  const uint64_t left = MemoryLeftBeside(text);
  uint64_t block = left > kProgramRoomBytes ? (left - kProgramRoomBytes) / 513 * 512 : 0;
  if (const std::optional<uint64_t> address = AddressLeft())
    block = std::min(block, *address > kProgramAddressRoomBytes ? *address - kProgramAddressRoomBytes : 0);
  return {block, total};
}

void SetMemoryFiguresOverride(const MemoryFigures *figures) {
  figuresOverride.reset();
  if (figures) figuresOverride = *figures;
}

void *VirtualAlloc(size_t sizeBytes) {
  if (sizeBytes == 0) return nullptr;
  const CommitWay way = commitWay;
  // Huge pages need a block that starts on one. Where transparent huge pages are on for every
  // mapping, the other ways ask for small pages: how fast the system hands out huge pages
  // varies by machine (under a hypervisor up to ten times the small pages' time).
  const bool huge = way == CommitWay::HugePages && sizeBytes >= kHugePageBytes;
  uint8_t *block = MapAligned(sizeBytes, huge ? kHugePageBytes : PageBytes());
  if (!block) return nullptr;
  madvise(block, sizeBytes, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
  if (commitHook) commitHook(sizeBytes);
  if (Populate(block, sizeBytes, way)) return block;
  munmap(block, sizeBytes);
  return nullptr;
}

void SetCommitWayOverride(CommitWay way) { commitWay = way; }

void SetCommitHook(std::function<void(size_t)> hook) { commitHook = std::move(hook); }

std::function<bool()> SetCommitGate(std::function<bool()> gate) { return std::exchange(commitGate, std::move(gate)); }

void VirtualFree(void *block, size_t sizeBytes) {
  if (block) munmap(block, sizeBytes);
}

}  // namespace plat
