// Shared set-up of the fuzz targets: an offscreen Qt application made once, a private
// folder for the files a target writes (also the recording buffer's temporary folder), and
// a check that ends the run as a crash, so that libFuzzer keeps the input.
#pragma once

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_files.h"

// The address sanitizer's options of a target, "name=value" pairs joined by ':' (those of
// the environment's ASAN_OPTIONS win).
#define FUZZ_ASAN_OPTIONS(options)                                                          \
  extern "C" __attribute__((visibility("default"))) const char *__asan_default_options() { \
    return options;                                                                         \
  }
// The options of a target that starts the application. Qt and the font library keep
// allocations until the process ends, which leak checking would report after many inputs:
// no leak checks. Each allocation records two frames, the allocator and the function that
// called it: a longer stack is found by walking frame pointers, which Qt's and the system's
// libraries do not keep, so the walk through them reads stack contents as return addresses
// and nearly every allocation there stores a new stack, kept to the end of the run (some
// 180 KB an input in fuzz_main_config). A replay with ASAN_OPTIONS=malloc_context_size=30:
// fast_unwind_on_malloc=0 gives whole stacks.
#define FUZZ_APPLICATION_ASAN_OPTIONS() FUZZ_ASAN_OPTIONS("detect_leaks=0:malloc_context_size=2")
// The fast targets allocate and free a lot for each input and run thousands of inputs a
// second: a quarantine of 16 MiB (far more than an input frees, so whatever an input frees
// stays poisoned until the input ends) keeps their memory warm, and each allocation records
// the one frame that made it (a replay of the input outside the fuzzer, or ASAN_OPTIONS,
// gives the whole stacks).
#define FUZZ_FAST_ASAN_OPTIONS "quarantine_size_mb=16:malloc_context_size=1"

inline void StartFuzzApplication() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "fuzz";
  static char *argv[] = {name, nullptr};
  // Never destroyed: Qt does not take kindly to an application freed after main.
  static QApplication *app = new QApplication(argc, argv);
  (void)app;
}

// The private folder, removed at exit; TMPDIR names it from the first call on.
inline const TempDir &FuzzDir() {
  static const TempDir dir;
  static const bool tmpdirSet = setenv("TMPDIR", dir.path().c_str(), 1) == 0;
  (void)tmpdirSet;
  return dir;
}

inline std::string InputBytes(const uint8_t *data, size_t size) {
  return std::string(reinterpret_cast<const char *>(data), size);
}

// `bytes` cut or padded with zeros to `size`.
inline std::string Fitted(std::string bytes, size_t size) {
  bytes.resize(size, '\0');
  return bytes;
}

inline void FuzzCheck(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}
