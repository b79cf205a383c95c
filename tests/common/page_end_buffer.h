// Test buffers that end exactly where a readable page ends, followed by a page without
// access, so that a kernel reading or writing one byte past the buffer crashes the test.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

class PageEndBuffer {
 public:
  // `bytes` should be even when the buffer holds 16-bit samples, so that they stay aligned.
  explicit PageEndBuffer(size_t bytes) : size_(bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t body = (bytes + page - 1) / page * page;
    mapped_ = body + page;
    void *base = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<uint8_t *>(base);
    if (mprotect(base_ + body, page, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
    data_ = base_ + body - bytes;
  }
  ~PageEndBuffer() { munmap(base_, mapped_); }
  PageEndBuffer(const PageEndBuffer &) = delete;
  PageEndBuffer &operator=(const PageEndBuffer &) = delete;

  uint8_t *data() { return data_; }
  const uint8_t *data() const { return data_; }
  template <typename T>
  T *as() {
    return reinterpret_cast<T *>(data_);
  }
  size_t size() const { return size_; }
  void fill(uint8_t value) { std::memset(data_, value, size_); }

 private:
  size_t size_;
  size_t mapped_ = 0;
  uint8_t *base_ = nullptr;
  uint8_t *data_ = nullptr;
};
