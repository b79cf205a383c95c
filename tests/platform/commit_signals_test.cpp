// Memory commits that a termination signal stops: while CommitStopsOnSignal lives, a SIGINT or
// SIGTERM that the process catches reaches the process's own handler (with its details) and
// stops the commit before the next slice, also one that came while the gate it replaced was
// asked; an ignored one stops nothing; one left to its default action ends the process by
// that signal (in a child); the gate it replaced is still asked, and the process's actions are
// its own again afterwards.
#include "vm_commit_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>

#include "process_memory.h"
#include "vm_memory.h"

namespace {

constexpr size_t kSlice = size_t{64} << 20, kSize = 3 * kSlice + 12345;  // four slices

// What the process's own handlers saw.
std::atomic<int> handled{0}, handledSignal{0};
void PlainHandler(int sig) { ++handled, handledSignal = sig; }
void InfoHandler(int, siginfo_t *info, void *) { ++handled, handledSignal = info->si_signo; }

enum class Action { Plain, WithInfo, Ignored, Default };

struct sigaction ActionOf(Action a) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (a == Action::WithInfo) {
    action.sa_flags = SA_SIGINFO;
    action.sa_sigaction = InfoHandler;
  } else {
    action.sa_handler = a == Action::Plain ? PlainHandler : a == Action::Ignored ? SIG_IGN : SIG_DFL;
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
    int slices;     // made resident: those before the ask that raised it
  } rows[] = {
      {SIGTERM, Action::Plain, 1, true, 1, 0},
      {SIGINT, Action::WithInfo, 3, true, 3, 2},
      {SIGTERM, Action::Ignored, 1, false, 4, 4},
      {SIGTERM, Action::Default, 2, true, 2, 1},  // the process ends by the signal
  };
  for (const auto &r : rows) {
    const struct sigaction own = ActionOf(r.action);
    int asks = 0;
    const auto commit = [&](bool &stopped) {
      plat::SetCommitGate([&] {
        if (++asks == r.raiseAt) raise(r.sig);
        return true;
      });
      plat::CommitStopsOnSignal onSignal;
      void *block = plat::VirtualAlloc(kSize);
      stopped = onSignal.Stopped();
      return block;
    };
    if (r.action == Action::Default) {
      // In a child of its own: no handler stands in front of the default action, which
      // ends the child by the signal itself, never by a fault.
      GTEST_FLAG_SET(death_test_style, "threadsafe");
      EXPECT_EXIT(
          {
            sigaction(r.sig, &own, nullptr);
            bool stopped = false;
            commit(stopped);
            std::_Exit(0);
          },
          ::testing::KilledBySignal(r.sig), "")
          << r.sig;
      continue;
    }
    struct sigaction saved {};
    ASSERT_EQ(sigaction(r.sig, &own, &saved), 0);
    handled = 0, handledSignal = 0;
    bool stopped = false;
    const bool peakReset = ResetPeakResident();
    const size_t residentBefore = ResidentBytes();
    void *block = commit(stopped);
    const size_t grown = PeakResidentBytes() - std::min(PeakResidentBytes(), residentBefore);
    plat::SetCommitGate(nullptr);
    if (peakReset) {
      EXPECT_GE(grown + kSlice / 4, std::min(kSize, r.slices * kSlice)) << r.sig << ": the slices made resident";
      EXPECT_LT(grown, r.slices * kSlice + kSlice / 2) << r.sig << ": no slice after the signal";
    }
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
