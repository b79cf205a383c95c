// Test program entry: a QApplication exists before any library is loaded, as in a host.
// Each test program gets a temporary folder of its own (TMPDIR), so that programs run side
// by side never meet on the recording buffer's default file, which is opened exclusively,
// and the user's folders for settings and caches in it; without them the program fails. The tests' waits end before CTest's limit (TestDeadline).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "test_env.h"
#include "wait_for.h"

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  TestDeadline::Start();
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const TempDir own;
  KeepTheProgramsFilesIn(own);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
