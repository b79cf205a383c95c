// The display tests' own tools: a program run to its end or to a bound, with what it wrote
// and how it ended; and what a wait that timed out says it saw, of a child that does not
// answer (a host with its window shown) and of the display's X server and window manager.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "host_process.h"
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

class WaitReport : public HostProcess, public ::testing::Test {};

// A wait for what a host with its window shown never brings times out, and its failure says
// where the host is, which X server it is connected to and its window there, and that the
// display's server answers and its window manager runs.
TEST_F(WaitReport, ATimedOutWaitSaysWhereTheChildAndTheDisplayAre) {
  Copy({"VidmoraTest"});  // without its capture library: only its refusal, "Ошибка"
  ASSERT_TRUE(Start(dir.path()));
  ASSERT_TRUE(AwaitWindow(pid, "Ошибка"));

  const ::testing::AssertionResult waited = AwaitSeen(
      pid, "nothing", [] { return false; }, [] { return std::string("what was seen"); }, 200);
  ASSERT_FALSE(waited);
  const std::string report = waited.message(), child = "the program (process " + std::to_string(pid) + "): ";
  const XDisplay *display = XDisplay::Current();
  ASSERT_NE(display, nullptr);
  const std::string server = std::to_string(display->ServerPid());
  for (const std::string &said : std::vector<std::string>{
           "did not come within 0 s: nothing (what was seen)\n",
           child + "runs\n  thread " + std::to_string(pid) + " (VidmoraTest): state ",
           GdbAtHand() ? "stacks (gdb: exit code 0):\nThread " : "(no stacks: gdb is not at hand)",
           "  its connection to @/tmp/.X11-unix/X" + display->Name().substr(1) + " of users:((\"Xvfb\",pid=" + server,
           "  its windows on the X server (`xdotool search --pid`: exit code 0):\n",
           "Map State: IsViewable",
           "the X server " + display->Name() + " answers `xprop -root`: exit code 0 after ",
           "the X server Xvfb (process " + server + "): runs\n",
           "the window manager openbox (process " + std::to_string(display->ManagerPid()) + "): runs\n",
           "window listings (`wmctrl -lp`, each bounded by 5000 ms) since the wait began: ",
       })
    EXPECT_NE(report.find(said), std::string::npos) << "says: " << said << "\nin:\n" << report;

  kill(pid, SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return ::Ended(pid).has_value(); }));
  EXPECT_EQ(DescribeProcess(pid, "the program", false), child + "ended (signal 9)\n");
}

}  // namespace
