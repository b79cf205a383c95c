// Recording buffer: AddFrame of 768 x 576 frames in memory mode against memcpy into a block,
// in disk mode against a plain O_DSYNC pwrite loop in the same folder, and GetFrame of
// 10-bit packed frames against an unpacked copy; the packing kernels of every instruction
// set beside memcpy. The table at the end gives each ratio to its peer, measured in this run
// (frames per second, within each repetition).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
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

// A buffer of 768 x 576 frames of `bits` that may take BlockBytes (also after a reset), in
// memory or in the temporary folder.
std::unique_ptr<TFrameStorage> Storage(uint8_t mode, int32_t bits, bool packed) {
  const plat::MemoryFigures memory{BlockBytes, plat::GlobalMemoryStatus().totalBytes};
  const plat::DiskFigures disk{BlockBytes, BlockBytes};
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

void BM_AddFrameDisk(benchmark::State &state) { AddFrames(state, StorageFile); }

// The same frames written with O_DSYNC into a file of the same folder, emptied as often as
// the buffer is reset.
void BM_PwriteFrames(benchmark::State &state) {
  const std::string name = DefaultTempDir() + "bench_pwrite.tmp";
  const std::vector<uint8_t> frame = RandomBytes(FrameSamples);
  const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_DSYNC, 0666);
  const size_t slots = BlockBytes / 442368;
  size_t slot = 0;
  for (auto _ : state) {
    if (slot == slots) {
      state.PauseTiming();
      if (ftruncate(fd, 0) != 0) state.SkipWithError("ftruncate failed");
      slot = 0;
      state.ResumeTiming();
    }
    if (pwrite(fd, frame.data(), frame.size(), off_t(slot * frame.size())) != ssize_t(frame.size()))
      state.SkipWithError("pwrite failed");
    ++slot;
  }
  close(fd);
  unlink(name.c_str());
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

BENCHMARK(BM_AddFrameMemory);
BENCHMARK(BM_MemcpyFrames);
BENCHMARK(BM_AddFrameDisk)->MinTime(3);
BENCHMARK(BM_PwriteFrames)->MinTime(3);
BENCHMARK(BM_GetFramePacked10);
BENCHMARK(BM_CopyUnpacked10);
BENCHMARK(BM_PackKernel)->ArgsProduct({{0, 1, 2}, {10, 12}, {1, 0}})->ArgNames({"isa", "bits", "pack"});
BENCHMARK(BM_MemcpyUnpackedFrame);

}  // namespace

int main(int argc, char **argv) {
  vmbench::CompareRuns("BM_AddFrameMemory", "BM_MemcpyFrames", "items_per_second");
  vmbench::CompareRuns("BM_AddFrameDisk", "BM_PwriteFrames", "items_per_second", 0.9);
  vmbench::CompareRuns("BM_GetFramePacked10", "BM_CopyUnpacked10", "items_per_second");
  for (int bits : {10, 12})
    for (int pack : {1, 0})
      for (int isa = 0; isa < 3; ++isa)
        vmbench::CompareRuns("BM_PackKernel/isa:" + std::to_string(isa) +
                                 "/bits:" + std::to_string(bits) + "/pack:" + std::to_string(pack),
                             "BM_MemcpyUnpackedFrame", "items_per_second");
  return vmbench::RunAndReport(argc, argv);
}
