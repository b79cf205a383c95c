// Counts the heap allocations that each thread of this test program makes, by its own code,
// by Qt and by the libraries it loads: malloc, calloc, realloc and the aligned allocators of
// the C library, which the global operator new also ends in. A thread reads its own count, so
// that another thread's work (Qt's threads starting up late on a busy machine) never counts
// against the calls a test makes. Include it in exactly one source file of the program: it
// replaces those functions (or, under the address sanitizer, which owns them, installs the
// sanitizer's allocation hook).
#pragma once

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

inline thread_local std::atomic<int64_t> gAllocations{0};

#if defined(__SANITIZE_ADDRESS__)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                          void (*free_hook)(const volatile void *));

namespace count_allocations {
inline void Counted(const volatile void *, size_t) { ++gAllocations; }
inline void Freed(const volatile void *) {}
// Installed before main, so that every allocation of the tests is seen.
inline const int kHooks = __sanitizer_install_malloc_and_free_hooks(Counted, Freed);
}  // namespace count_allocations

#else

// The C library's own allocator, under the names it keeps for programs that replace malloc.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void *__libc_valloc(size_t size);
void *__libc_pvalloc(size_t size);

void *malloc(size_t size) noexcept {
  ++gAllocations;
  return __libc_malloc(size);
}
void *calloc(size_t count, size_t size) noexcept {
  ++gAllocations;
  return __libc_calloc(count, size);
}
// realloc (nullptr, n) allocates, realloc (p, 0) frees; any other call may move the block.
void *realloc(void *p, size_t size) noexcept {
  if (size != 0) ++gAllocations;
  return __libc_realloc(p, size);
}
void *memalign(size_t alignment, size_t size) noexcept {
  ++gAllocations;
  return __libc_memalign(alignment, size);
}
void *aligned_alloc(size_t alignment, size_t size) noexcept {
  ++gAllocations;
  return __libc_memalign(alignment, size);
}
int posix_memalign(void **out, size_t alignment, size_t size) noexcept {
  if (alignment == 0 || alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  ++gAllocations;
  void *p = __libc_memalign(alignment, size);
  if (!p && size != 0) return ENOMEM;
  *out = p;
  return 0;
}
void *valloc(size_t size) noexcept {
  ++gAllocations;
  return __libc_valloc(size);
}
void *pvalloc(size_t size) noexcept {
  ++gAllocations;
  return __libc_pvalloc(size);
}
}

#endif
