// Physical memory figures and committed memory blocks.
#include "vm_memory.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <utility>

namespace plat {

namespace {

std::optional<MemoryFigures> figuresOverride;
std::string cgroupRoot = "/sys/fs/cgroup";
CommitWay commitWay = CommitWay::SmallPages;
std::function<void(size_t)> commitHook;
std::function<bool()> commitGate;

constexpr size_t kHugePageBytes = size_t{2} << 20;
// A block is made resident this much at a time, with the gate asked before each slice: the
// kernel commits 64 MiB of small pages in some 15 ms, so a slice holds up nothing for long.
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

// Makes every page of the block resident, slice by slice while the gate lets it go on.
bool Populate(uint8_t *block, size_t sizeBytes, CommitWay way) {
  for (size_t done = 0; done < sizeBytes; done += kCommitSliceBytes) {
    if (commitGate && !commitGate()) return false;
    if (!PopulateSlice(block + done, std::min(kCommitSliceBytes, sizeBytes - done), way)) return false;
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

// The folder of this process's cgroup v2 group below `rootDir` ("0::/path" of
// /proc/self/cgroup); the root itself when the group is not to be found there, as inside a
// container whose own group is mounted at the root.
std::string OwnCgroupDir(const std::string &rootDir) {
  std::ifstream in("/proc/self/cgroup");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("0::", 0) != 0) continue;
    const std::string group = line.substr(3);
    struct stat st;
    const std::string dir = rootDir + group;
    if (group.find("/..") == std::string::npos && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
  }
  return rootDir;
}

// The group's file cache that the kernel gives back before it refuses memory ("inactive_file"
// of memory.stat), which memory.current counts as used; 0 when it cannot be read.
uint64_t ReclaimableBytes(const std::string &dir) {
  std::ifstream in(dir + "/memory.stat");
  constexpr std::string_view key = "inactive_file ";
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, key.size(), key) == 0) return Decimal(line.substr(key.size())).value_or(0);
  return 0;
}

}  // namespace

std::optional<uint64_t> CgroupMemoryLeft(const std::string &groupDir, const std::string &rootDir) {
  std::optional<uint64_t> least;
  std::string dir = groupDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string root = rootDir;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  for (;;) {
    const std::optional<uint64_t> limit = Decimal(FirstLine(dir + "/memory.max"));
    if (limit) {
      const uint64_t current = Decimal(FirstLine(dir + "/memory.current")).value_or(0);
      const uint64_t used = current - std::min(current, ReclaimableBytes(dir));
      const uint64_t left = *limit > used ? *limit - used : 0;
      least = std::min(least.value_or(left), left);
    }
    const size_t slash = dir.rfind('/');
    if (dir.size() <= root.size() || slash == std::string::npos || slash < root.size()) break;
    dir.resize(slash);
  }
  return least;
}

void SetCgroupRootOverride(const std::string &rootDir) { cgroupRoot = rootDir.empty() ? "/sys/fs/cgroup" : rootDir; }

MemoryFigures GlobalMemoryStatus() {
  if (figuresOverride) return *figuresOverride;
  MemoryFigures figures{0, 0};
  FILE *file = std::fopen("/proc/meminfo", "r");
  if (!file) return figures;
  char text[8192];
  size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[length] = '\0';
  figures.availBytes = MemInfoBytes(text, "\nMemAvailable:");
  figures.totalBytes = MemInfoBytes(text, "MemTotal:");
  if (const std::optional<uint64_t> left = CgroupMemoryLeft(OwnCgroupDir(cgroupRoot), cgroupRoot))
    figures.availBytes = std::min(figures.availBytes, *left);
  return figures;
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
