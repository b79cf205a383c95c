// What this process holds in memory, as the kernel counts it: its resident size now and at
// its peak, which a test may lower to the present size to watch one step.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>

// Resident bytes of this process (/proc/self/statm).
inline size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

// The most this process has had resident since the last ResetPeakResident (VmHWM).
inline size_t PeakResidentBytes() {
  size_t kib = 0;
  if (FILE *f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %zu kB", &kib) == 1) break;
    std::fclose(f);
  }
  return kib * 1024;
}

// Lowers the peak to what is resident now; false where the system does not let it.
inline bool ResetPeakResident() {
  FILE *f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool written = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && written;
}
