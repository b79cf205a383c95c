// A test display is ready only once its window manager manages every window shown from then
// on: a display of the test's own, its manager held the moment the display is ready, a window
// shown meanwhile, and the manager let go on.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "host_process.h"
#include "x_display.h"
#include "x_windows.h"

namespace {

class XDisplayReady : public HostProcess, public ::testing::Test {};

TEST_F(XDisplayReady, AWindowShownWhileTheManagerIsHeldIsManagedOnceItGoesOn) {
  XDisplay display(800, 600);
  ASSERT_TRUE(display.Ready()) << display.Error();
  ASSERT_EQ(kill(display.ManagerPid(), SIGSTOP), 0);
  // Without its capture library the host shows only its refusal, "Ошибка".
  Copy({"VidmoraTest"});
  ASSERT_TRUE(Start(dir.path()));
  const std::string pidText = std::to_string(pid);
  const bool created = WaitFor([&] {
    return RunXTool({"xdotool", "search", "--all", "--pid", pidText, "--name", "^Ошибка"}, 5000).has_value();
  });
  // The window is mapped right after it is made; a moment for that request to reach the server.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(kill(display.ManagerPid(), SIGCONT), 0);
  ASSERT_TRUE(created) << "the host's window was not made";
  EXPECT_TRUE(AwaitWindow(pid, "Ошибка"));
}

}  // namespace
