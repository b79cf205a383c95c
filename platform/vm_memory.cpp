// Physical memory figures and committed memory blocks.
#include "vm_memory.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace plat {

namespace {

std::optional<MemoryFigures> figuresOverride;

// The value of one "Name:   1234 kB" line of /proc/meminfo, in bytes; 0 when it is missing.
uint64_t MemInfoBytes(const char *text, const char *name) {
  const char *line = std::strstr(text, name);
  unsigned long long kib = 0;
  if (!line || std::sscanf(line + std::strlen(name), " %llu", &kib) != 1) return 0;
  return uint64_t(kib) * 1024;
}

}  // namespace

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
  return figures;
}

void SetMemoryFiguresOverride(const MemoryFigures *figures) {
  figuresOverride.reset();
  if (figures) figuresOverride = *figures;
}

void *VirtualAlloc(size_t sizeBytes) {
  if (sizeBytes == 0) return nullptr;
  void *block = mmap(nullptr, sizeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void VirtualFree(void *block, size_t sizeBytes) {
  if (block) munmap(block, sizeBytes);
}

}  // namespace plat
