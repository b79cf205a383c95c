// The package install of the set-up commands while another package manager holds the
// package lists' lock: it says that it waits, goes on once the lock is free and then fails,
// as without a lock, with the package manager's own message for a package that does not
// exist; a lock held past the wait ends it with the package manager's message about the
// lock. apt runs on a configuration of its own (no sources, lists in a test folder), so the
// machine's package state is neither read nor changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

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

TEST(InstallPackages, WaitsForThePackageListsLockThenFailsWithThePackageManagersMessage) {
  if (geteuid() != 0) GTEST_SKIP() << "installs need root here (the script would ask sudo for a password)";
  if (access("/usr/bin/apt-get", X_OK) != 0) GTEST_SKIP() << "no apt-get";
  struct Case {
    const char *what;
    int holdSeconds;  // -1: no lock; 0: until the script has ended
    int waitBoundSeconds;
    bool waits, getsPastTheLock;
  };
  const Case cases[] = {
      {"no lock", -1, 300, false, true},
      {"a lock let go after 4 s", 4, 300, true, true},
      {"a lock held past the wait", 0, 4, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string lists = dir.file("lists");
    ASSERT_EQ(mkdir(lists.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("parts").c_str(), 0755), 0);
    WriteFileBytes(dir.file("sources.list"), "");
    WriteFileBytes(dir.file("apt.conf"), "Dir::Etc::sourcelist \"" + dir.file("sources.list") +
                                             "\";\nDir::Etc::sourceparts \"" + dir.file("parts") +
                                             "\";\nDir::State::Lists \"" + lists +
                                             "\";\nDir::Cache::pkgcache \"\";\nDir::Cache::srcpkgcache \"\";\n");
    int lock = -1;
    if (c.holdSeconds >= 0) {
      lock = open((lists + "/lock").c_str(), O_RDWR | O_CREAT, 0640);
      struct flock held {};
      held.l_type = F_WRLCK;
      held.l_whence = SEEK_SET;
      ASSERT_EQ(fcntl(lock, F_SETLK, &held), 0);
    }
    std::thread letGo;
    if (c.holdSeconds > 0)
      letGo = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::seconds(c.holdSeconds));
        close(std::exchange(lock, -1));
      });
    const ScriptRun run = RunScript("APT_CONFIG=" + dir.file("apt.conf") +
                              " APT_LOCK_WAIT_S=" + std::to_string(c.waitBoundSeconds));
    if (letGo.joinable()) letGo.join();
    if (lock >= 0) close(lock);

    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("Waiting up to") != std::string::npos, c.waits) << run.output;
    EXPECT_EQ(run.output.find(std::string("Unable to locate package ") + kMissing) != std::string::npos,
              c.getsPastTheLock)
        << run.output;
    if (!c.getsPastTheLock) {
      EXPECT_NE(run.output.find("Could not get lock " + lists + "/lock"), std::string::npos) << run.output;
    }
  }
}

}  // namespace
