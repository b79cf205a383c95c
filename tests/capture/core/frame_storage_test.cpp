// TFrameStorage: frame sizes and capacity, which setter calls drop the stored frames, both
// allocation modes, packed round trips, 64-bit file offsets, reading back from the file, the
// buffer file's life and the names it takes, and a write that meets a full disk.
#include "frame_storage.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "test_env.h"
#include "vm_disk.h"
#include "vm_dynlib.h"
#include "vm_memory.h"

namespace {

constexpr uint64_t MiB = 1 << 20, GiB = uint64_t(1) << 30;
// Memory the tests let the buffer see, so that memory mode takes a small block.
constexpr plat::MemoryFigures TestMemory{24 * MiB, 64 * MiB};

using Bytes = std::vector<uint8_t>;

Bytes RandomFrame(size_t sizeBytes, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes frame(sizeBytes);
  for (uint8_t &b : frame) b = uint8_t(random());
  return frame;
}

// What reading a stored frame gives back: 10- and 12-bit samples lose their upper bits
// when packed.
Bytes Unpacked(const TFrameStorage &s, Bytes frame) {
  if (s.F.Packed && (s.F.Bits == 10 || s.F.Bits == 12))
    for (size_t i = 1; i < frame.size(); i += 2) frame[i] &= uint8_t((1 << (s.F.Bits - 8)) - 1);
  return frame;
}

size_t UnpackedBytes(const TFrameStorage &s) { return size_t(s.F.Width) * s.F.Height * ((s.F.Bits + 7) / 8); }

// Bytes of one stored frame of the buffer's format: 10- and 12-bit samples packed to 10/16
// and 12/16 of their unpacked size when packing is set.
uint64_t FrameBytesOf(const TFrameStorage &s) {
  const bool packed = s.F.Packed && (s.F.Bits == 10 || s.F.Bits == 12);
  return packed ? UnpackedBytes(s) * uint64_t(s.F.Bits) / 16 : UnpackedBytes(s);
}

Bytes Read(TFrameStorage &s, int64_t index) {
  Bytes frame(UnpackedBytes(s), 0xEE);
  EXPECT_TRUE(s.GetFrame(frame.data(), index)) << "frame " << index;
  return frame;
}

bool Exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

uint64_t FileBytes(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

struct TFormat {
  int32_t Bits;
  bool Packed;
};

const TFormat Formats[] = {{8, false}, {10, false}, {10, true}, {12, true}, {12, false}, {24, false}, {24, true}};

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = folder_.path() + "/";
    plat::SetMemoryFiguresOverride(&TestMemory);
  }
  void TearDown() override {
    plat::SetMemoryFiguresOverride(nullptr);
    plat::SetDiskFiguresOverride(nullptr);
  }

  // A buffer of that format whose file lives in this test's folder, allocated as `mode`.
  std::unique_ptr<TFrameStorage> Storage(int32_t w, int32_t h, int32_t bits, bool packed, uint8_t mode) {
    auto s = std::make_unique<TFrameStorage>();
    s->SetTempDir(dir_);
    s->SetAllocation(mode);
    s->SetWidth(w);
    s->SetHeight(h);
    s->SetBits(bits);
    s->SetPacked(packed);
    return s;
  }

  // A buffer file of 40 x 6 frames of that format, holding two random frames.
  struct TTwoFrames {
    std::unique_ptr<TFrameStorage> storage;
    Bytes first, second;
  };
  TTwoFrames TwoFramesOnDisk(const TFormat &f) {
    TTwoFrames t{Storage(40, 6, f.Bits, f.Packed, StorageFile), {}, {}};
    t.first = RandomFrame(UnpackedBytes(*t.storage), 1);
    t.second = RandomFrame(UnpackedBytes(*t.storage), 2);
    EXPECT_TRUE(t.storage->AddFrame(t.first.data()));
    EXPECT_TRUE(t.storage->AddFrame(t.second.data()));
    return t;
  }

  void SetDiskFree(uint64_t freeBytes) {
    const plat::DiskFigures disk{freeBytes, 2 * freeBytes};
    plat::SetDiskFiguresOverride(&disk);
  }

  TempDir folder_;
  std::string dir_;
};

TEST_F(StorageTest, CreatedEmptyWithTheDefaultFile) {
  TFrameStorage s;
  EXPECT_EQ(s.F.Width, 16);
  EXPECT_EQ(s.F.Height, 16);
  EXPECT_EQ(s.F.Bits, 8);
  EXPECT_FALSE(s.F.Packed);
  EXPECT_EQ(s.F.Allocation, StorageNone);
  EXPECT_EQ(s.F.Capacity, 0u);
  EXPECT_EQ(s.F.FileName, DefaultTempDir() + "framestorage.tmp");
  EXPECT_EQ(s.GetDiskFree(), 0);
  EXPECT_EQ(s.GetDiskSize(), 0);
  Bytes frame(256);
  EXPECT_FALSE(s.AddFrame(frame.data()));
  EXPECT_FALSE(s.GetFrame(frame.data(), 0));
}

struct TSizeCase {
  int32_t Width, Height, Bits;
  bool Packed;
  uint64_t FrameSize;
};

const TSizeCase SizeCases[] = {
    {768, 576, 8, false, 442368},  {768, 576, 10, true, 552960}, {768, 576, 12, true, 663552},
    {768, 576, 10, false, 884736}, {768, 576, 8, true, 442368},  {768, 576, 24, true, 1327104},
    {100, 7, 12, false, 96 * 6 * 2},
};

TEST_F(StorageTest, FrameSizeAndCapacityFollowTheFormat) {
  for (uint8_t mode : {StorageMemory, StorageFile}) {
    for (const TSizeCase &c : SizeCases) {
      auto s = Storage(c.Width, c.Height, c.Bits, c.Packed, mode);
      EXPECT_EQ(s->F.FrameSize, c.FrameSize) << c.Width << "x" << c.Height << "x" << c.Bits;
      EXPECT_EQ(s->F.Capacity, s->F.CapacityBytes / ((c.FrameSize + 15) / 16 * 16));
    }
  }
}

TEST_F(StorageTest, GeometrySettersRoundAndRefuse) {
  auto s = Storage(100, 7, 8, false, StorageMemory);
  EXPECT_EQ(s->F.Width, 96);
  EXPECT_EQ(s->F.Height, 6);
  s->SetWidth(0);
  s->SetWidth(-8);
  s->SetHeight(-2);
  EXPECT_EQ(s->F.Width, 96);
  EXPECT_EQ(s->F.Height, 6);

  s->SetWidth(5);
  EXPECT_EQ(s->F.Width, 0);
  EXPECT_EQ(s->F.FrameSize, 0u);
  EXPECT_EQ(s->F.Capacity, 0u);
  Bytes frame(16);
  EXPECT_FALSE(s->AddFrame(frame.data()));
}

// A setter drops the stored frames only when it changes what a stored frame is; given what
// the buffer already has (after rounding, or a refused value), it keeps them and changes
// nothing else. Packing changes a stored frame of 10 and 12 bits only.
enum class TSetter { Width, Height, Bits, Packed };

struct TSetterCase {
  TFormat Start;
  TSetter Setter;
  int32_t Value;
  bool Keeps;
  int32_t Width, Height, Bits;  // afterwards
  bool Packed;
};

void PrintTo(const TSetterCase &c, std::ostream *os) {
  const char *names[] = {"SetWidth", "SetHeight", "SetBits", "SetPacked"};
  *os << names[int(c.Setter)] << "(" << c.Value << ") on 40 x 6 x " << c.Start.Bits
      << (c.Start.Packed ? " packed" : "");
}

void Apply(TFrameStorage &s, TSetter setter, int32_t value) {
  switch (setter) {
    case TSetter::Width: s.SetWidth(value); break;
    case TSetter::Height: s.SetHeight(value); break;
    case TSetter::Bits: s.SetBits(value); break;
    case TSetter::Packed: s.SetPacked(value != 0); break;
  }
}

const TSetterCase SetterCases[] = {
    {{10, false}, TSetter::Width, 40, true, 40, 6, 10, false},
    {{10, false}, TSetter::Width, 47, true, 40, 6, 10, false},  // rounds down to 40
    {{10, false}, TSetter::Width, 0, true, 40, 6, 10, false},   // refused
    {{10, false}, TSetter::Width, -8, true, 40, 6, 10, false},
    {{10, false}, TSetter::Width, 39, false, 32, 6, 10, false},
    {{10, false}, TSetter::Width, 48, false, 48, 6, 10, false},
    {{10, false}, TSetter::Width, 5, false, 0, 6, 10, false},   // width 0: nothing fits
    {{10, false}, TSetter::Height, 6, true, 40, 6, 10, false},
    {{10, false}, TSetter::Height, 7, true, 40, 6, 10, false},  // rounds down to 6
    {{10, false}, TSetter::Height, -2, true, 40, 6, 10, false},
    {{10, false}, TSetter::Height, 5, false, 40, 4, 10, false},
    {{10, false}, TSetter::Height, 8, false, 40, 8, 10, false},
    {{10, false}, TSetter::Bits, 10, true, 40, 6, 10, false},
    {{10, false}, TSetter::Bits, 14, true, 40, 6, 10, false},   // refused: Bits stays
    {{10, false}, TSetter::Bits, 0, true, 40, 6, 10, false},
    {{10, false}, TSetter::Bits, 12, false, 40, 6, 12, false},  // same frame size, other samples
    {{10, false}, TSetter::Bits, 8, false, 40, 6, 8, false},
    {{12, true}, TSetter::Bits, 10, false, 40, 6, 10, true},
    {{8, false}, TSetter::Bits, 24, false, 40, 6, 24, false},
    {{10, false}, TSetter::Packed, 0, true, 40, 6, 10, false},
    {{12, true}, TSetter::Packed, 1, true, 40, 6, 12, true},
    {{10, false}, TSetter::Packed, 1, false, 40, 6, 10, true},
    {{12, true}, TSetter::Packed, 0, false, 40, 6, 12, false},
    {{8, false}, TSetter::Packed, 1, true, 40, 6, 8, true},     // 8 and 24 bits are never packed
    {{24, true}, TSetter::Packed, 0, true, 40, 6, 24, false},
};

class SetterTest : public StorageTest, public ::testing::WithParamInterface<TSetterCase> {};

TEST_P(SetterTest, DropsTheFramesOnlyWhenAStoredFrameChanges) {
  const TSetterCase &c = GetParam();
  for (uint8_t mode : {StorageMemory, StorageFile}) {
    SCOPED_TRACE(mode == StorageMemory ? "memory" : "disk");
    auto s = Storage(40, 6, c.Start.Bits, c.Start.Packed, mode);
    const Bytes first = RandomFrame(UnpackedBytes(*s), 1), second = RandomFrame(UnpackedBytes(*s), 2);
    ASSERT_TRUE(s->AddFrame(first.data()));
    ASSERT_TRUE(s->AddFrame(second.data()));
    const uint64_t frameSize = s->F.FrameSize, capacityBytes = s->F.CapacityBytes;
    const uint32_t capacity = s->F.Capacity;
    const Bytes firstBack = Read(*s, 0), secondBack = Read(*s, 1);

    Apply(*s, c.Setter, c.Value);
    EXPECT_EQ(s->F.Width, c.Width);
    EXPECT_EQ(s->F.Height, c.Height);
    EXPECT_EQ(s->F.Bits, c.Bits);
    EXPECT_EQ(s->F.Packed, c.Packed);
    EXPECT_EQ(s->F.Allocation, mode);
    const Bytes third = RandomFrame(UnpackedBytes(*s), 3);
    if (c.Keeps) {
      EXPECT_EQ(s->F.Count, 2u);
      EXPECT_EQ(s->F.FrameSize, frameSize);
      EXPECT_EQ(s->F.Capacity, capacity);
      EXPECT_EQ(s->F.CapacityBytes, capacityBytes);
      if (mode == StorageFile) {
        EXPECT_EQ(FileBytes(s->F.FileName), 2 * s->F.FrameSize);
      }
      EXPECT_EQ(Read(*s, 0), firstBack);
      EXPECT_EQ(Read(*s, 1), secondBack);
      // Recording goes on behind the kept frames.
      ASSERT_TRUE(s->AddFrame(third.data()));
      EXPECT_EQ(Read(*s, 2), Unpacked(*s, third));
      EXPECT_EQ(Read(*s, 0), firstBack);
      continue;
    }
    EXPECT_EQ(s->F.Count, 0u);
    EXPECT_EQ(s->F.FrameSize, FrameBytesOf(*s));
    EXPECT_EQ(s->F.Capacity, s->CalcCapacity(s->F.Width, s->F.Height, s->F.Bits));
    if (mode == StorageFile) {
      EXPECT_EQ(FileBytes(s->F.FileName), 0u);
    }
    Bytes dest(64);
    EXPECT_FALSE(s->GetFrame(dest.data(), 0));
    if (s->F.FrameSize == 0) {
      EXPECT_FALSE(s->AddFrame(third.data()));
      continue;
    }
    // The next recording is one of the new format.
    ASSERT_TRUE(s->AddFrame(third.data()));
    EXPECT_EQ(Read(*s, 0), Unpacked(*s, third));
  }
}

INSTANTIATE_TEST_SUITE_P(SameAndChangedValues, SetterTest, ::testing::ValuesIn(SetterCases));

// Recording anew starts with Reset: the same format given again afterwards keeps the
// buffer empty.
TEST_F(StorageTest, ResetThenTheSameFormatStartsEmpty) {
  for (uint8_t mode : {StorageMemory, StorageFile}) {
    auto s = Storage(40, 6, 10, true, mode);
    const Bytes frame = RandomFrame(UnpackedBytes(*s), 1);
    ASSERT_TRUE(s->AddFrame(frame.data()));
    s->Reset();
    s->SetWidth(40);
    s->SetHeight(6);
    s->SetBits(10);
    EXPECT_EQ(s->F.Count, 0u);
    Bytes dest(UnpackedBytes(*s));
    EXPECT_FALSE(s->GetFrame(dest.data(), 0));
    if (mode == StorageFile) {
      EXPECT_EQ(FileBytes(s->F.FileName), 0u);
    }
  }
}

TEST_F(StorageTest, CapacityRoundsTheSlotTo16ButFramesLie24Apart) {
  auto s = Storage(8, 2, 12, true, StorageMemory);  // 16 samples of 12 bits: 24 bytes
  ASSERT_EQ(s->F.FrameSize, 24u);
  EXPECT_EQ(s->F.Capacity, s->F.CapacityBytes / 32);
  EXPECT_EQ(s->CalcCapacity(768, 576, 8), s->F.CapacityBytes / 442368);

  Bytes first = RandomFrame(32, 1), second = RandomFrame(32, 2);
  ASSERT_TRUE(s->AddFrame(first.data()));
  ASSERT_TRUE(s->AddFrame(second.data()));
  // The second frame starts at byte 24 of the block: sample 0 of 12 bits, then sample 1.
  EXPECT_EQ(s->F.Memory[24], second[0]);
  EXPECT_EQ(s->F.Memory[25], uint8_t((second[1] & 0x0F) | (second[2] << 4)));
  EXPECT_EQ(Read(*s, 0), Unpacked(*s, first));
  EXPECT_EQ(Read(*s, 1), Unpacked(*s, second));
}

TEST_F(StorageTest, PackedLayoutsInTheBuffer) {
  struct {
    int32_t Bits;
    std::vector<uint16_t> Samples;
    Bytes Packed;
  } cases[] = {
      {10, {0x3FF, 0, 0x3FF, 0}, {0xFF, 0x03, 0xF0, 0x3F, 0x00}},
      {12, {0xABC, 0x123}, {0xBC, 0x3A, 0x12}},
  };
  for (const auto &c : cases) {
    for (uint8_t mode : {StorageMemory, StorageFile}) {
      auto s = Storage(8, 2, c.Bits, true, mode);
      std::vector<uint16_t> frame;
      while (frame.size() < 16) frame.insert(frame.end(), c.Samples.begin(), c.Samples.end());
      ASSERT_TRUE(s->AddFrame(frame.data()));
      Bytes stored(s->F.FrameSize);
      if (mode == StorageMemory)
        std::copy_n(s->F.Memory, stored.size(), stored.begin());
      else
        ASSERT_EQ(pread(s->F.FileHandle, stored.data(), stored.size(), 0), ssize_t(stored.size()));
      EXPECT_TRUE(std::equal(c.Packed.begin(), c.Packed.end(), stored.begin())) << c.Bits << " bits";
      std::vector<uint16_t> back(16);
      ASSERT_TRUE(s->GetFrame(back.data(), 0));
      EXPECT_EQ(back, frame);
    }
  }
}

TEST_F(StorageTest, FramesComeBackInBothModes) {
  for (uint8_t mode : {StorageMemory, StorageFile}) {
    for (const TFormat &f : Formats) {
      auto s = Storage(40, 6, f.Bits, f.Packed, mode);
      std::vector<Bytes> frames;
      for (uint32_t i = 0; i < 3; ++i) {
        frames.push_back(RandomFrame(UnpackedBytes(*s), i));
        ASSERT_TRUE(s->AddFrame(frames.back().data()));
      }
      EXPECT_EQ(s->F.Count, 3u);
      for (int i = 2; i >= 0; --i)
        EXPECT_EQ(Read(*s, i), Unpacked(*s, frames[i])) << "mode " << int(mode) << ", bits " << f.Bits;
      if (mode == StorageFile) {
        EXPECT_EQ(FileBytes(s->F.FileName), 3 * s->F.FrameSize);
      }
    }
  }
}

// Frames stored as they are come from the file straight into Dest; only packed frames pass
// through the work buffer to be unpacked.
TEST_F(StorageTest, DiskReadsFramesStoredAsTheyAreStraightIntoDest) {
  for (const TFormat &f : Formats) {
    auto [s, first, second] = TwoFramesOnDisk(f);
    std::fill_n(s->F.Work.get(), s->F.WorkSize, uint8_t(0xA5));
    EXPECT_EQ(Read(*s, 1), Unpacked(*s, second)) << f.Bits << " bits";
    const bool packed = f.Packed && (f.Bits == 10 || f.Bits == 12);
    const bool workUntouched =
        std::all_of(s->F.Work.get(), s->F.Work.get() + s->F.WorkSize, [](uint8_t b) { return b == 0xA5; });
    EXPECT_EQ(workUntouched, !packed) << f.Bits << " bits, packed " << f.Packed;
    EXPECT_EQ(Read(*s, 0), Unpacked(*s, first)) << f.Bits << " bits";
  }
}

// A frame the file no longer holds whole is not handed out; the frames before it still are.
TEST_F(StorageTest, AFrameThatCannotBeReadWholeGivesFalse) {
  for (const TFormat &f : Formats) {
    auto [s, first, second] = TwoFramesOnDisk(f);
    ASSERT_EQ(ftruncate(s->F.FileHandle, off_t(s->F.FrameSize * 3 / 2)), 0);
    Bytes dest(UnpackedBytes(*s));
    EXPECT_FALSE(s->GetFrame(dest.data(), 1)) << f.Bits << " bits, packed " << f.Packed;
    EXPECT_EQ(Read(*s, 0), Unpacked(*s, first)) << f.Bits << " bits, packed " << f.Packed;
  }
}

TEST_F(StorageTest, IndexOutOfRangeLeavesDestUntouched) {
  auto s = Storage(16, 2, 8, false, StorageMemory);
  Bytes frame = RandomFrame(32, 1);
  ASSERT_TRUE(s->AddFrame(frame.data()));
  Bytes dest(32, 0xEE);
  for (int64_t index : {int64_t(-1), int64_t(1), int64_t(0x100000000)})
    EXPECT_FALSE(s->GetFrame(dest.data(), index)) << index;
  EXPECT_EQ(dest, Bytes(32, 0xEE));
}

TEST_F(StorageTest, FullBufferRefusesAndKeepsCount) {
  for (uint8_t mode : {StorageMemory, StorageFile}) {
    // Room for three 256-byte frames and a little more.
    const uint64_t roomBytes = 3 * 256 + 100;
    SetDiskFree(10 * GiB);
    auto s = std::make_unique<TFrameStorage>();
    s->SetTempDir(dir_);
    s->F.MemoryReserve = TestMemory.availBytes - roomBytes;
    s->F.DiskReserve = 10 * GiB - roomBytes;
    s->SetAllocation(mode);
    ASSERT_EQ(s->F.Capacity, 3u);
    std::vector<Bytes> frames;
    for (uint32_t i = 0; i < 3; ++i) {
      frames.push_back(RandomFrame(256, i));
      ASSERT_TRUE(s->AddFrame(frames.back().data()));
    }
    Bytes extra = RandomFrame(256, 9);
    EXPECT_FALSE(s->AddFrame(extra.data()));
    EXPECT_EQ(s->F.Count, 3u);
    EXPECT_EQ(Read(*s, 2), frames[2]);
  }
}

TEST_F(StorageTest, MemoryModeTakesAvailableLessReserve) {
  auto s = std::make_unique<TFrameStorage>();
  s->F.MemoryReserve = 4 * MiB;
  s->SetAllocation(StorageMemory);
  ASSERT_EQ(s->F.Allocation, StorageMemory);
  EXPECT_EQ(s->F.CapacityBytes, 20 * MiB);
  EXPECT_EQ(s->F.Memory[0], 0);
  EXPECT_EQ(s->F.Memory[20 * MiB - 1], 0);
  // What the buffer holds counts as free, unless the sum would exceed the machine.
  EXPECT_EQ(s->GetDiskFree(), int64_t(24 * MiB + 20 * MiB));
  EXPECT_EQ(s->GetDiskSize(), int64_t(64 * MiB));
  const plat::MemoryFigures tight{24 * MiB, 30 * MiB};
  plat::SetMemoryFiguresOverride(&tight);
  EXPECT_EQ(s->GetDiskFree(), int64_t(24 * MiB));

  s->SetAllocation(StorageNone);
  EXPECT_EQ(s->F.Memory, nullptr);
  EXPECT_EQ(s->F.CapacityBytes, 0u);
}

TEST_F(StorageTest, ReserveAboveAvailableMemoryLeavesNoAllocation) {
  auto s = std::make_unique<TFrameStorage>();
  s->F.MemoryReserve = TestMemory.availBytes;
  s->SetAllocation(StorageMemory);
  EXPECT_EQ(s->F.Allocation, StorageNone);
  EXPECT_EQ(s->F.Capacity, 0u);
  EXPECT_EQ(s->CalcCapacity(16, 16, 8), 0u);
}

TEST_F(StorageTest, DiskCapacityIsFreeLessReserveBoundedBelow4GiB) {
  struct {
    uint64_t FreeBytes, ReserveBytes, CapacityBytes;
  } cases[] = {
      {10 * GiB, 1 * GiB, 0xFFFFFFF0},
      {3 * GiB, 1 * GiB, 2 * GiB},
      {1 * GiB, 1 * GiB, 0},
      {1 * GiB, 2 * GiB, 0},
  };
  for (const auto &c : cases) {
    SetDiskFree(c.FreeBytes);
    TFrameStorage s;
    s.SetTempDir(dir_);
    s.F.DiskReserve = c.ReserveBytes;
    s.SetAllocation(StorageFile);
    ASSERT_EQ(s.F.Allocation, StorageFile);
    EXPECT_EQ(s.F.CapacityBytes, c.CapacityBytes);
    EXPECT_EQ(s.F.Capacity, c.CapacityBytes / 256);
    EXPECT_EQ(s.GetDiskFree(), int64_t(c.FreeBytes));
    EXPECT_EQ(s.GetDiskSize(), int64_t(2 * c.FreeBytes));
  }
}

TEST_F(StorageTest, RealDiskFiguresOfTheFilesFolder) {
  auto s = Storage(16, 2, 8, false, StorageFile);
  EXPECT_GT(s->GetDiskSize(), 0);
  EXPECT_GT(s->GetDiskFree(), 0);
  EXPECT_LE(s->GetDiskFree(), s->GetDiskSize());
  EXPECT_GT(s->F.Capacity, 0u);
}

TEST_F(StorageTest, ReadingBetweenAppendsKeepsTheWritePosition) {
  auto s = Storage(768, 576, 10, true, StorageFile);
  const Bytes first = RandomFrame(UnpackedBytes(*s), 1), second = RandomFrame(UnpackedBytes(*s), 2);
  ASSERT_TRUE(s->AddFrame(first.data()));
  EXPECT_EQ(Read(*s, 0), Unpacked(*s, first));
  ASSERT_TRUE(s->AddFrame(second.data()));
  EXPECT_EQ(Read(*s, 1), Unpacked(*s, second));
  EXPECT_EQ(Read(*s, 0), Unpacked(*s, first));
  EXPECT_EQ(FileBytes(s->F.FileName), 2 * s->F.FrameSize);
}

TEST_F(StorageTest, FramesBeyond2GiBAreReadFromTheirOwnOffset) {
  SetDiskFree(10 * GiB);
  auto s = Storage(768, 576, 8, false, StorageFile);
  const Bytes first = RandomFrame(UnpackedBytes(*s), 1), far = RandomFrame(UnpackedBytes(*s), 2);
  ASSERT_TRUE(s->AddFrame(first.data()));
  // As though the frames up to just past 3 GiB were stored: the file keeps a hole there.
  const uint32_t farIndex = uint32_t(3 * GiB / s->F.FrameSize) + 1;
  ASSERT_LT(farIndex, s->F.Capacity);
  s->F.Count = farIndex;
  ASSERT_TRUE(s->AddFrame(far.data()));

  const uint64_t farOffset = uint64_t(farIndex) * s->F.FrameSize;
  EXPECT_EQ(FileBytes(s->F.FileName), farOffset + s->F.FrameSize);
  Bytes onDisk(far.size());
  ASSERT_EQ(pread(s->F.FileHandle, onDisk.data(), onDisk.size(), off_t(farOffset)), ssize_t(onDisk.size()));
  EXPECT_EQ(onDisk, far);
  EXPECT_EQ(Read(*s, farIndex), far);
  EXPECT_EQ(Read(*s, 0), first);
}

TEST_F(StorageTest, ResetWithoutAllocationKeepsTheOldFrameSize) {
  TFrameStorage s;
  s.SetWidth(768);
  s.SetHeight(576);
  s.Reset();
  EXPECT_EQ(s.F.FrameSize, 256u);
  EXPECT_EQ(s.F.Capacity, 0u);
  // Allocating later sizes the frames for the geometry set before.
  s.SetAllocation(StorageMemory);
  EXPECT_EQ(s.F.FrameSize, 442368u);
  const Bytes frame = RandomFrame(442368, 1);
  ASSERT_TRUE(s.AddFrame(frame.data()));
  EXPECT_EQ(Read(s, 0), frame);
}

// Whether another opener could take the file for itself now.
bool LockedByOther(const std::string &path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return locked;
}

TEST_F(StorageTest, BufferFileLivesOnlyInDiskMode) {
  auto s = Storage(16, 2, 8, false, StorageFile);
  const std::string name = dir_ + "framestorage.tmp";
  ASSERT_EQ(s->F.FileName, name);
  EXPECT_TRUE(LockedByOther(name));
  const Bytes frame = RandomFrame(32, 1);
  ASSERT_TRUE(s->AddFrame(frame.data()));
  s->Reset();
  EXPECT_EQ(FileBytes(name), 0u);
  EXPECT_EQ(s->F.Count, 0u);
  EXPECT_GT(s->F.Capacity, 0u);

  s->SetAllocation(StorageMemory);
  EXPECT_FALSE(Exists(name));
  s->SetAllocation(StorageFile);
  EXPECT_TRUE(Exists(name));
  s.reset();
  EXPECT_FALSE(Exists(name));
}

TEST_F(StorageTest, FolderAndFileNameChanges) {
  auto s = Storage(16, 2, 8, false, StorageFile);
  const std::string other = dir_ + "other";
  ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
  const Bytes frame = RandomFrame(32, 1);
  ASSERT_TRUE(s->AddFrame(frame.data()));

  s->SetTempDir(dir_ + "missing");
  EXPECT_EQ(s->F.FileName, dir_ + "framestorage.tmp");
  EXPECT_EQ(s->F.Count, 1u);

  s->SetTempDir(other);  // no trailing "/"
  EXPECT_EQ(s->GetTempDir(), other + "/");
  EXPECT_EQ(s->GetTempFile(), "framestorage.tmp");
  EXPECT_FALSE(Exists(dir_ + "framestorage.tmp"));
  EXPECT_TRUE(Exists(other + "/framestorage.tmp"));
  EXPECT_EQ(s->F.Count, 0u);

  s->SetTempFile("rec.bin");
  EXPECT_EQ(s->F.FileName, other + "/rec.bin");
  EXPECT_TRUE(Exists(other + "/rec.bin"));
  EXPECT_FALSE(Exists(other + "/framestorage.tmp"));
  s->SetTempFile("");
  EXPECT_EQ(s->F.FileName, other + "/framestorage.tmp");

  s->SetAllocation(StorageNone);  // without allocation only the name changes
  s->SetTempFile("idle.bin");
  EXPECT_EQ(s->F.FileName, other + "/idle.bin");
  EXPECT_FALSE(Exists(other + "/idle.bin"));
}

TEST_F(StorageTest, FileThatCannotBeCreatedLeavesDiskModeWithoutCapacity) {
  auto s = Storage(16, 2, 8, false, StorageFile);
  const std::string blocked = dir_ + "blocked";
  ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((blocked + "/framestorage.tmp").c_str(), 0755), 0);  // a folder holds the name
  s->SetTempDir(blocked);
  EXPECT_EQ(s->F.Allocation, StorageFile);
  EXPECT_EQ(s->F.FileHandle, -1);
  EXPECT_EQ(s->F.Capacity, 0u);
  const Bytes frame = RandomFrame(32, 1);
  EXPECT_FALSE(s->AddFrame(frame.data()));
  s->SetTempDir(dir_);
  EXPECT_EQ(s->F.FileName, dir_ + "framestorage.tmp");
  EXPECT_GT(s->F.Capacity, 0u);
  EXPECT_TRUE(s->AddFrame(frame.data()));

  // From no allocation, a failed creation keeps none.
  TFrameStorage t;
  t.SetTempDir(blocked);
  t.SetAllocation(StorageFile);
  EXPECT_EQ(t.F.Allocation, StorageNone);
}

TEST_F(StorageTest, AFileInUseIsNeitherTakenNorEmptied) {
  auto first = Storage(16, 2, 8, false, StorageFile);
  const Bytes frame = RandomFrame(32, 1);
  ASSERT_TRUE(first->AddFrame(frame.data()));

  auto second = Storage(16, 2, 8, false, StorageFile);
  EXPECT_EQ(second->F.Allocation, StorageNone);
  EXPECT_EQ(second->F.Capacity, 0u);
  second.reset();
  EXPECT_EQ(FileBytes(first->F.FileName), 32u);
  EXPECT_EQ(Read(*first, 0), frame);
}

std::string NameOf(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// An installation in inst/ (the settings, the library beside them, a device library, a file
// named as the program, a leftover of a settings save) and files of the user's around it.
// Each name is set as the recording file's name, in inst/ or in a link to it; the recording
// goes to the default name in that folder unless the name is one the buffer may take, and
// every other file keeps its bytes.
TEST_F(StorageTest, TheRecordingFileIsAPlainNameAndNeverAFileOfTheSystem) {
  const std::string inst = dir_ + "inst/", program = NameOf(plat::ProgramPath());
  ASSERT_FALSE(program.empty());
  ASSERT_EQ(mkdir(inst.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((inst + "sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink(inst.c_str(), (dir_ + "alias").c_str()), 0);
  for (const char *name : {"Vidmora.ini", "Vidmora.sav", "Vidmora.so", "Zy310vx.so", "Vidmora.ini.saving-Ab12Cd",
                           "notes.txt", "sub/file"})
    WriteFileBytes(inst + name, std::string("the bytes of ") + name);
  WriteFileBytes(inst + program, "the program's bytes");
  WriteFileBytes(dir_ + "victim.txt", "the victim's bytes");
  const std::vector<std::string> system = {inst + "Vidmora.ini", inst + "Vidmora.sav", inst + "Vidmora.so"};
  const std::string made = "framestorage.tmp";
  const struct Row {
    std::string name;
    std::string folder;  // the recording folder, below this test's folder
    std::string taken;   // the recording file's name in that folder
  } rows[] = {
      {"Vidmora.ini", "inst/", made},
      {"Vidmora.sav", "inst/", made},
      {"Vidmora.so", "inst/", made},
      {"Zy310vx.so", "inst/", made},
      {"zy310vx.SO", "inst/", made},  // the device search matches the suffix in any letter case
      {"Zy310vx.so", "alias/", made},
      {"zy999.so", "alias/", made},  // not there yet, but the device search would take it
      {"Vidmora.sav", "alias/", made},
      {program, "inst/", made},
      {"Vidmora.ini.saving-Ab12Cd", "inst/", made},
      {"Vidmora.sav.saving-Xy34Zw", "inst/", made},  // not there yet, but a save's own name
      {"../victim.txt", "inst/", made},
      {dir_ + "victim.txt", "inst/", made},
      {"sub/file", "inst/", made},
      {"sub/", "inst/", made},
      {".", "inst/", made},
      {"..", "inst/", made},
      {"", "inst/", made},
      {"notes.txt", "inst/", made},  // a file of the user's, not a recording file
      {"rec.bin", "inst/", "rec.bin"},
      {"Vidmora.ini", "", "Vidmora.ini"},  // outside the installation a name of its own
  };
  const auto before = FilesUnder(dir_);
  const Bytes frame = RandomFrame(32, 3);
  for (const Row &r : rows) {
    SCOPED_TRACE("\"" + r.name + "\" in \"" + r.folder + "\"");
    {
      TFrameStorage s;
      s.SetSystemFiles(system);
      s.SetTempDir(dir_ + r.folder);
      s.SetTempFile(r.name);
      s.SetAllocation(StorageFile);
      s.SetWidth(16);
      s.SetHeight(2);
      EXPECT_EQ(s.GetTempFile(), r.taken);
      EXPECT_EQ(plat::ExtractFilePath(s.F.FileName), dir_ + r.folder);
      ASSERT_TRUE(s.AddFrame(frame.data()));
      EXPECT_EQ(ReadFileBytes(s.F.FileName), std::string(frame.begin(), frame.end()));
      EXPECT_EQ(Read(s, 0), frame);
    }
    EXPECT_EQ(FilesUnder(dir_), before) << "every other file as it was, and the recording file gone";
  }
}

// The names of the running program and of a loaded library are refused in their own
// folders also where the name rule alone would take them. Only the names are looked at:
// without allocation nothing is opened there.
TEST_F(StorageTest, TheProgramAndLoadedLibrariesAreKnownByIdentity) {
  Dl_info libc{};
  ASSERT_NE(dladdr(reinterpret_cast<const void *>(&fclose), &libc), 0);
  ASSERT_NE(libc.dli_fname, nullptr);
  for (const std::string &file : {plat::ProgramPath(), std::string(libc.dli_fname)}) {
    SCOPED_TRACE(file);
    TFrameStorage s;
    s.SetTempDir(plat::ExtractFilePath(file));
    s.SetTempFile(NameOf(file));
    EXPECT_EQ(s.F.FileName, plat::ExtractFilePath(file) + "framestorage.tmp");
  }
}

// A recording file left by a run that ended without its shutdown is taken again and
// emptied; a file of the same name and bytes that the buffer did not make keeps them.
TEST_F(StorageTest, ARecordingFileLeftByAnEarlierRunIsTakenAgain) {
  const std::string left = dir_ + "left.bin", other = dir_ + "other.bin";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto s = std::make_unique<TFrameStorage>();
    s->SetTempDir(dir_);
    s->SetTempFile("left.bin");
    s->SetAllocation(StorageFile);
    const Bytes frame(256, 0x11);
    _exit(s->AddFrame(frame.data()) ? 0 : 1);  // no shutdown: the file stays
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(FileBytes(left), 256u);
  WriteFileBytes(other, ReadFileBytes(left));
  struct stat was;
  ASSERT_EQ(stat(left.c_str(), &was), 0);

  for (const std::string &name : {left, other}) {
    SCOPED_TRACE(name);
    TFrameStorage s;
    s.SetTempDir(dir_);
    s.SetTempFile(NameOf(name));
    s.SetAllocation(StorageFile);
    const bool ours = name == left;
    EXPECT_EQ(s.F.FileName, ours ? left : dir_ + "framestorage.tmp");
    EXPECT_GT(s.F.Capacity, 0u);
    struct stat now;
    ASSERT_EQ(stat(name.c_str(), &now), 0);
    if (ours) {
      EXPECT_EQ(now.st_ino, was.st_ino) << "the same file, emptied";
    }
    EXPECT_EQ(FileBytes(name), ours ? 0u : 256u);
  }
  EXPECT_FALSE(Exists(left)) << "the buffer's own file goes at its shutdown";
  EXPECT_EQ(ReadFileBytes(other), std::string(256, 0x11));
}

// A file put at the recording file's name while the buffer holds it (moved over it) is not
// the buffer's file: the shutdown leaves it.
TEST_F(StorageTest, AFileMovedOverTheRecordingFileKeepsItsBytes) {
  auto s = Storage(16, 2, 8, false, StorageFile);
  WriteFileBytes(dir_ + "moved", "moved bytes");
  ASSERT_EQ(rename((dir_ + "moved").c_str(), s->F.FileName.c_str()), 0);
  const std::string name = s->F.FileName;
  s.reset();
  EXPECT_EQ(ReadFileBytes(name), "moved bytes");
}

TEST_F(StorageTest, DiskFullEndsRecordingWithEveryEarlierFrameIntact) {
  for (bool packed : {false, true}) {
    auto s = Storage(768, 576, 10, packed, StorageFile);
    std::vector<Bytes> frames;
    {
      FileSizeLimit limit(s->F.FrameSize * 5 / 2);  // room for two and a half frames
      for (uint32_t i = 0; i < 3; ++i) {
        frames.push_back(RandomFrame(UnpackedBytes(*s), i));
        EXPECT_EQ(s->AddFrame(frames.back().data()), i < 2) << "frame " << i;
      }
      EXPECT_EQ(s->F.Count, 2u);
      EXPECT_EQ(s->F.Capacity, 2u);
      EXPECT_FALSE(s->AddFrame(frames[0].data()));
    }
    EXPECT_FALSE(s->AddFrame(frames[0].data()));  // full until the next reset
    // The format it already has, given again, neither frees the file nor empties it.
    s->SetWidth(768);
    s->SetHeight(576);
    s->SetBits(10);
    s->SetPacked(packed);
    EXPECT_EQ(s->F.Count, 2u);
    EXPECT_FALSE(s->AddFrame(frames[0].data()));
    EXPECT_EQ(Read(*s, 0), Unpacked(*s, frames[0]));
    EXPECT_EQ(Read(*s, 1), Unpacked(*s, frames[1]));
    s->Reset();
    EXPECT_TRUE(s->AddFrame(frames[2].data()));
  }
}

TEST_F(StorageTest, DefaultFolderIsTheSystemTemporaryFolder) {
  {
    const ScopedEnv tmp("TMPDIR", dir_.substr(0, dir_.size() - 1));
    EXPECT_EQ(DefaultTempDir(), dir_);
  }
  const ScopedEnv tmp("TMPDIR", dir_ + "missing");
  EXPECT_EQ(DefaultTempDir(), "/tmp/");
}

}  // namespace
