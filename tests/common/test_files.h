// Files for tests and benchmarks: a fresh temporary folder, whole-file reads and writes, what
// lies under a folder, and a limit on file size that makes writes fail as on a full disk.
#pragma once

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

// A fresh folder under the system's temporary folder, its name begun by `prefix`, removed
// with everything in it. When it cannot be made the constructor throws (a test fails
// naming the folder and why), so that no file of a test ever goes to a path made from an
// empty folder name, at the root of the file system.
class TempDir {
 public:
  explicit TempDir(const std::string &prefix = "vmtest") {
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
    if (!mkdtemp(pattern.data()))
      throw std::system_error(errno, std::generic_category(), "cannot make the temporary folder " + pattern);
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadFileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every file and link under `root`, by its path below it, with its bytes (a link: where it
// leads), to see that nothing under it changed.
inline std::map<std::string, std::string> FilesUnder(const std::string &root) {
  std::map<std::string, std::string> files;
  for (const auto &e : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = e.path().string(), below = path.substr(root.size());
    if (e.is_symlink())
      files[below] = "-> " + std::filesystem::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      files[below] = ReadFileBytes(path);
  }
  return files;
}

// Number of entries in a folder (to see that no temporary file was left behind).
inline size_t CountEntries(const std::string &dir) {
  size_t n = 0;
  for (const auto &e : std::filesystem::directory_iterator(dir)) n += e.exists() ? 1 : 0;
  return n;
}

// While it lives, no file of this process may grow beyond `bytes`: a longer write fails
// (EFBIG, with SIGXFSZ ignored) as it would on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};
