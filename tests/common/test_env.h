// The environment of a test, given back: a variable set or unset for as long as a guard
// lives, and the fixture base of the tests whose files (the recording buffer's among them)
// go to the system temporary folder, which it makes a fresh folder of the test's own. The
// folders of a whole test program, set once by its main.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "test_files.h"

// While it lives, the variable `name` holds `value` (or is unset); then it holds what it
// held before, or is unset again.
class ScopedEnv {
 public:
  ScopedEnv(const char *name, const std::optional<std::string> &value) : name_(name) {
    if (const char *old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv &) = delete;
  ScopedEnv &operator=(const ScopedEnv &) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// For the whole test program, from its main: the system temporary folder and the user's
// folders for settings, caches, data, state and run-time files (what Qt's file dialog, the
// font cache and the window manager write) in the program's own folder `own`, so that no
// test run writes into the user's home or beside other programs in /tmp. Throws when a
// folder cannot be made.
inline void KeepTheProgramsFilesIn(const TempDir &own) {
  setenv("TMPDIR", own.path().c_str(), 1);
  const std::pair<const char *, const char *> homes[] = {{"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
                                                         {"XDG_DATA_HOME", "data"},     {"XDG_STATE_HOME", "state"},
                                                         {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto &[name, folder] : homes) {
    const std::string dir = own.file(folder);
    if (mkdir(dir.c_str(), 0700) != 0)
      throw std::system_error(errno, std::generic_category(), "cannot make the folder " + dir);
    setenv(name, dir.c_str(), 1);
  }
}

// A fresh folder that is the system temporary folder (TMPDIR) while it lives; the program's
// own TMPDIR again after it.
class ScopedTempFolder {
 public:
  const TempDir &Dir() const { return dir_; }

 private:
  TempDir dir_;
  ScopedEnv tmp_{"TMPDIR", dir_.path()};
};

// A test whose files go to a fresh folder of its own, dir_, which is also the system
// temporary folder until the test has torn down.
class InOwnTempFolder : public ::testing::Test {
 private:
  ScopedTempFolder folder_;

 protected:
  const TempDir &dir_ = folder_.Dir();
};
