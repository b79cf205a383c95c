// Physical memory figures (from /proc/meminfo, or figures a test sets) and committed
// memory blocks (anonymous mappings).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

struct MemoryFigures {
  uint64_t availBytes;  // MemAvailable: what can be taken without swapping
  uint64_t totalBytes;  // MemTotal
};

// The machine's memory figures; zeros when they cannot be read.
MemoryFigures GlobalMemoryStatus();
// Replaces the figures GlobalMemoryStatus reports (tests, benchmarks); nullptr restores the
// system's own.
void SetMemoryFiguresOverride(const MemoryFigures *figures);

// A private, readable and writable block of `sizeBytes`; nullptr on failure or for size 0.
void *VirtualAlloc(size_t sizeBytes);
// Releases a block from VirtualAlloc; `sizeBytes` is the size it was taken with.
void VirtualFree(void *block, size_t sizeBytes);

}  // namespace plat
