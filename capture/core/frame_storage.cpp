// TFrameStorage: the recording buffer in memory or in a write-through file.
#include "frame_storage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "frame_storage_name.h"
#include "frame_storage_pack.h"
#include "vm_disk.h"
#include "vm_dynlib.h"
#include "vm_memory.h"

namespace {

// Whether frames of B bits are stored packed: packing applies to 10 and 12 bits only.
bool StoredPacked(int32_t B, bool Packed) { return Packed && (B == 10 || B == 12); }

// Bytes of one frame as stored; 0 for an empty or meaningless geometry.
uint64_t FrameBytes(int32_t W, int32_t H, int32_t B, bool Packed) {
  if (W <= 0 || H <= 0 || B <= 0) return 0;
  const uint64_t unpacked = uint64_t(W) * uint64_t(H) * uint64_t((B + 7) / 8);
  if (StoredPacked(B, Packed)) return unpacked * uint64_t(B / 2) / 8;
  return unpacked;
}

// What may be taken of `freeBytes` when `reserveBytes` must stay free.
uint64_t BoundedSpace(uint64_t freeBytes, uint64_t reserveBytes) {
  return freeBytes > reserveBytes ? std::min(freeBytes - reserveBytes, StorageMaxBytes) : 0;
}

// The folder whose file system holds `name`.
std::string DriveOf(const std::string &name) {
  const std::string dir = plat::ExtractFilePath(name);
  return dir.empty() ? "./" : dir;
}

}  // namespace

std::string DefaultTempDir() {
  const std::string dir = plat::SystemTempDir();
  return plat::DirectoryExists(dir) ? dir : "/";
}

TFrameStorage::TFrameStorage() {
  F.FrameSize = FrameBytes(F.Width, F.Height, F.Bits, F.Packed);
  F.FileName = DefaultTempDir() + StorageFileName;
}

TFrameStorage::~TFrameStorage() { Release(); }

bool TFrameStorage::PackedFrames() const { return StoredPacked(F.Bits, F.Packed); }

uint64_t TFrameStorage::UnpackedFrameBytes() const { return FrameBytes(F.Width, F.Height, F.Bits, false); }

// Disk mode reads and packs through the work buffer; it grows to one unpacked frame + 16 and
// never shrinks. A frame too large to be stored at all needs none.
void TFrameStorage::FitWork() {
  const uint64_t need = UnpackedFrameBytes() + 16;
  if (F.Allocation != StorageFile || F.WorkSize >= need) return;
  if (FrameBytes(F.Width, F.Height, F.Bits, F.Packed) > StorageMaxBytes) return;
  uint8_t *work = new (std::nothrow) uint8_t[need];
  if (!work) return;
  F.Work.reset(work);
  F.WorkSize = need;
}

// FrameSize and Capacity for the current geometry. In disk mode without a work buffer of
// one frame (it could not be had) nothing fits.
void TFrameStorage::UpdateCapacity() {
  F.FrameSize = FrameBytes(F.Width, F.Height, F.Bits, F.Packed);
  F.Capacity = CalcCapacity(F.Width, F.Height, F.Bits);
  if (F.Allocation == StorageFile && F.WorkSize < UnpackedFrameBytes()) F.Capacity = 0;
}

// Takes a frame format. Frames stored so far stay when they still are frames of it (same
// width, height, sample width and packing of what is stored); otherwise they are dropped.
// With nothing stored the buffer is refitted as for any change, which also tries again for
// a work buffer that could not be had before.
void TFrameStorage::SetFormat(int32_t W, int32_t H, int32_t B, bool Packed) {
  const bool sameFrames = F.Count > 0 && W == F.Width && H == F.Height && B == F.Bits &&
                          StoredPacked(B, Packed) == PackedFrames();
  F.Width = W;
  F.Height = H;
  F.Bits = B;
  F.Packed = Packed;
  if (sameFrames) return;
  FitWork();
  Reset();
}

void TFrameStorage::SetWidth(int32_t W) {
  if (W > 0) SetFormat(W / 8 * 8, F.Height, F.Bits, F.Packed);
}

void TFrameStorage::SetHeight(int32_t H) {
  if (H > 0) SetFormat(F.Width, H / 2 * 2, F.Bits, F.Packed);
}

void TFrameStorage::SetBits(int32_t B) {
  const bool taken = B == 8 || B == 10 || B == 12 || B == 24;
  SetFormat(F.Width, F.Height, taken ? B : F.Bits, F.Packed);
}

void TFrameStorage::SetPacked(bool Value) { SetFormat(F.Width, F.Height, F.Bits, Value); }

void TFrameStorage::SetAllocation(uint8_t Mode) {
  if (Mode == F.Allocation) return;
  Release();
  if (Mode == StorageFile) OpenFile(F.FileName);
  if (Mode == StorageMemory) AllocMemory();
}

void TFrameStorage::Reset() {
  if (F.Allocation == StorageNone) return;
  // The file is emptied, and the capacity follows the free space of this moment.
  if (F.Allocation == StorageFile && F.Count > 0) OpenFile(F.FileName);
  F.Count = 0;
  UpdateCapacity();
}

uint32_t TFrameStorage::CalcCapacity(int32_t W, int32_t H, int32_t B) const {
  const uint64_t slotBytes = (FrameBytes(W, H, B, F.Packed) + 15) / 16 * 16;
  if (F.Allocation == StorageNone || slotBytes == 0) return 0;
  return uint32_t(std::min<uint64_t>(F.CapacityBytes / slotBytes, UINT32_MAX));
}

void TFrameStorage::StoreFrame(uint8_t *Target, const void *Frame) {
  if (PackedFrames())
    PackSamples(F.Bits, static_cast<const uint16_t *>(Frame), Target, size_t(F.Width) * size_t(F.Height));
  else
    std::memcpy(Target, Frame, F.FrameSize);
}

void TFrameStorage::LoadFrame(void *Dest, const uint8_t *Stored) const {
  if (PackedFrames())
    UnpackSamples(F.Bits, Stored, static_cast<uint16_t *>(Dest), size_t(F.Width) * size_t(F.Height));
  else
    std::memcpy(Dest, Stored, F.FrameSize);
}

bool TFrameStorage::AddFrame(const void *Frame) {
  if (!Frame || F.Count >= F.Capacity) return false;
  const uint64_t offset = uint64_t(F.Count) * F.FrameSize;
  if (F.Allocation == StorageMemory) {
    StoreFrame(F.Memory + offset, Frame);
  } else {
    const void *bytes = Frame;
    if (PackedFrames()) {
      StoreFrame(F.Work.get(), Frame);
      bytes = F.Work.get();
    }
    // A frame counts only when all its bytes are written; after a failed or short write
    // (disk full) nothing more fits, and the frames before it stay as they are.
    if (!plat::WriteAt(F.FileHandle, bytes, F.FrameSize, offset)) {
      F.Capacity = F.Count;
      return false;
    }
  }
  ++F.Count;
  return true;
}

bool TFrameStorage::GetFrame(void *Dest, int64_t Index) {
  if (!Dest || Index < 0 || Index >= int64_t(F.Count)) return false;
  const uint64_t offset = uint64_t(Index) * F.FrameSize;
  if (F.Allocation == StorageMemory) {
    LoadFrame(Dest, F.Memory + offset);
    return true;
  }
  // A frame stored as it is read straight into Dest; a packed one through the work buffer.
  if (!PackedFrames()) return plat::ReadAt(F.FileHandle, Dest, F.FrameSize, offset);
  if (!plat::ReadAt(F.FileHandle, F.Work.get(), F.FrameSize, offset)) return false;
  LoadFrame(Dest, F.Work.get());
  return true;
}

std::string TFrameStorage::GetTempDir() const { return plat::ExtractFilePath(F.FileName); }

std::string TFrameStorage::GetTempFile() const { return F.FileName.substr(GetTempDir().size()); }

void TFrameStorage::SetSystemFiles(std::vector<std::string> Paths) { systemFiles_ = std::move(Paths); }

// `Name`, or the default name in its folder when it names a file of the system.
std::string TFrameStorage::SafeName(const std::string &Name) const {
  if (!IsSystemFile(Name, systemFiles_)) return Name;
  return plat::ExtractFilePath(Name) + StorageFileName;
}

// In disk mode a new name re-creates the file at once.
void TFrameStorage::Rename(const std::string &Name) {
  if (F.Allocation == StorageFile)
    OpenFile(Name);
  else
    F.FileName = SafeName(Name);
}

void TFrameStorage::SetTempDir(const std::string &Dir) {
  if (!plat::DirectoryExists(Dir)) return;
  Rename(plat::IncludeTrailingPathDelimiter(Dir) + GetTempFile());
}

void TFrameStorage::SetTempFile(const std::string &Name) {
  Rename(GetTempDir() + (PlainFileName(Name) ? Name : StorageFileName));
}

// Closes and deletes the buffer file, when one is held (a file another opener holds, or one
// put at its name since, is never ours to delete).
void TFrameStorage::DropFile() {
  plat::CloseAndDeleteFile(F.FileHandle, F.FileName);
  F.FileHandle = -1;
}

plat::DiskFigures TFrameStorage::DriveFigures() const {
  plat::DiskFigures disk;
  plat::GetDiskFigures(F.Drive, &disk);
  return disk;
}

int64_t TFrameStorage::GetDiskFree() const {
  if (F.Allocation == StorageFile) return int64_t(DriveFigures().freeBytes);
  if (F.Allocation == StorageMemory) {
    // What the buffer holds counts as free, unless the figures then exceed the machine.
    const plat::MemoryFigures memory = plat::GlobalMemoryStatus();
    const uint64_t sum = memory.availBytes + F.CapacityBytes;
    return int64_t(sum > memory.totalBytes ? memory.availBytes : sum);
  }
  return 0;
}

int64_t TFrameStorage::GetDiskSize() const {
  if (F.Allocation == StorageFile) return int64_t(DriveFigures().totalBytes);
  if (F.Allocation == StorageMemory) return int64_t(plat::GlobalMemoryStatus().totalBytes);
  return 0;
}

uint64_t TFrameStorage::MemoryBlockBytes() const {
  return BoundedSpace(plat::GlobalMemoryStatus().availBytes, F.MemoryReserve);
}

bool TFrameStorage::AllocMemory() {
  Release();  // a block or file held before would otherwise be lost
  const uint64_t sizeBytes = MemoryBlockBytes();
  if (sizeBytes == 0) return false;
  F.Memory = static_cast<uint8_t *>(plat::VirtualAlloc(sizeBytes));
  if (!F.Memory) return false;
  // The block comes with every page resident and zero (plat::VirtualAlloc), so that
  // recording meets no page faults.
  F.CapacityBytes = sizeBytes;
  F.Allocation = StorageMemory;
  F.Count = 0;
  UpdateCapacity();
  return true;
}

bool TFrameStorage::OpenFile(const std::string &Name) {
  if (F.Allocation == StorageMemory) Release();
  F.CapacityBytes = 0;
  F.Count = 0;
  F.Capacity = 0;
  DropFile();
  F.FileName = SafeName(Name);
  F.Drive = DriveOf(F.FileName);
  bool foreign = false;
  F.FileHandle = plat::CreateWriteThroughFile(F.FileName, GetTempFile() == StorageFileName, &foreign);
  // What lies at another name is not the buffer's: it keeps its bytes, and the default name
  // beside it takes the frames.
  if (foreign) {
    F.FileName = GetTempDir() + StorageFileName;
    F.FileHandle = plat::CreateWriteThroughFile(F.FileName, true);
  }
  if (F.FileHandle < 0) return false;
  F.CapacityBytes = BoundedSpace(DriveFigures().freeBytes, F.DiskReserve);
  F.Allocation = StorageFile;
  FitWork();
  UpdateCapacity();
  return true;
}

void TFrameStorage::Release() {
  DropFile();
  F.Work.reset();
  F.WorkSize = 0;
  if (F.Memory) plat::VirtualFree(F.Memory, F.CapacityBytes);
  F.Memory = nullptr;
  F.Allocation = StorageNone;
  F.CapacityBytes = 0;
  F.Count = 0;
  F.Capacity = 0;
}
