// Memory commits that a termination signal stops: for a commit during which no events may
// run, so that the program's own answer to SIGINT or SIGTERM cannot run either.
#pragma once

#include <functional>

namespace plat {

// While the object lives, a SIGINT or SIGTERM that the process catches still reaches its
// handler at once, and the memory commit under way (VirtualAlloc) stops before its next slice
// (64 MiB; the time of one is the kernel's, a 16th of bench_capture_storage's "AllocMemory
// 1 GiB"): what the handler asks for, the program's end, then comes within a moment instead
// of after the whole commit. A signal the process ignores stops nothing; one it leaves to its
// default action ends the process anyway, by that signal. The gate it replaces is still
// asked, and a signal that came while it ran stops the slice it was asked for. One object at
// a time.
class CommitStopsOnSignal {
 public:
  CommitStopsOnSignal();
  ~CommitStopsOnSignal();
  CommitStopsOnSignal(const CommitStopsOnSignal &) = delete;
  CommitStopsOnSignal &operator=(const CommitStopsOnSignal &) = delete;
  // Whether it stopped a commit.
  bool Stopped() const { return stopped_; }

 private:
  bool stopped_ = false;
  std::function<bool()> outer_;  // the gate it replaced
};

}  // namespace plat
