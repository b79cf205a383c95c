// Recording buffer: AddFrame of 768 x 576 frames in memory mode against memcpy into a block;
// in disk mode, in turn with O_DSYNC pwrite loops in the same folder into a file that grows,
// one allocated beforehand and one written beforehand; GetFrame of unpacked frames from the
// file in turn with a plain pread, and of 10-bit packed frames from memory against an
// unpacked copy; the packing kernels of every instruction set beside memcpy. The table at the
// end gives each ratio to its peer, measured in this run.
//
// BM_AddFrameDisk60s records to disk for 60 s at 25 frames a second and reports the longest
// AddFrame beside the longest peer writes of the same periods. It is registered only when
// VIDMORA_BENCH_LIVE is set or a --benchmark_filter is given, so that a plain run stays
// short: VIDMORA_BENCH_LIVE=1 bench_capture_storage --benchmark_filter=60s
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_ratio.h"
#include "frame_storage.h"
#include "frame_storage_pack.h"
#include "vm_disk.h"
#include "vm_memory.h"

namespace {

constexpr int32_t FrameWidth = 768, FrameHeight = 576;
constexpr size_t FrameSamples = size_t(FrameWidth) * FrameHeight;
constexpr uint64_t BlockBytes = uint64_t(256) << 20;  // what each buffer may take

std::vector<uint8_t> RandomBytes(size_t sizeBytes) {
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(sizeBytes);
  for (uint8_t &b : bytes) b = uint8_t(random());
  return bytes;
}

// A buffer of 768 x 576 frames of `bits` that may take `roomBytes` (also after a reset), in
// memory or in the temporary folder.
std::unique_ptr<TFrameStorage> Storage(uint8_t mode, int32_t bits, bool packed, uint64_t roomBytes = BlockBytes) {
  const plat::MemoryFigures memory{roomBytes, plat::GlobalMemoryStatus().totalBytes};
  const plat::DiskFigures disk{roomBytes, roomBytes};
  plat::SetMemoryFiguresOverride(&memory);
  plat::SetDiskFiguresOverride(&disk);
  auto s = std::make_unique<TFrameStorage>();
  s->SetWidth(FrameWidth);
  s->SetHeight(FrameHeight);
  s->SetBits(bits);
  s->SetPacked(packed);
  s->SetAllocation(mode);
  return s;
}

void AddFrames(benchmark::State &state, uint8_t mode) {
  auto s = Storage(mode, 8, false);
  const std::vector<uint8_t> frame = RandomBytes(FrameSamples);
  for (auto _ : state) {
    if (!s->AddFrame(frame.data())) {
      state.PauseTiming();
      s->Reset();
      state.ResumeTiming();
      if (!s->AddFrame(frame.data())) state.SkipWithError("AddFrame failed");
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(frame.size()));
}

void BM_AddFrameMemory(benchmark::State &state) { AddFrames(state, StorageMemory); }

void BM_MemcpyFrames(benchmark::State &state) {
  const std::vector<uint8_t> frame = RandomBytes(FrameSamples);
  std::vector<uint8_t> block(BlockBytes, 0xFF);
  const size_t slots = BlockBytes / 442368;
  size_t slot = 0;
  for (auto _ : state) {
    std::memcpy(block.data() + slot * frame.size(), frame.data(), frame.size());
    benchmark::ClobberMemory();
    slot = slot + 1 == slots ? 0 : slot + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(frame.size()));
}

// Frames read back in turn from a buffer holding 100 of them (more than the caches hold).
constexpr uint32_t StoredFrames = 100;

void BM_GetFramePacked10(benchmark::State &state) {
  auto s = Storage(StorageMemory, 10, true);
  const std::vector<uint8_t> frame = RandomBytes(FrameSamples * 2);
  for (uint32_t i = 0; i < StoredFrames; ++i) s->AddFrame(frame.data());
  std::vector<uint8_t> dest(frame.size());
  uint32_t index = 0;
  for (auto _ : state) {
    if (!s->GetFrame(dest.data(), index)) state.SkipWithError("GetFrame failed");
    benchmark::ClobberMemory();
    index = index + 1 == StoredFrames ? 0 : index + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(frame.size()));
}

void BM_CopyUnpacked10(benchmark::State &state) {
  const size_t frameBytes = FrameSamples * 2;
  std::vector<uint8_t> block(StoredFrames * frameBytes, 0xFF), dest(frameBytes);
  uint32_t index = 0;
  for (auto _ : state) {
    std::memcpy(dest.data(), block.data() + index * frameBytes, frameBytes);
    benchmark::ClobberMemory();
    index = index + 1 == StoredFrames ? 0 : index + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(frameBytes));
}

// One 768 x 576 frame packed or unpacked by one instruction set's kernel (range 0: the set,
// range 1: 10 or 12 bits, range 2: 1 to pack); the peer copies the unpacked frame.
void BM_PackKernel(benchmark::State &state) {
  const TKernelIsa isa = TKernelIsa(state.range(0));
  const int bits = int(state.range(1));
  if (!SelectPackIsa(isa)) {
    state.SkipWithError("instruction set missing");
    return;
  }
  const std::vector<uint8_t> samples = RandomBytes(FrameSamples * 2);
  std::vector<uint8_t> packed(PackedBytes(bits, FrameSamples)), unpacked(FrameSamples * 2);
  PackSamples(bits, reinterpret_cast<const uint16_t *>(samples.data()), packed.data(), FrameSamples);
  for (auto _ : state) {
    if (state.range(2))
      PackSamples(bits, reinterpret_cast<const uint16_t *>(samples.data()), packed.data(), FrameSamples);
    else
      UnpackSamples(bits, packed.data(), reinterpret_cast<uint16_t *>(unpacked.data()), FrameSamples);
    benchmark::ClobberMemory();
  }
  SelectPackIsa(BestKernelIsa());
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(FrameSamples * 2));
}

void BM_MemcpyUnpackedFrame(benchmark::State &state) {
  const std::vector<uint8_t> samples = RandomBytes(FrameSamples * 2);
  std::vector<uint8_t> copy(samples.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), samples.data(), samples.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(samples.size()));
}

// ---- Disk mode, ours and its peers in turn, so that the load of other processes on the
// disk hits them alike ----

// The peers' files: plain O_DSYNC pwrite loops in the temporary folder, like ours, into a
// file grown by each write, one allocated beforehand (fallocate), or one written through
// beforehand, whose writes then change no block map and need no journal commit.
enum class TPeerFile { Growing, Allocated, Written };

class TPwriteFile {
 public:
  TPwriteFile(TPeerFile kind, const std::string &name, const std::vector<uint8_t> &frame, size_t frames)
      : name_(name), frame_(frame) {
    const off_t size = off_t(frames * frame.size());
    fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ready = fd_ >= 0;
    if (ready && kind == TPeerFile::Allocated) ready = fallocate(fd_, 0, 0, size) == 0;
    for (size_t i = 0; ready && kind == TPeerFile::Written && i < frames; ++i)
      ready = pwrite(fd_, frame.data(), frame.size(), off_t(i * frame.size())) == ssize_t(frame.size());
    ready = ready && fdatasync(fd_) == 0;
    if (fd_ >= 0) close(fd_);
    fd_ = ready ? open(name.c_str(), O_RDWR | O_DSYNC | O_CLOEXEC) : -1;
  }
  ~TPwriteFile() {
    if (fd_ >= 0) close(fd_);
    unlink(name_.c_str());
  }
  TPwriteFile(const TPwriteFile &) = delete;
  TPwriteFile &operator=(const TPwriteFile &) = delete;

  // The next frame at its place; false once a write failed.
  bool Write() {
    if (fd_ >= 0 && pwrite(fd_, frame_.data(), frame_.size(), off_t(slot_ * frame_.size())) != ssize_t(frame_.size()))
      Fail();
    ++slot_;
    return fd_ >= 0;
  }

 private:
  void Fail() {
    close(fd_);
    fd_ = -1;
  }
  std::string name_;
  const std::vector<uint8_t> &frame_;
  int fd_ = -1;
  size_t slot_ = 0;
};

// One turn writes DiskTurnFrames frames; a repetition has DiskTurns turns of each side, all
// in files made for it, within what the buffer may take.
constexpr int DiskTurnFrames = 25, DiskTurns = 24;
static_assert(DiskTurnFrames * DiskTurns <= BlockBytes / ((FrameSamples + 15) / 16 * 16));

std::string PeerFileName(TPeerFile kind) {
  return DefaultTempDir() + "bench_pwrite_" + std::to_string(int(kind)) + ".tmp";
}

// What one repetition of the disk writes works on; the turns reach it through gDiskWrites.
struct TDiskWrites {
  std::vector<uint8_t> frame = RandomBytes(FrameSamples);
  std::unique_ptr<TFrameStorage> storage = Storage(StorageFile, 8, false);
  std::unique_ptr<TPwriteFile> peers[3];
  bool failed = false;
  TDiskWrites() {
    for (TPeerFile kind : {TPeerFile::Growing, TPeerFile::Allocated, TPeerFile::Written})
      peers[int(kind)] = std::make_unique<TPwriteFile>(kind, PeerFileName(kind), frame, DiskTurnFrames * DiskTurns);
  }
};
TDiskWrites *gDiskWrites = nullptr;

void AddFrameTurn() {
  for (int i = 0; i < DiskTurnFrames; ++i)
    if (!gDiskWrites->storage->AddFrame(gDiskWrites->frame.data())) gDiskWrites->failed = true;
}

vmbench::TRun PwriteTurn(TPeerFile kind) {
  return [kind] {
    for (int i = 0; i < DiskTurnFrames; ++i)
      if (!gDiskWrites->peers[int(kind)]->Write()) gDiskWrites->failed = true;
  };
}

void DiskWritesBody(benchmark::State &state, const std::vector<vmbench::TPeer> &peers) {
  TDiskWrites writes;
  gDiskWrites = &writes;
  vmbench::RunInTurn(state, AddFrameTurn, peers);
  gDiskWrites = nullptr;
  if (writes.failed) state.SkipWithError("a write failed");
  state.SetItemsProcessed(state.iterations() * DiskTurnFrames);
}

// GetFrame of unpacked frames from a buffer file of StoredFrames frames against a plain pread
// of the same file, each reading its own frames in turn (both from the page cache).

struct TDiskReads {
  std::vector<uint8_t> frame = RandomBytes(FrameSamples), ours = frame, peer = frame;
  std::unique_ptr<TFrameStorage> storage = Storage(StorageFile, 8, false);
  uint32_t ourIndex = 0, peerIndex = StoredFrames / 2;
  bool failed = false;
};
TDiskReads *gDiskReads = nullptr;

void GetFrameTurn() {
  TDiskReads &r = *gDiskReads;
  if (!r.storage->GetFrame(r.ours.data(), r.ourIndex)) r.failed = true;
  r.ourIndex = (r.ourIndex + 1) % StoredFrames;
}

void PreadTurn() {
  TDiskReads &r = *gDiskReads;
  const uint64_t size = r.storage->F.FrameSize;
  if (!plat::ReadAt(r.storage->F.FileHandle, r.peer.data(), size, r.peerIndex * size)) r.failed = true;
  r.peerIndex = (r.peerIndex + 1) % StoredFrames;
}

void DiskReadsBody(benchmark::State &state, const std::vector<vmbench::TPeer> &peers) {
  TDiskReads reads;
  for (uint32_t i = 0; i < StoredFrames; ++i)
    if (!reads.storage->AddFrame(reads.frame.data())) return state.SkipWithError("AddFrame failed");
  gDiskReads = &reads;
  vmbench::RunInTurn(state, GetFrameTurn, peers);
  gDiskReads = nullptr;
  if (reads.failed) state.SkipWithError("a read failed");
  state.SetItemsProcessed(state.iterations());
}

// ---- 60 s of recording to disk at 25 frames a second, as the window thread records ----

constexpr int RecordingFrames = 60 * 25;
constexpr auto FramePeriod = std::chrono::milliseconds(40);

// The times of one kind of write in a recording, reported as counters `<name>_max_ms`,
// `<name>_p99_ms` and `<name>_over_10ms` (how many took longer than 10 ms).
struct TWriteTimes {
  std::string name;
  std::vector<double> ms;
  void Report(benchmark::State &state) const {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) return;
    state.counters[name + "_max_ms"] = sorted.back();
    state.counters[name + "_p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters[name + "_over_10ms"] = double(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), 10.0));
  }
};

// Every 40 ms one AddFrame of ours and one write of each peer, the order turning each period,
// for 60 s: the longest single AddFrame, beside what the same disk gave the peers meanwhile.
void BM_AddFrameDisk60s(benchmark::State &state) {
  const std::vector<uint8_t> frame = RandomBytes(FrameSamples);
  auto storage = Storage(StorageFile, 8, false, uint64_t(RecordingFrames + 1) * FrameSamples);
  TPwriteFile allocated(TPeerFile::Allocated, PeerFileName(TPeerFile::Allocated), frame, RecordingFrames);
  TPwriteFile written(TPeerFile::Written, PeerFileName(TPeerFile::Written), frame, RecordingFrames);
  TWriteTimes times[] = {{"ours", {}}, {"allocated", {}}, {"written", {}}};
  bool ok = true;
  const vmbench::TRun writes[] = {
      [&] { ok = storage->AddFrame(frame.data()) && ok; },
      [&] { ok = allocated.Write() && ok; },
      [&] { ok = written.Write() && ok; },
  };
  for (auto _ : state) {
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < RecordingFrames; ++i) {
      next += FramePeriod;
      for (int k = 0; k < 3; ++k) {
        const int who = (i + k) % 3;
        times[who].ms.push_back(vmbench::SecondsOf(writes[who]) * 1e3);
      }
      std::this_thread::sleep_until(next);
    }
  }
  if (!ok) state.SkipWithError("a write failed");
  for (const TWriteTimes &t : times) t.Report(state);
}

void RegisterDiskPairs() {
  vmbench::RegisterInTurn("BM_AddFrameDisk",
                          {{"pwrite O_DSYNC, growing file", PwriteTurn(TPeerFile::Growing), 0, ""},
                           {"pwrite O_DSYNC, allocated file", PwriteTurn(TPeerFile::Allocated), 0.9, ""},
                           {"pwrite O_DSYNC, file written before", PwriteTurn(TPeerFile::Written), 0,
                            "bound: no journal commit"}},
                          DiskWritesBody)
      ->Iterations(DiskTurns);
  vmbench::RegisterInTurn("BM_GetFrameDisk", {{"pread", PreadTurn, 0.95, ""}}, DiskReadsBody);
}

BENCHMARK(BM_AddFrameMemory);
BENCHMARK(BM_MemcpyFrames);
BENCHMARK(BM_GetFramePacked10);
BENCHMARK(BM_CopyUnpacked10);
BENCHMARK(BM_PackKernel)->ArgsProduct({{0, 1, 2}, {10, 12}, {1, 0}})->ArgNames({"isa", "bits", "pack"});
BENCHMARK(BM_MemcpyUnpackedFrame);

}  // namespace

int main(int argc, char **argv) {
  if (vmbench::LongRunAsked(argc, argv))
    benchmark::RegisterBenchmark("BM_AddFrameDisk60s", BM_AddFrameDisk60s)->Iterations(1)->Unit(benchmark::kSecond);
  vmbench::CompareRuns("BM_AddFrameMemory", "BM_MemcpyFrames", "items_per_second");
  RegisterDiskPairs();
  vmbench::CompareRuns("BM_GetFramePacked10", "BM_CopyUnpacked10", "items_per_second");
  for (int bits : {10, 12})
    for (int pack : {1, 0})
      for (int isa = 0; isa < 3; ++isa)
        vmbench::CompareRuns("BM_PackKernel/isa:" + std::to_string(isa) +
                                 "/bits:" + std::to_string(bits) + "/pack:" + std::to_string(pack),
                             "BM_MemcpyUnpackedFrame", "items_per_second");
  return vmbench::RunAndReport(argc, argv);
}
