// Work done as an ordinary user, for tests of what such a user meets (a folder they may not
// write): in a forked child that runs as the user nobody when the test runs as root, and as
// the test's own user otherwise. A folder the work needs must be reachable by that user:
// SharedFolder makes one.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "test_files.h"

namespace unprivileged {

constexpr uid_t kNobody = 65534;
// Exit codes of a child that could not start the work.
constexpr int kCannotDrop = 125, kCannotReach = 124;

// Starts `work` in a child, as nobody when this process is root, and makes `reach` (a
// folder) the child's working folder first; the child ends with the work's result. The
// child's id, or 0 when it could not be made.
inline pid_t Start(const std::string &reach, const std::function<int()> &work) {
  const pid_t pid = fork();
  if (pid != 0) return pid < 0 ? 0 : pid;
  if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                         setresuid(kNobody, kNobody, kNobody) != 0 || geteuid() == 0))
    _exit(kCannotDrop);
  if (chdir(reach.c_str()) != 0) _exit(kCannotReach);
  _exit(work());
}

// Why a child's status shows that the work never ran; empty when it ran.
inline std::string NotRun(int status) {
  if (!WIFEXITED(status)) return {};
  if (WEXITSTATUS(status) == kCannotDrop) return "cannot become the user nobody (setresuid refused)";
  if (WEXITSTATUS(status) == kCannotReach) return "the user nobody cannot reach the test's folder";
  return {};
}

// Runs `work` as above and waits for it: its result, or nothing with `why` set when it
// could not run.
inline std::optional<int> Run(const std::string &reach, const std::function<int()> &work, std::string &why) {
  const pid_t pid = Start(reach, work);
  int status = 0;
  if (pid == 0 || waitpid(pid, &status, 0) != pid) {
    why = "cannot start a child process";
    return std::nullopt;
  }
  why = NotRun(status);
  if (!why.empty()) return std::nullopt;
  if (!WIFEXITED(status)) {
    why = "the child ended by signal " + std::to_string(WTERMSIG(status));
    return std::nullopt;
  }
  return WEXITSTATUS(status);
}

// A folder that the ordinary user of Start may enter and read but not write: this
// process's own (root's, or mode 0555 where the test is that user itself). The test
// program's temporary folder is opened for others to pass through. Files put in it are
// this process's; Share makes one writable by all, as a shared install has its settings.
class SharedFolder {
 public:
  SharedFolder() {
    if (const char *own = std::getenv("TMPDIR")) chmod(own, 0711);
    chmod(dir_.path().c_str(), geteuid() == 0 ? 0755 : 0555);
  }
  ~SharedFolder() { chmod(dir_.path().c_str(), 0755); }  // so that it can be removed
  SharedFolder(const SharedFolder &) = delete;
  SharedFolder &operator=(const SharedFolder &) = delete;

  const std::string &path() const { return dir_.path(); }
  std::string file(const std::string &name) const { return dir_.file(name); }

  // Puts `bytes` at `name` with `mode`, the folder opened for a moment where the test is
  // the ordinary user itself.
  void Put(const std::string &name, const std::string &bytes, mode_t mode) {
    Writable([&] {
      WriteFileBytes(file(name), bytes);
      chmod(file(name).c_str(), mode);
    });
  }
  void Share(const std::string &name, const std::string &bytes) { Put(name, bytes, 0666); }
  // Runs `change` with the folder writable by this process.
  template <class F>
  void Writable(F change) {
    chmod(dir_.path().c_str(), 0755);
    change();
    chmod(dir_.path().c_str(), geteuid() == 0 ? 0755 : 0555);
  }

 private:
  TempDir dir_;
};

}  // namespace unprivileged
