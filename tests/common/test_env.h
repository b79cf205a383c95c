// The environment of a test, given back: a variable set or unset for as long as a guard
// lives, and the fixture base of the tests whose files (the recording buffer's among them)
// go to the system temporary folder, which it makes a fresh folder of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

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
