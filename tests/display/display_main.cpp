// Entry of the real-display test programs: an X display with a window manager of the
// program's own is started before the application connects to it and ended after the
// application is gone; a wait that times out says what it saw there. Listing the tests (as
// CTest's discovery does) starts nothing. As in the other test programs, the program gets a
// temporary folder of its own (TMPDIR, and the user's folders in it, which openbox writes
// to too) and the tests' waits end before CTest's limit.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "test_env.h"
#include "x_display.h"
#include "x_windows.h"

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1200;
constexpr int kDisplayAttempts = 3;

}  // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  TestDeadline::Start();
  const TempDir own;
  KeepTheProgramsFilesIn(own);
  unsetenv("WAYLAND_DISPLAY");
  std::unique_ptr<XDisplay> display;
  std::unique_ptr<QApplication> app;
  if (!GTEST_FLAG_GET(list_tests)) {
    // A server or manager that fails to start is tried again a few times; then the program
    // fails (a test environment that failed would only mark every test skipped, which passes
    // unnoticed).
    for (int attempt = 1;; ++attempt) {
      display.reset();  // the last attempt's server ends before the next starts
      display = std::make_unique<XDisplay>(kScreenWidth, kScreenHeight);
      if (display->Ready()) break;
      std::fprintf(stderr, "X display, attempt %d of %d: %s\n", attempt, kDisplayAttempts, display->Error().c_str());
      if (attempt == kDisplayAttempts) return 1;
    }
    WaitTimeoutReport() = WaitReport;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_XCB_GL_INTEGRATION", "none", 1);  // widgets only: no OpenGL on the virtual screen
    app = std::make_unique<QApplication>(argc, argv);
  }
  const int result = RUN_ALL_TESTS();
  app.reset();  // before its display ends
  return result;
}
