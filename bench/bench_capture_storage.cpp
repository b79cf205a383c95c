// Recording buffer, each of ours in turn with its peers (bench_ratio.h), all its files in a
// folder of this program's own:
// - AddFrame of 768 x 576 frames in memory mode against memcpy into the same block, 25 frames
//   a turn;
// - AllocMemory of 1 GiB and of 4 GiB (the most the buffer takes) against a plain mmap with
//   the two fills that once committed the block (0xFF, then 0) and against a populating mmap;
//   at 1 GiB also with each other way of committing the block, against the populating mmap;
// - in disk mode AddFrame against O_DSYNC pwrite loops into a file that grows, one allocated
//   beforehand and one written beforehand, and GetFrame of unpacked frames from the file
//   against a plain pread;
// - GetFrame of 10-bit packed frames from memory against a plain unpacking loop, and the
//   packing kernels of every instruction set against plain packing loops and memcpy.
// The table at the end gives each ratio to its peer, measured in this run.
//
// BM_AddFrameDisk60s records to disk for 60 s at 25 frames a second and reports the longest
// AddFrame beside the longest peer writes of the same periods. It is registered only when
// VIDMORA_BENCH_LIVE is set or a --benchmark_filter is given, so that a plain run stays
// short: VIDMORA_BENCH_LIVE=1 bench_capture_storage --benchmark_filter=60s
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "bench_ratio.h"
#include "frame_storage.h"
#include "frame_storage_pack.h"
#include "vm_disk.h"
#include "vm_memory.h"

namespace {

constexpr int32_t FrameWidth = 768, FrameHeight = 576;
constexpr size_t FrameSamples = size_t(FrameWidth) * FrameHeight;
constexpr uint64_t BlockBytes = uint64_t(256) << 20;  // what each buffer may take

const TempDir &Folder() {
  static const TempDir folder("bench_capture_storage");
  return folder;
}

std::vector<uint8_t> RandomBytes(size_t sizeBytes) {
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(sizeBytes);
  for (uint8_t &b : bytes) b = uint8_t(random());
  return bytes;
}

// A buffer of 768 x 576 frames of `bits` that may take `roomBytes` (also after a reset), in
// memory or in the program's folder.
std::unique_ptr<TFrameStorage> Storage(uint8_t mode, int32_t bits, bool packed, uint64_t roomBytes = BlockBytes) {
  const plat::MemoryFigures memory{roomBytes, plat::GlobalMemoryStatus().totalBytes};
  const plat::DiskFigures disk{roomBytes, roomBytes};
  plat::SetMemoryFiguresOverride(&memory);
  plat::SetDiskFiguresOverride(&disk);
  auto s = std::make_unique<TFrameStorage>();
  s->SetTempDir(Folder().path());
  s->SetWidth(FrameWidth);
  s->SetHeight(FrameHeight);
  s->SetBits(bits);
  s->SetPacked(packed);
  s->SetAllocation(mode);
  return s;
}

// ---- Memory mode: 25 frames a turn into the buffer, and by memcpy into its block ----

constexpr int MemoryTurnFrames = 25;

// The peer copies into the buffer's own block, a frame's place after another from half-way
// on, so that the two differ in AddFrame's own work only and not in the pages they meet.
struct TMemoryWrites {
  std::vector<uint8_t> frame = RandomBytes(FrameSamples);
  std::unique_ptr<TFrameStorage> storage = Storage(StorageMemory, 8, false);
  size_t slot = storage->F.Capacity / 2;
  bool failed = false;
};
TMemoryWrites *gMemoryWrites = nullptr;

// A full buffer starts again from its first frame, as a new recording would.
void AddFrameMemoryTurn() {
  TMemoryWrites &w = *gMemoryWrites;
  for (int i = 0; i < MemoryTurnFrames; ++i) {
    if (w.storage->AddFrame(w.frame.data())) continue;
    w.storage->Reset();
    if (!w.storage->AddFrame(w.frame.data())) w.failed = true;
  }
}

void MemcpyTurn() {
  TMemoryWrites &w = *gMemoryWrites;
  for (int i = 0; i < MemoryTurnFrames; ++i) {
    std::memcpy(w.storage->F.Memory + w.slot * w.frame.size(), w.frame.data(), w.frame.size());
    w.slot = w.slot + 1 == w.storage->F.Capacity ? 0 : w.slot + 1;
  }
}

void MemoryWritesBody(benchmark::State &state, const std::vector<vmbench::TPeer> &peers) {
  TMemoryWrites writes;
  if (writes.storage->F.Allocation != StorageMemory || writes.storage->F.Capacity < 2)
    return state.SkipWithError("no memory block");
  gMemoryWrites = &writes;
  vmbench::RunInTurn(state, AddFrameMemoryTurn, peers);
  gMemoryWrites = nullptr;
  if (writes.failed) state.SkipWithError("AddFrame failed");
}

// ---- Memory mode's allocation ----

// The peers' block: a plain mapping, given back after each call.
void *gPeerBlock = nullptr;
size_t gPeerBytes = 0;

void *Map(size_t sizeBytes, int extraFlags) {
  void *block = mmap(nullptr, sizeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | extraFlags, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void MapAndFill() {
  gPeerBlock = Map(gPeerBytes, 0);
  if (!gPeerBlock) return;
  std::memset(gPeerBlock, 0xFF, gPeerBytes);
  std::memset(gPeerBlock, 0, gPeerBytes);
}

// The kernel's small-page commit of the whole block in one call (MAP_POPULATE where the kernel
// lacks MADV_POPULATE_WRITE).
void MapPopulated() {
  gPeerBlock = Map(gPeerBytes, 0);
  if (!gPeerBlock) return;
  madvise(gPeerBlock, gPeerBytes, MADV_NOHUGEPAGE);
  if (madvise(gPeerBlock, gPeerBytes, MADV_POPULATE_WRITE) == 0) return;
  munmap(gPeerBlock, gPeerBytes);
  gPeerBlock = Map(gPeerBytes, MAP_POPULATE);
}

void Unmap() {
  if (gPeerBlock) munmap(gPeerBlock, gPeerBytes);
  gPeerBlock = nullptr;
}

struct TCommitCase {
  const char *Name;  // beside the size in the benchmark's name; "" for the way AllocMemory takes
  plat::CommitWay Way;
};
constexpr TCommitCase CommitCases[] = {{"", plat::CommitWay::SmallPages},
                                       {"touch pages", plat::CommitWay::TouchPages},
                                       {"huge pages", plat::CommitWay::HugePages}};

// AllocMemory of `bytes` (the buffer's memory figures set to that) against the peers, the
// block given back after each call; skipped where the machine has not that much to spare.
void AllocationBody(benchmark::State &state, const std::vector<vmbench::TPeer> &peers,
                    uint64_t bytes, plat::CommitWay way) {
  plat::SetMemoryFiguresOverride(nullptr);
  const plat::MemoryFigures machine = plat::GlobalMemoryStatus();
  if (machine.availBytes < bytes + (uint64_t(2) << 30))
    return state.SkipWithError("not that much memory to spare");
  const plat::MemoryFigures figures{bytes, machine.totalBytes};
  plat::SetMemoryFiguresOverride(&figures);
  plat::SetCommitWayOverride(way);
  TFrameStorage storage;
  storage.SetTempDir(Folder().path());
  gPeerBytes = size_t(std::min(bytes, StorageMaxBytes));
  bool failed = false;
  vmbench::RunInTurn(
      state,
      [&] { failed |= !storage.AllocMemory() || storage.F.CapacityBytes != gPeerBytes; },
      peers, vmbench::TCompare::Best, [&] { storage.Release(); });
  plat::SetCommitWayOverride(plat::CommitWay::SmallPages);
  if (failed) state.SkipWithError("AllocMemory failed");
}

// The way AllocMemory takes commits small pages in slices: its goal is the kernel's own
// small-page commit of the block in one call. Against the two fills its ratio is the machine's
// (page faults and zeroing against two writes of the block, 1.77-1.99 measured at 1 and 4 GiB);
// 1.5 keeps the two fills gone with room for machines whose fills are faster. The other ways run
// once, at the smaller size, for the record (huge pages come at the machine's pace, from as
// fast to ten times slower).
void RegisterAllocations() {
  for (uint64_t gib : {1, 4}) {
    for (const TCommitCase &c : CommitCases) {
      if (*c.Name && gib != 1) continue;
      std::vector<vmbench::TPeer> peers;
      if (!*c.Name) peers.push_back({"mmap + fill 0xFF + fill 0", MapAndFill, 1.5, "", Unmap});
      peers.push_back({"mmap + MADV_POPULATE_WRITE", MapPopulated, *c.Name ? 0 : 0.9, "small pages, one call", Unmap});
      const std::string name =
          "AllocMemory " + std::to_string(gib) + " GiB" + (*c.Name ? std::string(", ") + c.Name : "");
      vmbench::RegisterInTurn(name, peers,
                              [bytes = gib << 30, way = c.Way](benchmark::State &state,
                                                               const std::vector<vmbench::TPeer> &p) {
                                AllocationBody(state, p, bytes, way);
                              })
          ->Iterations(gib == 1 ? 3 : 2)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// ---- Packed frames: GetFrame from memory, and the packing kernels ----

// Plain loops as one would write them for one sample width: a group of samples at a time
// through a 64-bit word, the group's size known to the compiler.
template <int Bits>
void PlainPack(const uint16_t *src, uint8_t *dst, size_t samples) {
  constexpr size_t group = Bits == 10 ? 4 : 2, bytes = group * Bits / 8;
  constexpr uint64_t mask = (uint64_t(1) << Bits) - 1;
  for (size_t i = 0; i + group <= samples; i += group, dst += bytes) {
    uint64_t v = 0;
    for (size_t k = 0; k < group; ++k) v |= (src[i + k] & mask) << (k * Bits);
    for (size_t b = 0; b < bytes; ++b) dst[b] = uint8_t(v >> (8 * b));
  }
}

template <int Bits>
void PlainUnpack(const uint8_t *src, uint16_t *dst, size_t samples) {
  constexpr size_t group = Bits == 10 ? 4 : 2, bytes = group * Bits / 8;
  constexpr uint64_t mask = (uint64_t(1) << Bits) - 1;
  for (size_t i = 0; i + group <= samples; i += group, src += bytes) {
    uint64_t v = 0;
    for (size_t b = 0; b < bytes; ++b) v |= uint64_t(src[b]) << (8 * b);
    for (size_t k = 0; k < group; ++k) dst[i + k] = uint16_t((v >> (k * Bits)) & mask);
  }
}

void PlainPack(int bits, const uint16_t *src, uint8_t *dst, size_t samples) {
  bits == 10 ? PlainPack<10>(src, dst, samples) : PlainPack<12>(src, dst, samples);
}

void PlainUnpack(int bits, const uint8_t *src, uint16_t *dst, size_t samples) {
  bits == 10 ? PlainUnpack<10>(src, dst, samples) : PlainUnpack<12>(src, dst, samples);
}

// Frames read back in turn from a buffer holding 100 of them (more than the caches hold).
constexpr uint32_t StoredFrames = 100;

// Frames read back in turn, ours by GetFrame from a buffer of StoredFrames frames, the peer's
// by its own turn (a different frame from ours at each turn); the turns reach it through
// gReads.
struct TReads {
  std::vector<uint8_t> frame, ours, peer;
  std::unique_ptr<TFrameStorage> storage;
  std::vector<uint8_t> peerBlock;  // the peer's own frames, where it has them apart
  uint32_t ourIndex = 0, peerIndex = StoredFrames / 2;
  bool failed = false;
  TReads(uint8_t mode, int32_t bits, bool packed)
      : frame(RandomBytes(FrameSamples * (bits > 8 ? 2 : 1))),
        ours(frame),
        peer(frame),
        storage(Storage(mode, bits, packed)) {}
};
TReads *gReads = nullptr;

void GetFrameTurn() {
  TReads &r = *gReads;
  if (!r.storage->GetFrame(r.ours.data(), r.ourIndex)) r.failed = true;
  r.ourIndex = (r.ourIndex + 1) % StoredFrames;
}

// Stores StoredFrames frames, then runs the turns.
void ReadsBody(benchmark::State &state, const std::vector<vmbench::TPeer> &peers, TReads &reads) {
  for (uint32_t i = 0; i < StoredFrames; ++i)
    if (!reads.storage->AddFrame(reads.frame.data())) return state.SkipWithError("AddFrame failed");
  gReads = &reads;
  vmbench::RunInTurn(state, GetFrameTurn, peers);
  gReads = nullptr;
  if (reads.failed) state.SkipWithError("a read failed");
  state.SetItemsProcessed(state.iterations());
}

// GetFrame of 10-bit packed frames from memory, and the plain loop unpacking the peer's own
// block of the same frames packed.
void PlainUnpackTurn() {
  TReads &r = *gReads;
  const size_t packed = PackedBytes(10, FrameSamples);
  PlainUnpack(10, r.peerBlock.data() + r.peerIndex * packed, reinterpret_cast<uint16_t *>(r.peer.data()),
              FrameSamples);
  r.peerIndex = (r.peerIndex + 1) % StoredFrames;
}

void PackedReadsBody(benchmark::State &state, const std::vector<vmbench::TPeer> &peers) {
  TReads reads(StorageMemory, 10, true);
  const size_t packed = PackedBytes(10, FrameSamples);
  reads.peerBlock.resize(StoredFrames * packed);
  for (uint32_t i = 0; i < StoredFrames; ++i)
    PlainPack(10, reinterpret_cast<const uint16_t *>(reads.frame.data()), reads.peerBlock.data() + i * packed,
              FrameSamples);
  ReadsBody(state, peers, reads);
}

// One 768 x 576 frame packed or unpacked by one instruction set's kernel, in turn with the
// plain loop that does the same and with memcpy of the unpacked frame (no packing: the bound).
struct TPackCase {
  std::vector<uint8_t> samples = RandomBytes(FrameSamples * 2), unpacked = samples, copy = samples;
  std::vector<uint8_t> packed;
  int bits;
  explicit TPackCase(int Bits) : packed(PackedBytes(Bits, FrameSamples)), bits(Bits) {
    PackSamples(bits, Words(samples), packed.data(), FrameSamples);
  }
  static uint16_t *Words(std::vector<uint8_t> &v) { return reinterpret_cast<uint16_t *>(v.data()); }
};
TPackCase *gPack = nullptr;

void RegisterPackKernels() {
  for (int bits : {10, 12})
    for (bool pack : {true, false})
      for (TKernelIsa isa : {TKernelIsa::Avx2, TKernelIsa::Sse2, TKernelIsa::Reference}) {
        if (!SelectPackIsa(isa)) continue;
        SelectPackIsa(BestKernelIsa());
        const std::string name = std::string(pack ? "PackSamples " : "UnpackSamples ") +
                                 std::to_string(bits) + "/" + KernelIsaName(isa);
        const vmbench::TRun plain =
            pack ? vmbench::TRun([] { PlainPack(gPack->bits, TPackCase::Words(gPack->samples), gPack->packed.data(), FrameSamples); })
                 : vmbench::TRun([] { PlainUnpack(gPack->bits, gPack->packed.data(), TPackCase::Words(gPack->unpacked), FrameSamples); });
        const vmbench::TRun ours =
            pack ? vmbench::TRun([] { PackSamples(gPack->bits, TPackCase::Words(gPack->samples), gPack->packed.data(), FrameSamples); })
                 : vmbench::TRun([] { UnpackSamples(gPack->bits, gPack->packed.data(), TPackCase::Words(gPack->unpacked), FrameSamples); });
        const double goal = isa == BestKernelIsa() ? 1.0 : 0;
        vmbench::RegisterInTurn(
            name,
            {{pack ? "plain packing loop" : "plain unpacking loop", plain, goal, ""},
             {"memcpy of the unpacked frame",
              [] { std::memcpy(gPack->copy.data(), gPack->samples.data(), gPack->samples.size()); }, 0,
              "no packing: the bound"}},
            [isa, bits, ours](benchmark::State &state, const std::vector<vmbench::TPeer> &peers) {
              TPackCase c(bits);
              gPack = &c;
              SelectPackIsa(isa);
              vmbench::RunInTurn(state, ours, peers);
              SelectPackIsa(BestKernelIsa());
              gPack = nullptr;
            });
      }
}

// ---- Disk mode, ours and its peers in turn, so that the load of other processes on the
// disk hits them alike ----

// The peers' files: plain O_DSYNC pwrite loops in the program's folder, like ours, into a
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
  return Folder().file("bench_pwrite_" + std::to_string(int(kind)) + ".tmp");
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

// GetFrame of unpacked frames from a buffer file against a plain pread of the same file
// (both from the page cache).

void PreadTurn() {
  TReads &r = *gReads;
  const uint64_t size = r.storage->F.FrameSize;
  if (!plat::ReadAt(r.storage->F.FileHandle, r.peer.data(), size, r.peerIndex * size)) r.failed = true;
  r.peerIndex = (r.peerIndex + 1) % StoredFrames;
}

void DiskReadsBody(benchmark::State &state, const std::vector<vmbench::TPeer> &peers) {
  TReads reads(StorageFile, 8, false);
  ReadsBody(state, peers, reads);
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

}  // namespace

int main(int argc, char **argv) {
  if (Folder().path().empty()) {
    std::fprintf(stderr, "cannot make a folder of this program's own\n");
    return 1;
  }
  if (vmbench::LongRunAsked(argc, argv))
    benchmark::RegisterBenchmark("BM_AddFrameDisk60s", BM_AddFrameDisk60s)->Iterations(1)->Unit(benchmark::kSecond);
  vmbench::RegisterInTurn("AddFrame memory", {{"memcpy into the block", MemcpyTurn, 0.9, ""}}, MemoryWritesBody);
  RegisterAllocations();
  RegisterDiskPairs();
  vmbench::RegisterInTurn("GetFrame packed 10", {{"plain unpacking loop", PlainUnpackTurn, 1.0, ""}},
                          PackedReadsBody);
  RegisterPackKernels();
  return vmbench::RunAndReport(argc, argv);
}
