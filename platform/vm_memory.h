// Memory figures (what this process can still be given: /proc/meminfo bounded by the
// process's memory cgroups and resource limits, or figures a test sets) and committed memory
// blocks (anonymous mappings made resident at once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace plat {

struct MemoryFigures {
  uint64_t availBytes;  // the largest block this process can still be given (GlobalMemoryStatus)
  uint64_t totalBytes;  // MemTotal
};

// What the program needs beyond a block once it holds it, to go on: its own growth through
// showing its windows and capturing, in memory and in address space. The sample host grows
// by 12-31 MiB resident and 10-100 MiB of address space from the end of the commit through
// showing all windows and recording (a new thread maps a stack and a malloc arena whole);
// these leave twice and more that.
constexpr uint64_t kProgramRoomBytes = uint64_t{64} << 20;
constexpr uint64_t kProgramAddressRoomBytes = uint64_t{256} << 20;
// What a commit keeps free beside each slice it makes resident: half the program's room, so
// that the small changes of the memory left on a busy machine do not stop it, while a room
// taken by others meanwhile does.
constexpr uint64_t kCommitRoomBytes = kProgramRoomBytes / 2;

// The machine's memory figures; zeros when they cannot be read. availBytes is the largest
// block the process can be given and still go on: the memory it may still use (MemAvailable,
// and what each memory cgroup of the process, cgroup v1 or v2, its own group and every group
// above it, still allows) less kProgramRoomBytes and the block's page tables (8 bytes for
// each 4 KiB page), and at most what the address-space and data limits (RLIMIT_AS,
// RLIMIT_DATA) leave beside the process's present use, less kProgramAddressRoomBytes.
MemoryFigures GlobalMemoryStatus();
// Replaces the figures GlobalMemoryStatus reports (tests, benchmarks); nullptr restores the
// system's own. A commit still checks the system's own room between its slices.
void SetMemoryFiguresOverride(const MemoryFigures *figures);

// Memory the process may still use: MemAvailable, bounded by what its memory cgroups allow;
// nothing when /proc/meminfo cannot be read. The system's figure even under an override.
std::optional<uint64_t> MemoryLeft();

enum class CgroupVersion { V1, V2 };
// What the memory cgroup hierarchy mounted at `mountDir` still allows below `groupDir`: the
// limit (v1 memory.limit_in_bytes; v2 memory.max, or memory.high where lower) less the use
// (memory.usage_in_bytes, memory.current) without the file cache the kernel gives back, the
// least over that group and the groups above it up to the mount point; nothing when no group
// on the way has a limit.
std::optional<uint64_t> CgroupMemoryLeft(const std::string &groupDir, const std::string &mountDir,
                                         CgroupVersion version);
// The folder below which the system's files are read (/proc/meminfo, /proc/self/cgroup,
// /proc/self/mountinfo, /proc/self/status and the cgroup hierarchies mounted as
// /proc/self/mountinfo says), for tests; an empty text restores the real root.
void SetSystemRootOverride(const std::string &rootDir);

// A private, readable and writable block of `sizeBytes`, every page of it resident and zero
// when it returns, so that its first writes meet no page faults; nullptr for size 0, when the
// system cannot give that much, or when the commit gate stopped it (nothing is then held).
// Before each slice it checks that the memory left (MemoryLeft) still holds the slice, its
// page tables and kCommitRoomBytes, and gives the block back when the room has gone (other
// programs took it meanwhile): a commit beyond it would get the process killed.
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
