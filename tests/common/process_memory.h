// What a process holds in memory, as the kernel counts it: this process's resident size now
// and at its peak, which a test may lower to the present size to watch one step, the
// figures of /proc/<pid>/status of any process, and the recording block of a child; a limit
// on this process's address space.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// Resident bytes of this process (/proc/self/statm).
inline size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

// A "Name:  1234 kB" figure of /proc/<pid>/status in bytes; 0 when it is not there (the
// program has let go of its memory, or has ended).
inline uint64_t StatusBytes(const std::string &pid, const char *name) {
  std::ifstream in("/proc/" + pid + "/status");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find(std::string("\n") + name + ":");
  return at == std::string::npos ? 0 : std::strtoull(text.c_str() + at + std::strlen(name) + 2, nullptr, 10) * 1024;
}
inline uint64_t StatusBytes(pid_t pid, const char *name) { return StatusBytes(std::to_string(pid), name); }
inline uint64_t OwnStatusBytes(const char *name) { return StatusBytes(std::string("self"), name); }

// The most this process has had resident since the last ResetPeakResident (VmHWM).
inline size_t PeakResidentBytes() { return OwnStatusBytes("VmHWM"); }

// Lowers the peak to what is resident now; false where the system does not let it.
inline bool ResetPeakResident() {
  FILE *f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool written = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && written;
}

// While it lives, this process's address space may grow by `bytes` beyond its present size
// (VmSize), as `ulimit -v` would bound it (the soft limit only, so that it can be given
// back); the old limit after.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(uint64_t bytes) {
    set_ = getrlimit(RLIMIT_AS, &old_) == 0;
    rlimit limit = old_;
    limit.rlim_cur = rlim_t(OwnStatusBytes("VmSize") + bytes);
    if (old_.rlim_max != RLIM_INFINITY && limit.rlim_cur > old_.rlim_max) limit.rlim_cur = old_.rlim_max;
    set_ = set_ && setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~AddressSpaceLimit() {
    if (set_) setrlimit(RLIMIT_AS, &old_);
  }
  AddressSpaceLimit(const AddressSpaceLimit &) = delete;
  AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

  bool Set() const { return set_; }

 private:
  rlimit old_{};
  bool set_ = false;
};

// The recording block of process `pid` as its mappings show it: the largest anonymous
// writable mapping of 128 MiB to 4 GiB (no other of the program is that large), its size and
// how much of it is resident; zeros while there is none.
struct BlockMapping {
  uint64_t size = 0, resident = 0;
};
inline BlockMapping RecordingBlock(pid_t pid) {
  constexpr uint64_t kLeast = uint64_t{128} << 20, kMost = (uint64_t{4} << 30) + 4096;
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  BlockMapping best, current;
  bool anonymous = false;
  const auto take = [&] {
    if (anonymous && current.size >= kLeast && current.size <= kMost && current.size > best.size) best = current;
  };
  for (std::string line; std::getline(smaps, line);) {
    std::istringstream fields(line);
    std::string first, perms, offset, device, inode, path;
    fields >> first >> perms >> offset >> device >> inode >> path;
    if (first.find('-') != std::string::npos && perms.size() == 4) {  // a mapping's first line
      take();
      current = {};
      anonymous = perms.compare(0, 2, "rw") == 0 && inode == "0" && path.empty();
    } else if (first == "Size:") {
      current.size = std::stoull(perms) * 1024;
    } else if (first == "Rss:") {
      current.resident = std::stoull(perms) * 1024;
    }
  }
  take();
  return best;
}
