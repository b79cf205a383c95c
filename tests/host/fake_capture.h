// Test access to a fake capture library (tests/fixtures/fakevm.h): a handle of the test's
// own, so its state outlives any window that loads it, and helpers over its call log.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../fixtures/fakevm.h"
#include "test_paths.h"
#include "vm_dynlib.h"

class FakeCapture {
 public:
  explicit FakeCapture(const std::string &file) : path_(BinPath(file)), lib_(plat::LoadLibrary(path_)) {
    auto state = reinterpret_cast<PFakeVm_State>(plat::GetProcAddress(lib_, "FakeVm_State"));
    state_ = state ? state() : nullptr;
    if (state_) std::memset(state_, 0, sizeof *state_);
  }
  ~FakeCapture() { plat::FreeLibrary(lib_); }
  FakeCapture(const FakeCapture &) = delete;
  FakeCapture &operator=(const FakeCapture &) = delete;

  const std::string &path() const { return path_; }
  void *handle() const { return lib_; }
  TFakeVmState &state() { return *state_; }
  bool loaded() const { return state_ != nullptr; }

  // The logged calls of one export, in order.
  std::vector<TFakeVmCall> calls(const std::string &name) const {
    std::vector<TFakeVmCall> out;
    for (int32_t i = 0; i < state_->CallCount && i < FAKEVM_MAX_CALLS; ++i)
      if (name == state_->Calls[i].Name) out.push_back(state_->Calls[i]);
    return out;
  }
  // The names of all logged calls, in order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < state_->CallCount && i < FAKEVM_MAX_CALLS; ++i) out.push_back(state_->Calls[i].Name);
    return out;
  }
  void clearLog() { state_->CallCount = 0; }

 private:
  std::string path_;
  void *lib_;
  TFakeVmState *state_ = nullptr;
};
