// The sample host program on a real display with a window manager: with live video and the
// library's windows 0, 1 and 2 shown it ends when its window is closed through the window
// manager, on SIGTERM and on SIGINT, within seconds, with the capture library closed: the
// settings written and the recording file removed.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <filesystem>
#include <map>
#include <sstream>

#include "form1.h"
#include "recording_dialogs.h"
#include "test_files.h"
#include "test_paths.h"
#include "x_display.h"

extern char **environ;

namespace {

// The simulated device, and the library's windows placed beside the host's window (which
// is centred on the 1920 x 1200 screen), so that every click on the host's buttons reaches them.
const char *const kSettings =
    "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
    "[MainWindow]\nLeft=0\nTop=0\nWidth=420\nHeight=380\n"
    "[DeviceSetupWindow]\nLeft=0\nTop=420\n"
    "[Histogram]\nLeft=1420\nTop=0\n"
    "[StorageDialog]\nDiskSpaceReserved=0\n";

// The buttons pressed: "Захват", then "Показать окно" 0, 1 and 2.
const char *const kClicks[] = {"Button1", "BitBtn1", "BitBtn2", "BitBtn3"};

// Where the host's buttons are in its client area, from its own layout made in this process.
std::map<std::string, QPoint> ButtonCentres() {
  RecordingDialogs quiet;  // the refused library's message
  TForm1 layout("no-such-capture-library.so");
  std::map<std::string, QPoint> centres;
  for (const char *name : kClicks) {
    const QPushButton *b = layout.findChild<QPushButton *>(name);
    if (b) centres[name] = b->mapTo(&layout, b->rect().center());
  }
  return centres;
}

// Windows of the process that the window manager shows.
int ShownWindows(pid_t pid) {
  std::istringstream list(RunXTool({"wmctrl", "-lp"}).value_or(""));
  int n = 0;
  for (std::string id, desktop, owner, rest; list >> id >> desktop >> owner && std::getline(list, rest);)
    n += owner == std::to_string(pid);
  return n;
}

struct Ending {
  const char *name;
  int signal;  // 0: the window is closed through the window manager
};
void PrintTo(const Ending &e, std::ostream *os) { *os << e.name; }

class HostEnding : public ::testing::TestWithParam<Ending> {
 protected:
  void SetUp() override {
    for (const char *file : {"VidmoraTest", "Vidmora.so", "Zy310vx.so"})
      std::filesystem::copy_file(BinPath(file), dir.file(file));
    WriteFileBytes(dir.file("Vidmora.ini"), kSettings);
  }
  void TearDown() override {
    if (pid > 0 && !WaitForExit(pid, 0)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Starts the program in its folder, with its recording file there too.
  bool Start() {
    std::vector<std::string> env = {"TMPDIR=" + dir.path()};
    for (char **e = environ; *e; ++e)
      if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.push_back(*e);
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string program = dir.file("VidmoraTest");
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0;
  }

  TempDir dir;
  pid_t pid = 0;
};

TEST_P(HostEnding, EndsWithTheLibrarysWindowsShownAndClosesTheLibrary) {
  const std::map<std::string, QPoint> centres = ButtonCentres();
  ASSERT_EQ(centres.size(), std::size(kClicks));
  ASSERT_TRUE(Start());
  const std::optional<std::string> found = RunXTool(
      {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid), "--name", "Vidmora\\.so"}, 20000);
  ASSERT_TRUE(found) << "the host's window did not appear";
  const std::string window = found->substr(0, found->find('\n'));
  for (const char *name : kClicks) {
    const QPoint at = centres.at(name);
    ASSERT_TRUE(RunXTool({"xdotool", "mousemove", "--window", window, std::to_string(at.x()), std::to_string(at.y()),
                          "click", "1"}))
        << name;
  }
  QElapsedTimer shown;
  shown.start();
  while (ShownWindows(pid) < 4 && shown.elapsed() < 20000) WaitForExit(pid, 100);
  ASSERT_EQ(ShownWindows(pid), 4) << "the host's window and the library's windows 0, 1 and 2";
  ASSERT_TRUE(std::filesystem::exists(dir.file("framestorage.tmp"))) << "the recording file while the program runs";

  if (GetParam().signal)
    kill(pid, GetParam().signal);
  else
    ASSERT_TRUE(RunXTool({"wmctrl", "-i", "-c", window}));
  const std::optional<int> status = WaitForExit(pid, 10000);
  ASSERT_TRUE(status) << "the program did not end";
  pid = 0;
  ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  const std::string ini = ReadFileBytes(dir.file("Vidmora.ini"));
  EXPECT_NE(ini.find("PageIndexIn="), std::string::npos) << "the library's settings are written\n" << ini;
  EXPECT_TRUE(std::filesystem::exists(dir.file("Vidmora.sav")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("framestorage.tmp"))) << "the recording file is removed";
}

INSTANTIATE_TEST_SUITE_P(Endings, HostEnding,
                         ::testing::Values(Ending{"WindowManagerClose", 0}, Ending{"Sigterm", SIGTERM},
                                           Ending{"Sigint", SIGINT}),
                         [](const ::testing::TestParamInfo<Ending> &info) { return std::string(info.param.name); });

}  // namespace
