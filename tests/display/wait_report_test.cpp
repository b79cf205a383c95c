// The display tests' own tools: a program run to its end or to a bound, with what it wrote
// and how it ended; and what a wait that timed out says it saw, of a child that does not
// answer and of the display's X server and window manager.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "x_display.h"
#include "x_windows.h"

namespace {

struct ToolCase {
  const char *name;
  std::vector<std::string> args;
  int bound_ms;
  const char *output, *errors, *ended;
};
void PrintTo(const ToolCase &c, std::ostream *os) { *os << c.name; }

const ToolCase kToolCases[] = {
    {"EndsWithItsCode", {"sh", "-c", "echo out; echo err >&2; exit 3"}, 20000, "out\n", "err\n", "exit code 3"},
    {"KilledAtItsBound",
     {"sh", "-c", "echo early; exec sleep 60"},
     300,
     "early\n",
     "",
     "killed: still running after 300 ms"},
    {"NotStarted", {"no-such-program-of-this-test"}, 20000, "", "", "not started"},
};

class RunToolCase : public ::testing::TestWithParam<ToolCase> {};

TEST_P(RunToolCase, SaysWhatItWroteAndHowItEnded) {
  const ToolCase &c = GetParam();
  const ToolRun run = RunTool(c.args, c.bound_ms);
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.ended, c.ended);
}

INSTANTIATE_TEST_SUITE_P(Tools, RunToolCase, ::testing::ValuesIn(kToolCases),
                         [](const ::testing::TestParamInfo<ToolCase> &info) { return std::string(info.param.name); });

bool GdbAtHand() { return RunTool({"gdb", "--version"}, 20000).Succeeded(); }

// A child that has stopped: a wait for it times out, and its failure says where the child is
// and that the display's server answers and its window manager runs.
TEST(WaitReport, ATimedOutWaitSaysWhereTheChildAndTheDisplayAre) {
  char sleep[] = "sleep", seconds[] = "60";
  char *argv[] = {sleep, seconds, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, sleep, nullptr, nullptr, argv, environ), 0);
  kill(pid, SIGSTOP);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));

  const ::testing::AssertionResult waited = AwaitSeen(
      pid, "nothing", [] { return false; }, [] { return std::string("what was seen"); }, 200);
  ASSERT_FALSE(waited);
  const std::string report = waited.message(), child = "the program (process " + std::to_string(pid) + "): ";
  const XDisplay *display = XDisplay::Current();
  ASSERT_NE(display, nullptr);
  for (const std::string &said : std::vector<std::string>{
           "did not come within 0 s: nothing (what was seen)\n",
           child + "runs\n  thread " + std::to_string(pid) + " (sleep): state T",
           GdbAtHand() ? "stacks (gdb: exit code 0):\nThread 1 " : "(no stacks: gdb is not at hand)",
           "the X server " + display->Name() + " answers `xprop -root`: exit code 0 after ",
           "the X server Xvfb (process " + std::to_string(display->ServerPid()) + "): runs\n",
           "the window manager openbox (process " + std::to_string(display->ManagerPid()) + "): runs\n",
           "window listings (`wmctrl -lp`, each bounded by 5000 ms) since the wait began: ",
       })
    EXPECT_NE(report.find(said), std::string::npos) << "says: " << said << "\nin:\n" << report;

  kill(pid, SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return Ended(pid).has_value(); }));
  EXPECT_EQ(DescribeProcess(pid, "the program", false), child + "ended (signal 9)\n");
  waitpid(pid, nullptr, 0);
}

}  // namespace
