// Commits that SIGINT and SIGTERM stop: while the object lives, a handler of its own stands in
// front of the process's handler of each signal, notes that the signal came and calls on.
#include "vm_commit_signals.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <utility>

#include "vm_memory.h"

namespace plat {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};
constexpr size_t kCount = sizeof kSignals / sizeof kSignals[0];

// The actions the process had, called on from OnSignal; set only while no signal can reach
// OnSignal for them.
struct sigaction previous[kCount];
// Noted in whatever thread the signal reaches; lock-free, so a handler may set it.
std::atomic<bool> came{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnSignal(int sig, siginfo_t *info, void *context) {
  came.store(true);
  for (size_t i = 0; i < kCount; ++i) {
    if (kSignals[i] != sig) continue;
    const struct sigaction &p = previous[i];
    if (p.sa_flags & SA_SIGINFO)
      p.sa_sigaction(sig, info, context);
    else
      p.sa_handler(sig);
  }
}

// Whether `action` runs a handler of the program (not the default action, not ignored).
bool Handles(const struct sigaction &action) {
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

}  // namespace

CommitStopsOnSignal::CommitStopsOnSignal() {
  came.store(false);
  for (size_t i = 0; i < kCount; ++i) {
    struct sigaction current {};
    if (sigaction(kSignals[i], nullptr, &current) != 0 || !Handles(current)) continue;
    previous[i] = current;
    struct sigaction ours = current;  // the same mask and flags, the handler's own
    ours.sa_flags |= SA_SIGINFO;
    ours.sa_sigaction = OnSignal;
    sigaction(kSignals[i], &ours, nullptr);
  }
  // Looked at before and after the gate replaced is asked: a signal that comes while it runs
  // (the events a start-up commit lets run) stops the commit before the slice it was asked for.
  outer_ = SetCommitGate([this] {
    if (came.load()) stopped_ = true;
    const bool outerGoesOn = stopped_ || !outer_ || outer_();
    if (came.load()) stopped_ = true;
    return outerGoesOn && !stopped_;
  });
}

CommitStopsOnSignal::~CommitStopsOnSignal() {
  SetCommitGate(std::move(outer_));
  for (size_t i = 0; i < kCount; ++i) {
    // Only where OnSignal still stands: a handler reset by its first signal stays reset.
    struct sigaction current {};
    if (sigaction(kSignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) &&
        current.sa_sigaction == OnSignal)
      sigaction(kSignals[i], &previous[i], nullptr);
  }
}

}  // namespace plat
