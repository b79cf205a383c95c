// The sample host end to end: in-process capture and recording with the real capture
// library and the simulated device, and the VidmoraTest program itself, each in a folder of
// its own with copies of the libraries and settings that name the simulated device; the
// program also as an ordinary user in a shared install.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "form1.h"
#include "memory_cgroup.h"
#include "process_memory.h"
#include "recording_dialogs.h"
#include "spawn_program.h"
#include "test_files.h"
#include "test_paths.h"
#include "unprivileged.h"
#include "vidmo_def.h"
#include "vm_controls.h"
#include "vm_dynlib.h"
#include "vm_memory.h"
#include "wait_for.h"

namespace {

// The simulated device, and a recording buffer that needs no free disk beyond its frames.
const char *const kSimulatedDeviceIni =
    "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
    "[StorageDialog]\nDiskSpaceReserved=0\n";

// True when the built capture library exports all 21 functions.
bool CaptureLibraryComplete() {
  void *lib = plat::LoadLibrary(BinPath("Vidmora.so"));
  const bool complete = BindCaptureLibrary(lib);
  ClearCaptureLibrary();
  plat::FreeLibrary(lib);
  return complete;
}

// A folder holding copies of `files` from the build folder and the settings file.
void PrepareFolder(const TempDir &dir, std::initializer_list<const char *> files) {
  for (const char *file : files) std::filesystem::copy_file(BinPath(file), dir.file(file));
  WriteFileBytes(dir.file("Vidmora.ini"), kSimulatedDeviceIni);
}

// What a recorded frame looks like, read back through the library.
struct RecordedFrame {
  int32_t Width = 0, Height = 0, Bits = 0;
  bool TopBlank = false;
};
RecordedFrame gRecorded;
void VM_CALL ReadRecorded(void *Data, int32_t Width, int32_t Height, int32_t Bits, int32_t, int32_t, int32_t *) {
  gRecorded = {Width, Height, Bits, true};
  const auto *bytes = static_cast<const uint8_t *>(Data);
  for (int32_t i = 0; i < 16 * Width; ++i) gRecorded.TopBlank = gRecorded.TopBlank && bytes[i] == 0;
}

bool LinesBlack(const QImage &canvas, int lines, int width) {
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < width; ++x)
      if (canvas.pixel(x, y) != qRgb(0, 0, 0)) return false;
  return true;
}

class HostEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CaptureLibraryComplete()) << "Vidmora.so does not export its whole interface";
  }

  TempDir dir;
  RecordingDialogs dialogs;
};

TEST_F(HostEndToEnd, RecordsTwentyFramesAndShowsTheFirstBlanked) {
  PrepareFolder(dir, {"Vidmora.so"});
  auto form = std::make_unique<TForm1>(dir.file("Vidmora.so"));
  ASSERT_TRUE(form->Connected());
  form->show();
  form->findChild<QPushButton *>("Button1")->click();
  form->findChild<QPushButton *>("Button3")->click();
  ASSERT_GE(Vidmora_GetCapacity(), 20) << "the recording buffer could not be opened";
  ASSERT_TRUE(Await("20 frames recorded", [] { return Vidmora_GetCountFrames() >= 20; }));
  form->findChild<QPushButton *>("Button6")->click();

  const int32_t n = Vidmora_GetCountFrames();
  auto *slider = form->findChild<QSlider *>("TrBar");
  EXPECT_TRUE(slider->isEnabled());
  EXPECT_EQ(slider->minimum(), 1);
  EXPECT_EQ(slider->maximum(), n);
  EXPECT_EQ(slider->value(), 1);
  EXPECT_EQ(form->findChild<QLabel *>("StaticText4")->text(), "1");

  Vidmora_GetFrame(1, ReadRecorded);
  ASSERT_GT(gRecorded.Width, 0);
  EXPECT_TRUE(gRecorded.TopBlank);
  const int blankLines = gRecorded.Bits > 8 ? 8 : 16;
  const int shownWidth = std::min(gRecorded.Width, 384);
  EXPECT_TRUE(LinesBlack(form->findChild<plat::PaintBox *>("Paint1")->Canvas(), blankLines, shownWidth));
  EXPECT_TRUE(LinesBlack(form->findChild<plat::PaintBox *>("Paint")->Canvas(), blankLines, shownWidth));
  form->findChild<QPushButton *>("Button2")->click();
  form.reset();
  EXPECT_TRUE(dialogs.messages.empty());
}

// Waits until the started program runs (`running`, what shows that), sends SIGTERM and waits
// for it to end. The result is its exit code, or a failure for a program that ended early,
// was killed by a signal or did not end.
::testing::AssertionResult TerminateOnceRunning(pid_t pid, const std::string &what, const std::function<bool()> &running,
                                               int &exitCode) {
  if (pid <= 0) return ::testing::AssertionFailure() << "the program was not started";
  const auto end = [pid] {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  };
  const ::testing::AssertionResult ran = AwaitChild(pid, what, running);
  if (!ran) {
    end();
    return ran;
  }
  kill(pid, SIGTERM);
  const std::string within = WaitBoundNow();
  const std::optional<int> status = WaitForExit(pid);
  if (!status) {
    end();
    return ::testing::AssertionFailure() << "did not end within " << within << " of SIGTERM";
  }
  if (!WIFEXITED(*status)) return ::testing::AssertionFailure() << "killed, status " << *status;
  exitCode = WEXITSTATUS(*status);
  return ::testing::AssertionSuccess();
}

// Whether process `pid` has mapped the file `path` (a library it has loaded).
bool Maps(pid_t pid, const std::string &path) {
  return ReadFileBytes("/proc/" + std::to_string(pid) + "/maps").find(path) != std::string::npos;
}

// Runs the program in `dir` on the offscreen platform, with its recording file in `dir`,
// until `running` (given the program's id) holds, then ends it as above.
::testing::AssertionResult RunProgramAndTerminate(const TempDir &dir, const std::string &what,
                                                  const std::function<bool(pid_t)> &running, int &exitCode) {
  std::filesystem::permissions(dir.file("VidmoraTest"), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  const std::string program = dir.file("VidmoraTest");
  const pid_t pid = SpawnProgram(program, {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + dir.path()});
  if (pid <= 0) return ::testing::AssertionFailure() << "cannot start " << program;
  return TerminateOnceRunning(pid, what, [&] { return running(pid); }, exitCode);
}

// The program, once the capture library has opened the device and the recording buffer,
// ends on SIGTERM as on closing its window, and writes the capture library's settings and
// removes the recording file on the way out.
TEST_F(HostEndToEnd, ProgramRunsAndExitsCleanly) {
  PrepareFolder(dir, {"VidmoraTest", "Vidmora.so", "Zy310vx.so"});
  const std::string recording = dir.file("framestorage.tmp");
  int exitCode = -1;
  ASSERT_TRUE(RunProgramAndTerminate(dir, "the program's recording file",
                                     [&](pid_t) { return std::filesystem::exists(recording); }, exitCode));
  EXPECT_EQ(exitCode, 0);
  const std::string ini = ReadFileBytes(dir.file("Vidmora.ini"));
  EXPECT_NE(ini.find("[MainWindow]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("LibraryName=Zy310vx.so"), std::string::npos) << ini;
  EXPECT_TRUE(std::filesystem::exists(dir.file("Vidmora.sav")));
  EXPECT_FALSE(std::filesystem::exists(recording));
}

// Memory mode commits its whole recording block while the capture library starts, before the
// window shows, 64 MiB at a time. A SIGTERM once that is under way stops it: the program ends
// before it has the whole block (its peak resident size stays below what it held beside the
// block plus the block), as on closing its window, and writes its settings with memory mode
// still chosen. The block, some hundreds of MiB, a dozen slices, is sized by a limit of the
// test's own, whatever other programs take meanwhile: a memory cgroup of 1 GiB, else an
// address-space limit of 2 GiB.
TEST_F(HostEndToEnd, SigtermDuringAMemoryModeStartEndsItWithTheSettingsWritten) {
  constexpr uint64_t kMiB = 1048576, kSlice = 64 * kMiB, kGroupBytes = 1024 * kMiB, kAddressBytes = 2048 * kMiB;
  constexpr char kReserveMiB[] = "4";
  std::optional<TestMemoryCgroup> group(std::in_place, kGroupBytes);
  if (!group->Why().empty()) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << group->Why() << ", and the address sanitizer maps terabytes of shadow memory";
#endif
    group.reset();
  }
  const rlimit limit{rlim_t(kAddressBytes), rlim_t(kAddressBytes)};
  PrepareFolder(dir, {"VidmoraTest", "Vidmora.so", "Zy310vx.so"});
  WriteFileBytes(dir.file("Vidmora.ini"), std::string(kSimulatedDeviceIni) + "Allocation=2\nMemorySpaceReserved=" +
                                              kReserveMiB + "\n");
  std::filesystem::permissions(dir.file("VidmoraTest"), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  const pid_t pid = SpawnProgramPrepared(dir.file("VidmoraTest"), {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + dir.path()},
                                         [&] { return group ? group->Enter() : setrlimit(RLIMIT_AS, &limit) == 0; });
  ASSERT_GT(pid, 0);
  uint64_t peak = 0, residentThen = 0;
  BlockMapping block;
  const auto watch = [&] { peak = std::max(peak, StatusBytes(pid, "VmHWM")); };
  // Under way: a slice made resident, and at least two still to come.
  const ::testing::AssertionResult underWay = AwaitChild(pid, "the recording block's commit under way", [&] {
    watch();
    residentThen = StatusBytes(pid, "VmRSS");
    block = RecordingBlock(pid);
    return block.resident >= kSlice && block.resident + 2 * kSlice <= block.size;
  });
  if (underWay) kill(pid, SIGTERM);
  int status = -1;
  pid_t ended = 0;
  const std::string within = WaitBoundNow();
  WaitFor([&] {
    watch();
    return (ended = waitpid(pid, &status, WNOHANG)) != 0;
  });
  if (ended != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  ASSERT_TRUE(underWay) << "block " << block.size / kMiB << " MiB, " << block.resident / kMiB << " MiB resident, in "
                        << (group ? "the memory cgroup " + group->Dir() : "an address space of 2 GiB");
  ASSERT_EQ(ended, pid) << "did not end within " << within << " of SIGTERM";
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const uint64_t beside = residentThen - std::min(residentThen, block.resident);
  EXPECT_LT(peak, beside + block.size) << "the program took its whole block of " << block.size / kMiB
                                       << " MiB before it ended (" << beside / kMiB << " MiB beside it)";
  const std::string ini = ReadFileBytes(dir.file("Vidmora.ini"));
  EXPECT_NE(ini.find("[MainWindow]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Allocation=2\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find(std::string("MemorySpaceReserved=") + kReserveMiB + "\n"), std::string::npos) << ini;
}

// Memory mode under a limit of the test's own, with the default reserve: an address-space
// limit (as ulimit -v sets) and a memory cgroup. The start-up takes a block that fits and goes
// on to open the device (its library is mapped once the block is there); the program then ends
// on SIGTERM as always, never killed, and memory mode stays stored: the block was had.
TEST_F(HostEndToEnd, AMemoryModeStartUnderALimitTakesABlockThatFits) {
  constexpr uint64_t kGiB = uint64_t(1) << 30;
  const struct {
    const char *what;
    uint64_t addressBytes, cgroupBytes;  // 0: no such limit
  } cases[] = {
      {"ulimit -v 2 GiB", 2 * kGiB, 0},
      {"ulimit -v 3 GiB", 3 * kGiB, 0},
      {"a memory cgroup of 1 GiB", 0, kGiB},
      {"a memory cgroup of 1.5 GiB", 0, 3 * kGiB / 2},
  };
  if (plat::GlobalMemoryStatus().availBytes < 3 * kGiB) GTEST_SKIP() << "not 3 GiB of memory to spare";
  for (const auto &c : cases) {
#if defined(__SANITIZE_ADDRESS__)
    if (c.addressBytes) {
      std::printf("[ SKIPPED  ] %s: the address sanitizer maps terabytes of shadow memory\n", c.what);
      continue;
    }
#endif
    std::optional<TestMemoryCgroup> group;
    if (c.cgroupBytes) group.emplace(c.cgroupBytes);
    if (group && !group->Why().empty()) {
      std::printf("[ SKIPPED  ] %s: %s\n", c.what, group->Why().c_str());
      continue;
    }
    TempDir folder;
    PrepareFolder(folder, {"VidmoraTest", "Vidmora.so", "Zy310vx.so"});
    WriteFileBytes(folder.file("Vidmora.ini"), std::string(kSimulatedDeviceIni) + "Allocation=2\n");
    std::filesystem::permissions(folder.file("VidmoraTest"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const rlimit limit{rlim_t(c.addressBytes), rlim_t(c.addressBytes)};
    const pid_t pid = SpawnProgramPrepared(folder.file("VidmoraTest"), {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + folder.path()},
                                           [&] {
                                             if (group && !group->Enter()) return false;
                                             return !c.addressBytes || setrlimit(RLIMIT_AS, &limit) == 0;
                                           });
    int exitCode = -1;
    EXPECT_TRUE(TerminateOnceRunning(pid, "the device library loaded after the block",
                                     [&] { return Maps(pid, folder.file("Zy310vx.so")); }, exitCode))
        << c.what;
    EXPECT_EQ(exitCode, 0) << c.what;
    const std::string ini = ReadFileBytes(folder.file("Vidmora.ini"));
    EXPECT_NE(ini.find("Allocation=2\n"), std::string::npos) << c.what << "\n" << ini;
  }
}

// A shared install: the program's folder is another user's (root's, mode 0755) and its
// settings files are shared (mode 0666). Run by an ordinary user, the program ends on
// SIGTERM as always and writes its settings into those files.
TEST_F(HostEndToEnd, AnOrdinaryUserSavesTheSettingsOfASharedInstall) {
  unprivileged::SharedFolder install;
  std::string why;
  if (!unprivileged::Run(install.path(), [] { return 0; }, why)) GTEST_SKIP() << why;
  const std::string temp = install.file("tmp");
  install.Writable([&] {
    for (const char *file : {"VidmoraTest", "Vidmora.so", "Zy310vx.so"})
      std::filesystem::copy_file(BinPath(file), install.file(file));
    mkdir(temp.c_str(), 0777);
    chmod(temp.c_str(), 01777);  // the recording file's folder, as /tmp is
  });
  install.Share("Vidmora.ini", kSimulatedDeviceIni);
  install.Share("Vidmora.sav", "");
  struct stat ini {}, sav {};
  stat(install.file("Vidmora.ini").c_str(), &ini);
  stat(install.file("Vidmora.sav").c_str(), &sav);

  const std::string program = install.file("VidmoraTest");
  std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + temp, "HOME=" + temp};
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  int exitCode = -1;
  const pid_t pid = unprivileged::Start(install.path(), [&] {
    execve(program.c_str(), argv, envp.data());
    return 127;
  });
  ASSERT_TRUE(TerminateOnceRunning(
      pid, "the program's recording file", [&] { return std::filesystem::exists(temp + "/framestorage.tmp"); },
      exitCode));
  EXPECT_EQ(exitCode, 0);
  const std::string written = ReadFileBytes(install.file("Vidmora.ini"));
  EXPECT_NE(written.find("[MainWindow]"), std::string::npos) << written;
  EXPECT_NE(written.find("LibraryName=Zy310vx.so"), std::string::npos) << written;
  EXPECT_GT(ReadFileBytes(install.file("Vidmora.sav")).size(), 0u);
  for (const auto &[name, before] : {std::pair{"Vidmora.ini", ini}, std::pair{"Vidmora.sav", sav}}) {
    struct stat after {};
    stat(install.file(name).c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << name << " is written in place";
    EXPECT_EQ(after.st_uid, before.st_uid) << name;
    EXPECT_EQ(after.st_mode, before.st_mode) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(temp + "/framestorage.tmp"));
}

// The program finds its capture library by plain name in its own folder, here a fake.
TEST(HostProgram, EndsCleanlyOnSigterm) {
  TempDir dir;
  std::filesystem::copy_file(BinPath("VidmoraTest"), dir.file("VidmoraTest"));
  std::filesystem::copy_file(BinPath("fakevm_ok.so"), dir.file("Vidmora.so"));
  int exitCode = -1;
  ASSERT_TRUE(RunProgramAndTerminate(dir, "the capture library loaded",
                                     [&](pid_t pid) { return Maps(pid, dir.file("Vidmora.so")); }, exitCode));
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
