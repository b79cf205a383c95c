// A memory cgroup of a test's own: a child group of the test process's own memory cgroup
// (cgroup v1 memory controller, or cgroup v2 with its memory controller), limited to a size,
// that a child process of the test enters before its work, or the test process itself for a
// while. Where the system gives none (no such hierarchy, not writable, the v2 controller not
// delegated) the reason is kept.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "test_files.h"

class TestMemoryCgroup {
 public:
  explicit TestMemoryCgroup(uint64_t limitBytes) {
    std::ifstream in("/proc/self/cgroup");
    std::string v1, v2;
    for (std::string line; std::getline(in, line);) {
      const size_t first = line.find(':'), second = line.find(':', first + 1);
      if (second == std::string::npos) continue;
      const std::string controllers = line.substr(first + 1, second - first - 1), path = line.substr(second + 1);
      if (("," + controllers + ",").find(",memory,") != std::string::npos) v1 = path;
      if (line.rfind("0::", 0) == 0) v2 = path;
    }
    struct stat st;
    std::string parent;
    if (!v1.empty() && stat("/sys/fs/cgroup/memory/memory.limit_in_bytes", &st) == 0) {
      parent = "/sys/fs/cgroup/memory" + (v1 == "/" ? "" : v1);
      limitFile_ = "memory.limit_in_bytes";
    } else if (!v2.empty() && stat("/sys/fs/cgroup/cgroup.controllers", &st) == 0) {
      parent = "/sys/fs/cgroup" + (v2 == "/" ? "" : v2);
      limitFile_ = "memory.max";
      if (ReadFileBytes(parent + "/cgroup.subtree_control").find("memory") == std::string::npos &&
          !Write(parent + "/cgroup.subtree_control", "+memory")) {
        why_ = "the cgroup v2 memory controller is not delegated to " + parent;
        return;
      }
    } else {
      why_ = "no memory cgroup hierarchy at /sys/fs/cgroup";
      return;
    }
    const std::string dir = parent + "/vmtest." + std::to_string(getpid()) + "." + std::to_string(++Serial());
    if (mkdir(dir.c_str(), 0755) != 0) {
      why_ = "cannot make a memory cgroup in " + parent + " (not writable)";
      return;
    }
    dir_ = dir;
    parent_ = parent;
    if (!Write(dir_ + "/" + limitFile_, std::to_string(limitBytes))) why_ = "cannot limit the memory cgroup " + dir_;
    procs_ = dir_ + "/cgroup.procs";
  }
  ~TestMemoryCgroup() {
    if (joined_) Write(parent_ + "/cgroup.procs", std::to_string(getpid()));
    if (!dir_.empty()) rmdir(dir_.c_str());
  }
  TestMemoryCgroup(const TestMemoryCgroup &) = delete;
  TestMemoryCgroup &operator=(const TestMemoryCgroup &) = delete;

  // Empty when the group stands; else why there is none.
  const std::string &Why() const { return why_; }
  const std::string &Dir() const { return dir_; }

  // Moves the calling process into the group; for a forked child, so only calls that are
  // safe after fork.
  bool Enter() const {
    const int fd = open(procs_.c_str(), O_WRONLY);
    if (fd < 0) return false;
    const bool entered = write(fd, "0", 1) == 1;
    close(fd);
    return entered;
  }
  // Moves this process into the group until the group goes, then back to the group it came
  // from.
  bool Join() { return joined_ = Enter(); }

 private:
  static int &Serial() {
    static int serial = 0;
    return serial;
  }
  static bool Write(const std::string &path, const std::string &text) {
    std::ofstream out(path);
    out << text;
    out.flush();
    return bool(out);
  }

  std::string dir_, parent_, limitFile_, procs_, why_;
  bool joined_ = false;
};
