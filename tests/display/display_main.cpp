// Entry of the real-display test programs: an X display with a window manager of the
// program's own is started before the application connects to it and ended after the
// application is gone. Listing the tests (as CTest's discovery does) starts nothing. As in
// the other test programs, the program gets a temporary folder of its own (TMPDIR).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "test_files.h"
#include "x_display.h"

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1200;

class DisplayEnvironment : public ::testing::Environment {
 public:
  DisplayEnvironment(int &argc, char **argv) : argc_(argc), argv_(argv) {}

  void SetUp() override {
    display_ = std::make_unique<XDisplay>(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(display_->Ready()) << display_->Error();
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_XCB_GL_INTEGRATION", "none", 1);  // widgets only: no OpenGL on the virtual screen
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }

  void TearDown() override {
    app_.reset();
    display_.reset();
  }

 private:
  int &argc_;
  char **argv_;
  std::unique_ptr<XDisplay> display_;
  std::unique_ptr<QApplication> app_;
};

}  // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const TempDir own;
  if (!own.path().empty()) {
    setenv("TMPDIR", own.path().c_str(), 1);
    const std::string runtime = own.file("runtime");
    if (mkdir(runtime.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  unsetenv("WAYLAND_DISPLAY");
  ::testing::AddGlobalTestEnvironment(new DisplayEnvironment(argc, argv));
  return RUN_ALL_TESTS();
}
