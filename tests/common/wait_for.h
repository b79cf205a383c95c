// Waiting in tests for what an action brings: events run until a condition holds (of this
// process's windows, or of a child process, which may end first). Each wait has a bound, a
// safety net for a slow build on a busy machine and never a measure of speed; a step (an
// action, then a wait for what it must bring) fails naming what did not come.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

// Generous: a sanitizer build with every core busy may take tens of seconds for one step.
inline constexpr int kWaitBoundMs = 60000;

// CTest ends a test case VIDMORA_TEST_TIMEOUT_S seconds after its program started
// (tests/CMakeLists.txt). All of a test's own waits end kTestWaitsMs after it began, cut to
// what is left then, so that a stuck test fails naming what it waited for, with the rest
// left for what the wait reports and for the teardown.
#ifndef VIDMORA_TEST_TIMEOUT_S
#define VIDMORA_TEST_TIMEOUT_S 120
#endif
inline constexpr int kTestWaitsMs = (VIDMORA_TEST_TIMEOUT_S - 30) * 1000;

// When the current test began: for the program's first test the program's start, as CTest
// counts (TestDeadline::Start in main); each later test's own start (TestDeadline's listener).
class TestDeadline : public ::testing::EmptyTestEventListener {
 public:
  // From main, first thing: starts the clock and restarts it at each test after the first.
  static void Start() {
    Clock().start();
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestDeadline);
  }
  // What is left of `bound_ms` before the test's waits end (all of it while a wait reports,
  // or in a program whose main did not start the clock).
  static int Cut(int bound_ms) {
    if (Reporting() || !Clock().isValid()) return bound_ms;
    return static_cast<int>(std::clamp<qint64>(kTestWaitsMs - (Clock().elapsed() - StartMs()), 0, bound_ms));
  }
  // As if the current test had begun `ms` ago (the harness's own test of the deadline).
  static void StartedAgo(qint64 ms) { StartMs() = Clock().elapsed() - ms; }

  // While it lives, waits are not cut: what a timed-out wait reports runs its own bounded
  // tools past the deadline.
  class Report {
   public:
    Report() : was_(Reporting()) { Reporting() = true; }
    ~Report() { Reporting() = was_; }
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

   private:
    bool was_;
  };

 private:
  void OnTestStart(const ::testing::TestInfo &) override {
    if (started_++) StartedAgo(0);
  }
  static QElapsedTimer &Clock() {
    static QElapsedTimer clock;
    return clock;
  }
  static qint64 &StartMs() {
    static qint64 start = 0;
    return start;
  }
  static bool &Reporting() {
    static bool reporting = false;
    return reporting;
  }
  int started_ = 0;
};

// Runs the events that come within about 10 ms, sleeping until one comes; with no
// application (yet) just lets 10 ms pass. A wait built on it takes no processor time from
// what it waits for.
inline void RunEventsBriefly() {
  if (!QCoreApplication::instance()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return;
  }
  QTimer wake;  // ends the sleep below when no other event comes
  wake.setSingleShot(true);
  wake.start(10);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs events until `done` holds or `timeout_ms` has passed; whether it holds. `done` is
// asked once after each run of events.
template <class Pred>
bool WaitFor(Pred done, int timeout_ms = kWaitBoundMs) {
  timeout_ms = TestDeadline::Cut(timeout_ms);
  QElapsedTimer t;
  t.start();
  for (;;) {
    if (done()) return true;
    if (t.elapsed() >= timeout_ms) return false;
    RunEventsBriefly();
  }
}

// What a wait that timed out saw besides: set by a test program that can say more (the real
// display's programs say where the child `pid` (0: none) and the X server and window manager
// are, and what the last window listing printed). Unset: nothing.
inline std::function<std::string(pid_t pid)> &WaitTimeoutReport() {
  static std::function<std::string(pid_t)> report;
  return report;
}

// How long a wait waited: its bound `bound_ms`, or `waited_ms` where the test's deadline cut it.
inline std::string WaitedAtMost(int bound_ms, int waited_ms) {
  std::string text = std::to_string(waited_ms / 1000) + " s";
  if (waited_ms < bound_ms) text += " (all of the test's waits end " + std::to_string(kTestWaitsMs / 1000) + " s after its start)";
  return text;
}

// How long a wait begun now, bounded by `bound_ms`, waits at most (WaitedAtMost).
inline std::string WaitBoundNow(int bound_ms = kWaitBoundMs) {
  return WaitedAtMost(bound_ms, TestDeadline::Cut(bound_ms));
}

// The failure of a wait for `what` that waited `waited_ms` of its bound `bound_ms`, of the
// child `pid` (0: none).
inline ::testing::AssertionResult NotCame(const std::string &what, int bound_ms, int waited_ms, pid_t pid = 0) {
  ::testing::AssertionResult failure = ::testing::AssertionFailure()
                                       << "did not come within " << WaitedAtMost(bound_ms, waited_ms) << ": " << what;
  if (WaitTimeoutReport()) failure << "\n" << WaitTimeoutReport()(pid);
  return failure;
}

// How the child `pid` ended ("exit code 0", "signal 9"), or nothing while it runs. It is
// left to be waited for.
inline std::optional<std::string> Ended(pid_t pid) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return "not a child";
  if (info.si_pid == 0) return std::nullopt;
  return (info.si_code == CLD_EXITED ? "exit code " : "signal ") + std::to_string(info.si_status);
}

// For a wait that has nothing to say of what it saw.
inline std::string NothingSeen() { return {}; }

// Until `done` holds, for what the child `pid` must bring (0: for this process): fails at
// once, saying how, when the child ends first. The failure names `what` and what `seen`
// (asked once then) says was seen last.
template <class Pred, class Seen>
::testing::AssertionResult AwaitSeen(pid_t pid, const std::string &what, Pred done, Seen seen,
                                     int bound_ms = kWaitBoundMs) {
  bool held = false;
  std::optional<std::string> ended;
  const int waited_ms = TestDeadline::Cut(bound_ms);
  WaitFor([&] { return (held = done()) || (pid && (ended = Ended(pid))); }, waited_ms);
  if (held) return ::testing::AssertionSuccess();
  const TestDeadline::Report reporting;
  const std::string saw = seen();
  const std::string full = saw.empty() ? what : what + " (" + saw + ")";
  if (ended) return ::testing::AssertionFailure() << "the program ended (" << *ended << ") before: " << full;
  return NotCame(full, bound_ms, waited_ms, pid);
}

// WaitFor as an assertion: the failure names `what` (what the test waited for).
template <class Pred>
::testing::AssertionResult Await(const std::string &what, Pred done, int bound_ms = kWaitBoundMs) {
  return AwaitSeen(0, what, done, NothingSeen, bound_ms);
}

// One step of a test: `act` (a success, or true, once it is done), then `awaited` (a success
// once what the action must bring has come, as from Await). The failure names the action.
template <class Act, class Awaited>
::testing::AssertionResult Step(const std::string &action, Act act, Awaited awaited) {
  const ::testing::AssertionResult done(act());
  if (!done) return ::testing::AssertionFailure() << action << " failed: " << done.message();
  const ::testing::AssertionResult came(awaited());
  if (!came) return ::testing::AssertionFailure() << "after " << action << ": " << came.message();
  return came;
}

// Await for what a child process must bring: fails at once, saying how, when it ends first.
template <class Pred>
::testing::AssertionResult AwaitChild(pid_t pid, const std::string &what, Pred done, int bound_ms = kWaitBoundMs) {
  return AwaitSeen(pid, what, done, NothingSeen, bound_ms);
}

// Waits (events running) until the child `pid` has ended, at most `timeout_ms`; its wait
// status, or nothing while it still runs.
inline std::optional<int> WaitForExit(pid_t pid, int timeout_ms = kWaitBoundMs) {
  int status = 0;
  pid_t ended = 0;
  WaitFor([&] { return (ended = waitpid(pid, &status, WNOHANG)) != 0; }, timeout_ms);
  return ended == pid ? std::optional(status) : std::nullopt;
}
