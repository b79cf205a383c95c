// How long the sample host takes to end on SIGTERM, from the signal to its exit status, against
// the kernel's own part of that end: the same program at the same moment ended by SIGKILL,
// which runs none of its code (the ratio is SIGKILL's time / SIGTERM's: the nearer to 1, the
// less the program spends beyond what the kernel must do anyway, above all giving back a
// resident block). The program runs on the offscreen platform in a folder of this program's
// own, with the simulated device, in a memory cgroup of 2 GiB where one can be made (else under
// an address-space limit of 3 GiB), so that a memory-mode block is some 1.8 GiB:
// - disk mode, the start over (the recording file there, the program idle);
// - memory mode, the start over (the whole block resident);
// - memory mode during the block's commit (a third of it resident).
// The programs, VidmoraTest and the two libraries, are taken from this program's own folder.
// Each start is made untimed; only the end is timed, ours and the peer's in turn.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_ratio.h"
#include "memory_cgroup.h"
#include "process_memory.h"
#include "spawn_program.h"
#include "test_files.h"

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20, kGiB = uint64_t(1) << 30;
// How long a start may take before the benchmark gives up on it (a safety net, no measure).
constexpr auto kStartBound = std::chrono::seconds(60);

std::string OwnFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

// The moment of the start at which the program is ended.
enum class TMoment { DiskStarted, MemoryStarted, MemoryCommit };

struct TStart {
  const char *Name;
  TMoment Moment;
};
const TStart Starts[] = {{"disk mode, started", TMoment::DiskStarted},
                         {"memory mode, started", TMoment::MemoryStarted},
                         {"memory mode, during the commit", TMoment::MemoryCommit}};

// One program started and brought to its moment; killed if it is left running.
class TRun {
 public:
  TRun(const TempDir &folder, TMoment moment, const TestMemoryCgroup *group) {
    const bool memory = moment != TMoment::DiskStarted;
    WriteFileBytes(folder.file("Vidmora.ini"),
                   std::string("[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
                               "[StorageDialog]\nDiskSpaceReserved=0\nMemorySpaceReserved=4\nAllocation=") +
                       (memory ? "2" : "1") + "\n");
    const rlimit limit{rlim_t(3 * kGiB), rlim_t(3 * kGiB)};
    pid_ = SpawnProgramPrepared(folder.file("VidmoraTest"), {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + folder.path()},
                                [&] { return group ? group->Enter() : setrlimit(RLIMIT_AS, &limit) == 0; });
    const auto start = std::chrono::steady_clock::now();
    while (pid_ > 0 && !ended_ && std::chrono::steady_clock::now() - start < kStartBound) {
      if (At(moment, folder)) {
        // Started: the window's first events have run once its memory stays as it is.
        if (moment != TMoment::MemoryCommit) Settle();
        ready_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a look reads the block's page tables
      int status = 0;
      ended_ = waitpid(pid_, &status, WNOHANG) == pid_;
    }
  }
  ~TRun() {
    if (pid_ > 0 && !ended_) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
  }
  TRun(const TRun &) = delete;
  TRun &operator=(const TRun &) = delete;

  bool Ready() const { return ready_; }

  // Sends `signal` and waits for the exit status; whether the program ended as `signal` ends
  // it (its normal exit for SIGTERM, killed for SIGKILL).
  bool End(int signal) {
    kill(pid_, signal);
    int status = 0;
    ended_ = waitpid(pid_, &status, 0) == pid_;
    return ended_ && (signal == SIGKILL ? WIFSIGNALED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

 private:
  bool At(TMoment moment, const TempDir &folder) const {
    if (moment == TMoment::DiskStarted)
      return std::filesystem::exists(folder.file("framestorage.tmp"));
    const BlockMapping block = RecordingBlock(pid_);
    if (!block.size) return false;
    return moment == TMoment::MemoryStarted ? block.resident == block.size : block.resident >= block.size / 3;
  }
  // Until the resident size has stayed within a MiB for 200 ms.
  void Settle() const {
    uint64_t last = 0;
    for (int still = 0; still < 20;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const uint64_t now = StatusBytes(pid_, "VmRSS");
      still = now + kMiB >= last && now <= last + kMiB ? still + 1 : 0;
      last = now;
    }
  }

  pid_t pid_ = 0;
  bool ended_ = false, ready_ = false;
};

// Ours (SIGTERM) and the peer (SIGKILL) in turn, each on a program of its own brought to the
// same moment; the counters as RunInTurn sets them, from the best times.
void EndingBody(benchmark::State &state, const TStart &s) {
  const TempDir folder("bench_host_ending");
  for (const char *file : {"VidmoraTest", "Vidmora.so", "Zy310vx.so"})
    std::filesystem::copy_file(OwnFolder() + "/" + file, folder.file(file));
  std::optional<TestMemoryCgroup> group(2 * kGiB);
  if (!group->Why().empty()) group.reset();
  double best[2] = {1e9, 1e9};
  size_t first = 0;
  for (auto _ : state) {
    double ours = 0;
    for (size_t k = 0; k < 2; ++k) {
      const size_t who = (first + k) % 2;
      TRun run(folder, s.Moment, group ? &*group : nullptr);
      if (!run.Ready()) return state.SkipWithError("the program did not come to the moment");
      const auto start = std::chrono::steady_clock::now();
      if (!run.End(who == 0 ? SIGTERM : SIGKILL)) return state.SkipWithError("the program did not end as asked");
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      best[who] = std::min(best[who], seconds);
      if (who == 0) ours = seconds;
    }
    first = 1 - first;
    state.SetIterationTime(ours);
  }
  state.counters["us"] = best[0] * 1e6;
  state.counters[vmbench::RatioCounter(0)] = best[1] / best[0];
  state.SetLabel(group ? "memory cgroup of 2 GiB" : "address-space limit of 3 GiB");
}

}  // namespace

int main(int argc, char **argv) {
  for (const TStart &s : Starts)
    vmbench::RegisterInTurn(std::string("End on SIGTERM, ") + s.Name,
                            {{"the same end by SIGKILL", [] {}, 0, "the kernel's part: no code of the program"}},
                            [&s](benchmark::State &state, const std::vector<vmbench::TPeer> &) { EndingBody(state, s); })
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
  return vmbench::RunAndReport(argc, argv);
}
