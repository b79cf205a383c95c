// The sample host on a real display with its recording buffer in memory, in a memory cgroup of
// the test's own (else under an address-space limit): SIGTERM at each stage of its start (before
// the commit of the block, early in it, late in it, while the start notice shows) ends it as
// the program ends, never killed, having begun no slice of the block after the signal (nor
// grown beyond a slice and the program's own room), with its settings written and memory mode
// kept; also with the host under Qt's own event dispatcher (tests/CMakeLists.txt). Each
// stage is seen in what the program shows (its signal handlers and its memory in /proc, its
// windows on the display): the program is stopped (SIGSTOP) where a look sees the stage, looked
// at again while it stands still, and given the signal there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "host_process.h"
#include "memory_cgroup.h"
#include "process_memory.h"
#include "vm_memory.h"
#include "x_windows.h"

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20, kGiB = uint64_t(1) << 30;
constexpr uint64_t kSlice = 64 * kMiB;  // a commit's slice
// A start whose stage has passed before the program could be stopped in it is tried again.
constexpr int kAttempts = 3;

const char *const kSettings =
    "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
    "[MainWindow]\nLeft=0\nTop=0\nWidth=420\nHeight=380\n"
    "[StorageDialog]\nDiskSpaceReserved=0\nAllocation=2\nMemorySpaceReserved=4\n";

// What the program shows of its start at one look.
struct Look {
  bool caught = false;  // SIGTERM has a handler of the program's
  BlockMapping block;
  bool notice = false;  // the start notice is on the display (looked for only when asked)
  uint64_t resident = 0;
};

// The signal mask of a "Sig...:" line of /proc/<pid>/status.
uint64_t SignalMask(pid_t pid, const std::string &name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1), nullptr, 16);
  return 0;
}

Look LookAt(pid_t pid, bool notice) {
  Look l;
  l.caught = SignalMask(pid, "SigCgt") & (uint64_t(1) << (SIGTERM - 1));
  l.block = RecordingBlock(pid);
  l.resident = StatusBytes(pid, "VmRSS");
  if (notice)
    for (const ShownWindow &w : WindowsOf(pid)) l.notice = l.notice || w.title.rfind(kStorageTitle, 0) == 0;
  return l;
}

std::string Describe(const Look &l) {
  std::ostringstream s;
  s << "handler " << (l.caught ? "installed" : "not installed") << ", block " << l.block.size / kMiB << " MiB, "
    << l.block.resident / kMiB << " MiB of it resident, " << l.resident / kMiB << " MiB resident in all"
    << (l.notice ? ", the notice shown" : "");
  return s.str();
}

// Whether the program stands still (all its threads stopped by SIGSTOP).
bool Stopped(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T';
}

struct Stage {
  const char *name;
  bool notice;                  // the look asks the display for the notice
  bool (*in)(const Look &);     // the stage, as a look sees it
  bool (*passed)(const Look &); // beyond it: no stop can come in it any more
};
void PrintTo(const Stage &s, std::ostream *os) { *os << s.name; }

// At least two slices still to come, so that a commit that runs on shows.
bool TwoSlicesToCome(const Look &l) { return l.block.size && l.block.resident + 2 * kSlice <= l.block.size; }

const Stage kStages[] = {
    // Not a page of the block yet (a mapping that large of the address sanitizer's may stand
    // for it until the block is mapped).
    {"BeforeTheCommit", false, [](const Look &l) { return l.caught && !l.block.resident; },
     [](const Look &l) { return l.block.resident >= kSlice; }},
    {"EarlyInTheCommit", false,
     [](const Look &l) { return l.block.resident >= kSlice && l.block.resident <= l.block.size / 4 && TwoSlicesToCome(l); },
     [](const Look &l) { return l.block.size && l.block.resident > l.block.size / 4; }},
    {"LateInTheCommit", false,
     [](const Look &l) { return l.block.resident >= l.block.size / 2 && TwoSlicesToCome(l); },
     [](const Look &l) { return l.block.size && !TwoSlicesToCome(l); }},
    {"WhileTheNoticeShows", true, [](const Look &l) { return l.notice && TwoSlicesToCome(l); },
     [](const Look &l) { return l.block.size && !TwoSlicesToCome(l); }},
};

class HostStartSignal : public HostProcess, public ::testing::TestWithParam<Stage> {
 protected:
  // A program left running (or stopped) ends before its memory cgroup is removed.
  void TearDown() override { EndChild(); }
  void EndChild() {
    if (pid > 0 && !WaitForExit(pid, 0)) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    pid = 0;
  }

  // Starts the program in its folder under the limit.
  bool StartLimited() {
    WriteFileBytes(dir.file("Vidmora.ini"), kSettings);
    const rlimit limit{rlim_t(2 * kGiB), rlim_t(2 * kGiB)};
    pid = SpawnProgramPrepared(dir.file("VidmoraTest"), {"TMPDIR=" + dir.path()}, [&] {
      return group ? group->Enter() : setrlimit(RLIMIT_AS, &limit) == 0;
    });
    return pid > 0;
  }

  // Until the program is stopped in the stage: true with it standing still there, `seen` the
  // look at it then; false, with the program running, once the stage has passed.
  ::testing::AssertionResult StopIn(const Stage &s, Look &seen, bool &passed) {
    passed = false;
    return AwaitSeen(
        pid, std::string("the start ") + s.name,
        [&] {
          seen = LookAt(pid, s.notice);
          if (s.passed(seen)) return passed = true;
          if (!s.in(seen) || kill(pid, SIGSTOP) != 0) return false;
          WaitFor([&] { return Stopped(pid) || ::Ended(pid).has_value(); });
          seen = LookAt(pid, s.notice);
          if (s.in(seen)) return true;
          kill(pid, SIGCONT);
          return passed = s.passed(seen);
        },
        [&] { return Describe(seen); });
  }

  std::optional<TestMemoryCgroup> group;
};

TEST_P(HostStartSignal, EndsTheStartWithinASliceAndKeepsMemoryMode) {
  const Stage &s = GetParam();
  if (plat::GlobalMemoryStatus().availBytes < 2 * kGiB) GTEST_SKIP() << "not 2 GiB of memory to spare";
  group.emplace(kGiB);
  if (!group->Why().empty()) {
    group.reset();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "no memory cgroup, and the address sanitizer maps terabytes of shadow memory";
#endif
  }
  Copy({"VidmoraTest", "Vidmora.so", "Zy310vx.so"});
  Look seen;
  bool held = false;
  std::string missed;
  for (int attempt = 1; attempt <= kAttempts && !held; ++attempt) {
    ASSERT_TRUE(StartLimited());
    bool passed = false;
    const ::testing::AssertionResult stopped = StopIn(s, seen, passed);
    if (!stopped && !passed) FAIL() << stopped.message();
    held = !passed;
    if (!held) missed += "\n  attempt " + std::to_string(attempt) + ": passed it before a stop: " + Describe(seen);
    if (!held) EndChild();
  }
  ASSERT_TRUE(held) << "the program could not be stopped " << s.name << missed;

  kill(pid, SIGTERM);
  kill(pid, SIGCONT);
  // The block's resident part as often as it can be looked at, and the program's peak, which
  // holds what came between two looks.
  uint64_t peak = 0, blockResident = seen.block.resident;
  std::optional<int> status;
  WaitFor([&] {
    peak = std::max(peak, StatusBytes(pid, "VmHWM"));
    blockResident = std::max(blockResident, RecordingBlock(pid).resident);
    return bool(status = WaitForExit(pid, 0));
  });
  ASSERT_TRUE(status) << "the program did not end within " << kWaitBoundMs / 1000 << " s of SIGTERM; "
                      << Describe(LookAt(pid, false));
  pid = 0;
  ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  // No slice begins after the signal: only the one under way, if any, is made. That may be a
  // whole one: the program, stopped between its look at the signal and the slice's call,
  // makes that slice before it looks again.
  EXPECT_LE(blockResident - seen.block.resident, kSlice)
      << "of the block made resident after the signal, " << s.name << " (" << Describe(seen) << ")";
  // Once the commit is under way the rest of the start is made: what grows beyond the block
  // is the program's own room.
  if (seen.block.resident) {
    EXPECT_LE(peak - std::min(peak, seen.resident), kSlice + plat::kProgramRoomBytes)
        << "made resident after the signal, " << s.name << " (" << Describe(seen) << ")";
  }
  const std::string ini = ReadFileBytes(dir.file("Vidmora.ini"));
  EXPECT_NE(ini.find("[MainWindow]"), std::string::npos) << "the library's settings are written\n" << ini;
  EXPECT_NE(ini.find("Allocation=2\n"), std::string::npos) << "memory mode is kept\n" << ini;
}

INSTANTIATE_TEST_SUITE_P(Stages, HostStartSignal, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<Stage> &info) { return std::string(info.param.name); });

}  // namespace
