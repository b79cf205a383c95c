// The package install of the set-up commands while another package manager holds a lock:
// it says that it waits, goes on once the lock is free and then fails, as without a lock,
// with the package manager's own message for a package that does not exist; a lock held
// past the wait ends it with the package manager's message about the lock. The lock is
// recognised whatever language apt speaks, and both steps (the package lists, then the
// install) share one wait. apt and dpkg run on a state of their own in a test folder (no
// sources, lists, caches, dpkg's status and locks), so the machine's package state is
// neither read nor changed and its package manager is neither waited for nor blocked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "test_files.h"

namespace {

constexpr const char *kMissing = "vidmora-no-such-package";

struct ScriptRun {
  std::string output;
  int exitCode = -1;
};

// The script run as make runs it, with `env` before it; its output and exit code.
ScriptRun RunScript(const std::string &env) {
  const std::string command =
      env + " bash " VIDMORA_SCRIPTS_DIR "/install-packages.sh " + kMissing + " 2>&1 </dev/null";
  ScriptRun run;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The seconds of each "Waiting up to N s" the script printed, in order.
std::vector<long> AnnouncedWaits(const std::string &output) {
  static const std::string kWaiting = "Waiting up to ";
  std::vector<long> waits;
  for (size_t at = output.find(kWaiting); at != std::string::npos; at = output.find(kWaiting, at + 1))
    waits.push_back(std::strtol(output.c_str() + at + kWaiting.size(), nullptr, 10));
  return waits;
}

// apt's and dpkg's state in a folder of their own: no sources, empty lists and caches, a
// dpkg status without packages and dpkg's locks beside it; `env` points apt and dpkg there.
struct PackageState {
  TempDir dir;
  std::string lists = dir.file("lists"), dpkg = dir.file("dpkg"), env;

  PackageState() {
    for (const char *sub : {"parts", "lists", "apt", "cache", "dpkg", "dpkg/updates"})
      EXPECT_EQ(mkdir(dir.file(sub).c_str(), 0755), 0) << sub;
    WriteFileBytes(dir.file("sources.list"), "");
    WriteFileBytes(dpkg + "/status", "");
    std::string conf;
    const std::pair<const char *, std::string> settings[] = {
        {"Dir::Etc::sourcelist", dir.file("sources.list")},
        {"Dir::Etc::sourceparts", dir.file("parts")},
        {"Dir::State", dir.file("apt")},
        {"Dir::State::Lists", lists},
        {"Dir::State::status", dpkg + "/status"},
        {"Dir::Cache", dir.file("cache")},
        {"Dir::Cache::pkgcache", ""},
        {"Dir::Cache::srcpkgcache", ""}};
    for (const auto &[key, value] : settings) conf += std::string(key) + " \"" + value + "\";\n";
    WriteFileBytes(dir.file("apt.conf"), conf);
    env = "APT_CONFIG=" + dir.file("apt.conf") + " DPKG_ADMINDIR=" + dpkg;
  }
};

// A lock as a package manager holds it (a write lock on the whole file), let go after
// `seconds`, or at the end of the scope for 0; no lock for -1.
class HeldLock {
 public:
  HeldLock(const std::string &path, int seconds) {
    if (seconds < 0) return;
    fd_ = open(path.c_str(), O_RDWR | O_CREAT, 0640);
    struct flock held {};
    held.l_type = F_WRLCK;
    held.l_whence = SEEK_SET;
    EXPECT_EQ(fcntl(fd_, F_SETLK, &held), 0) << path;
    if (seconds > 0)
      letGo_ = std::thread([this, seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        close(std::exchange(fd_, -1));
      });
  }
  ~HeldLock() {
    if (letGo_.joinable()) letGo_.join();
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
  std::thread letGo_;
};

// Whether apt has its Russian messages here (libapt-pkg ships them).
bool AptSpeaksRussian() {
  std::error_code ec;
  for (const auto &entry : std::filesystem::directory_iterator("/usr/share/locale/ru/LC_MESSAGES", ec))
    if (entry.path().filename().string().rfind("libapt-pkg", 0) == 0) return true;
  return false;
}

TEST(InstallPackages, WaitsForThePackageManagersLocksThenFailsWithItsMessage) {
  if (geteuid() != 0) GTEST_SKIP() << "installs need root here (the script would ask sudo for a password)";
  if (access("/usr/bin/apt-get", X_OK) != 0) GTEST_SKIP() << "no apt-get";
  if (!AptSpeaksRussian()) GTEST_SKIP() << "apt's Russian messages are not installed";
  enum Lock { kNone, kLists, kDpkg };
  struct Case {
    const char *what;
    const char *language;  // the desktop's LANGUAGE
    int listsHold, dpkgHold;  // seconds: -1 no lock; 0 until the script has ended
    int waitBoundSeconds;
    size_t waits;  // steps that said they wait
    bool getsPastTheLock;
    Lock lastLock;  // whose lock the last message names
  };
  const Case cases[] = {
      {"no lock", "", -1, -1, 300, 0, true, kNone},
      {"the lists' lock let go after 4 s, apt in Russian", "ru", 4, -1, 300, 1, true, kNone},
      {"the lists' lock held past the wait", "", 0, -1, 4, 1, false, kLists},
      {"the lists' lock for 4 s, then dpkg's past the rest of the wait, apt in Russian", "ru", 4, 0, 8, 2,
       false, kDpkg},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PackageState state;
    ScriptRun run;
    {
      HeldLock lists(state.lists + "/lock", c.listsHold), dpkg(state.dpkg + "/lock-frontend", c.dpkgHold);
      run = RunScript(state.env + " LC_ALL= LANG=C.UTF-8 LANGUAGE=" + c.language +
                      " APT_LOCK_WAIT_S=" + std::to_string(c.waitBoundSeconds));
    }

    EXPECT_NE(run.exitCode, 0) << run.output;
    const std::vector<long> waits = AnnouncedWaits(run.output);
    ASSERT_EQ(waits.size(), c.waits) << run.output;
    if (!waits.empty()) {
      EXPECT_EQ(waits[0], c.waitBoundSeconds) << run.output;
    }
    // The install step has only what the lists' step left of the wait.
    if (waits.size() == 2) {
      EXPECT_LT(waits[1], waits[0]) << run.output;
    }
    EXPECT_EQ(run.output.find(std::string("Unable to locate package ") + kMissing) != std::string::npos,
              c.getsPastTheLock)
        << run.output;
    if (c.lastLock != kNone) {
      const std::string lock = c.lastLock == kLists ? state.lists + "/lock" : state.dpkg + "/lock-frontend";
      EXPECT_NE(run.output.rfind("E: Could not get lock " + lock), std::string::npos) << run.output;
    }
  }
}

}  // namespace
