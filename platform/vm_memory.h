// Physical memory figures (from /proc/meminfo and the process's memory cgroup, or figures
// a test sets) and committed memory blocks (anonymous mappings made resident at once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace plat {

struct MemoryFigures {
  uint64_t availBytes;  // MemAvailable, or less when the memory cgroup allows less
  uint64_t totalBytes;  // MemTotal
};

// The machine's memory figures; zeros when they cannot be read. What a memory-limited
// cgroup still allows the process bounds the available memory, since a container's limit
// does not show in /proc/meminfo.
MemoryFigures GlobalMemoryStatus();
// Replaces the figures GlobalMemoryStatus reports (tests, benchmarks); nullptr restores the
// system's own.
void SetMemoryFiguresOverride(const MemoryFigures *figures);

// What cgroup v2 still allows below `groupDir` (memory.max less memory.current), the least
// over that group and the groups above it up to `rootDir`, the hierarchy's mount point;
// nothing when no group on the way has a limit.
std::optional<uint64_t> CgroupMemoryLeft(const std::string &groupDir, const std::string &rootDir);
// The mount point of the cgroup v2 hierarchy that GlobalMemoryStatus asks (tests); an empty
// text restores "/sys/fs/cgroup". The process's group is taken from /proc/self/cgroup.
void SetCgroupRootOverride(const std::string &rootDir);

// A private, readable and writable block of `sizeBytes`, every page of it resident and zero
// when it returns, so that its first writes meet no page faults; nullptr for size 0, when the
// system cannot give that much, or when the commit gate stopped it (nothing is then held).
void *VirtualAlloc(size_t sizeBytes);
// Releases a block from VirtualAlloc; `sizeBytes` is the size it was taken with.
void VirtualFree(void *block, size_t sizeBytes);

// How VirtualAlloc makes a block resident. Fresh anonymous pages are zero already: only
// their faults cost.
enum class CommitWay {
  SmallPages,  // small pages populated by the kernel (MADV_POPULATE_WRITE); pages touched
               // where the kernel lacks that. The normal way: its time is the kernel's
               // small-page commit on every machine.
  TouchPages,  // small pages, one write to each page
  HugePages,   // huge pages where the system gives them, populated by the kernel; one fault
               // per 2 MiB, but how fast they come varies widely (benchmarks compare it)
};
// Forces a way for later blocks (tests, benchmarks); SmallPages restores the normal one.
void SetCommitWayOverride(CommitWay way);
// Called with the size of each block just before its pages are made resident, the part
// that takes long (tests watch what the program shows meanwhile); nullptr: none.
void SetCommitHook(std::function<void(size_t sizeBytes)> hook);
// Asked before each slice of a block is made resident (64 MiB at a time): false stops the
// commit, and VirtualAlloc gives the block back and returns nullptr. Installs `gate` (empty:
// none) and returns the one it replaces.
std::function<bool()> SetCommitGate(std::function<bool()> gate);

}  // namespace plat
