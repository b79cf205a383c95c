// Memory commits that a termination signal stops: while CommitStopsOnSignal lives, a SIGINT or
// SIGTERM that the process catches reaches the process's own handler (with its details) and
// stops the commit before the next slice; an ignored one stops nothing; the gate it replaced
// is still asked, and the process's actions are its own again afterwards.
#include "vm_commit_signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

#include "vm_memory.h"

namespace {

constexpr size_t kSlice = size_t{64} << 20, kSize = 3 * kSlice + 12345;  // four slices

// What the process's own handlers saw.
std::atomic<int> handled{0}, handledSignal{0};
void PlainHandler(int sig) { ++handled, handledSignal = sig; }
void InfoHandler(int, siginfo_t *info, void *) { ++handled, handledSignal = info->si_signo; }

enum class Action { Plain, WithInfo, Ignored };

struct sigaction ActionOf(Action a) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (a == Action::WithInfo) {
    action.sa_flags = SA_SIGINFO;
    action.sa_sigaction = InfoHandler;
  } else {
    action.sa_handler = a == Action::Plain ? PlainHandler : SIG_IGN;
  }
  return action;
}

TEST(CommitStopsOnSignal, ACaughtSignalReachesItsHandlerAndStopsTheCommitAtTheNextSlice) {
  const struct {
    int sig;
    Action action;
    int raiseAt;  // the outer gate's ask (1 = before the first slice) that raises the signal
    bool stops;
    int outerAsks;  // with each slice that is made resident
  } rows[] = {
      {SIGTERM, Action::Plain, 1, true, 1},
      {SIGINT, Action::WithInfo, 3, true, 3},
      {SIGTERM, Action::Ignored, 1, false, 4},
  };
  for (const auto &r : rows) {
    const struct sigaction own = ActionOf(r.action);
    struct sigaction saved {};
    ASSERT_EQ(sigaction(r.sig, &own, &saved), 0);
    handled = 0, handledSignal = 0;
    int asks = 0;
    plat::SetCommitGate([&] {
      if (++asks == r.raiseAt) raise(r.sig);
      return true;
    });
    void *block = nullptr;
    bool stopped = false;
    {
      plat::CommitStopsOnSignal onSignal;
      block = plat::VirtualAlloc(kSize);
      stopped = onSignal.Stopped();
    }
    plat::SetCommitGate(nullptr);
    struct sigaction after {};
    sigaction(r.sig, &saved, &after);
    EXPECT_EQ(block == nullptr, r.stops) << r.sig;
    EXPECT_EQ(stopped, r.stops) << r.sig;
    EXPECT_EQ(asks, r.outerAsks) << r.sig;
    EXPECT_EQ(handled, r.action == Action::Ignored ? 0 : 1) << r.sig;
    if (r.action != Action::Ignored) {
      EXPECT_EQ(handledSignal, r.sig);
    }
    EXPECT_EQ(after.sa_handler, own.sa_handler) << r.sig << ": the process's own action afterwards";
    EXPECT_EQ(after.sa_flags & SA_SIGINFO, own.sa_flags & SA_SIGINFO) << r.sig;
    plat::VirtualFree(block, kSize);
  }
}

}  // namespace
