// The sample host on a real display with its recording buffer in memory, under a limit of the
// test's own: in a memory cgroup and under an address-space limit its window comes and shows
// live video with the library's main window shown, and it ends on SIGTERM, never killed, with
// memory mode kept (its block was had). Where no block can be had (a reserve beyond all the
// memory there is), the host's window comes the same way, with no message to answer, and the
// settings keep no memory mode.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <optional>

#include "host_process.h"
#include "memory_cgroup.h"
#include "vm_memory.h"
#include "x_windows.h"

namespace {

constexpr uint64_t kGiB = uint64_t(1) << 30;

// The simulated device, its main window at the top left, clear of the host's buttons.
const char *const kSettings =
    "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
    "[MainWindow]\nLeft=0\nTop=0\nWidth=420\nHeight=380\n"
    "[StorageDialog]\nDiskSpaceReserved=0\nAllocation=2\n";

struct Limit {
  const char *name;
  uint64_t addressBytes, cgroupBytes;  // 0: no such limit
  const char *reserveMiB;
  bool block;  // whether a block can be had
};
void PrintTo(const Limit &l, std::ostream *os) { *os << l.name; }

class HostMemoryLimits : public HostProcess, public ::testing::TestWithParam<Limit> {
 protected:
  // A program left running ends before its memory cgroup is removed.
  void TearDown() override {
    if (pid > 0 && !WaitForExit(pid, 0)) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    pid = 0;
  }
  std::optional<TestMemoryCgroup> group;
};

TEST_P(HostMemoryLimits, TheWindowComesAndTheProgramEndsAsAlways) {
  const Limit &l = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  if (l.addressBytes) GTEST_SKIP() << "the address sanitizer maps terabytes of shadow memory";
#endif
  if (l.block && plat::GlobalMemoryStatus().availBytes < 2 * kGiB) GTEST_SKIP() << "not 2 GiB of memory to spare";
  if (l.cgroupBytes) group.emplace(l.cgroupBytes);
  if (group && !group->Why().empty()) GTEST_SKIP() << group->Why();
  Copy({"VidmoraTest", "Vidmora.so", "Zy310vx.so"});
  WriteFileBytes(dir.file("Vidmora.ini"), std::string(kSettings) + "MemorySpaceReserved=" + l.reserveMiB + "\n");
  const HostLayout layout = LayOutHost();
  const rlimit limit{rlim_t(l.addressBytes), rlim_t(l.addressBytes)};
  pid = SpawnProgramPrepared(dir.file("VidmoraTest"), {"TMPDIR=" + dir.path()}, [&] {
    if (group && !group->Enter()) return false;
    return !l.addressBytes || setrlimit(RLIMIT_AS, &limit) == 0;
  });
  ASSERT_GT(pid, 0);
  // Live video in the host's picture, drawn from the frames that run through the library;
  // nobody answers anything on the way, not even where no block can be had.
  std::string host;
  ASSERT_TRUE(AwaitWindow(pid, kHostTitle, &host));
  ASSERT_TRUE(AwaitDrawn(pid, host));
  const QRect picture = layout.picture.translated(ClientArea(host).topLeft());
  const auto live = [&](const QImage &shot) { return PixelsOtherThan(shot, layout.background) > 0; };
  ASSERT_TRUE(Click(host, layout.centres.at("Button1"), "Button1"));
  ASSERT_TRUE(AwaitOnScreen(pid, "the live picture in the host's window", picture, live));
  ASSERT_TRUE(Step("clicking \"Показать окно\" 0", [&] { return Click(host, layout.centres.at("BitBtn1"), "BitBtn1"); },
                   [&] { return AwaitWindow(pid, "Vidmora - ZY310VX0"); }));
  kill(pid, SIGTERM);
  int exitCode = -1;
  ASSERT_TRUE(Ended(exitCode));
  EXPECT_EQ(exitCode, 0);
  const std::string ini = ReadFileBytes(dir.file("Vidmora.ini"));
  EXPECT_NE(ini.find(l.block ? "Allocation=2\n" : "Allocation=0\n"), std::string::npos) << ini;
}

INSTANTIATE_TEST_SUITE_P(Limits, HostMemoryLimits,
                         ::testing::Values(Limit{"MemoryCgroupOf1GiB", 0, kGiB, "4", true},
                                           Limit{"AddressSpaceOf2GiB", 2 * kGiB, 0, "4", true},
                                           Limit{"AReserveBeyondAllMemory", 0, 0, "2000000000", false}),
                         [](const ::testing::TestParamInfo<Limit> &info) { return std::string(info.param.name); });

}  // namespace
