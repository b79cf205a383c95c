// TFrameStorage: the recording buffer. A fixed-size slot array of frames of one geometry and
// sample width, held in one committed memory block or in one write-through file; frames are
// appended while recording (10- and 12-bit frames packed when asked) and read back by index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vm_disk.h"

// Allocation modes.
enum : uint8_t { StorageNone = 0, StorageFile = 1, StorageMemory = 2 };

// The most bytes the buffer takes for its frames, on disk and in memory (4 GiB - 16).
constexpr uint64_t StorageMaxBytes = 0xFFFFFFF0;

// Default name of the buffer file.
inline constexpr const char *StorageFileName = "framestorage.tmp";

struct TFrameStorageFields {
  int32_t Width = 16;   // samples per row, a multiple of 8
  int32_t Height = 16;  // rows, even
  int32_t Bits = 8;     // sample width: 8, 10, 12 or 24
  bool Packed = false;  // store 10- and 12-bit frames packed
  uint8_t Allocation = StorageNone;
  uint64_t FrameSize = 0;    // bytes of one stored frame; frame i starts at i * FrameSize
  uint32_t Count = 0;        // frames stored since the last reset
  uint32_t Capacity = 0;     // frames that fit
  uint64_t CapacityBytes = 0;
  uint8_t *Memory = nullptr;          // memory mode: the block, CapacityBytes long
  std::unique_ptr<uint8_t[]> Work;    // disk mode: one unpacked frame + 16 bytes, at least
  uint64_t WorkSize = 0;
  int FileHandle = -1;    // the open buffer file; -1 when none
  std::string Drive;      // folder whose file system holds the buffer file
  std::string FileName;   // full path of the buffer file
  uint64_t MemoryReserve = 0;  // bytes of physical memory to leave free (memory mode)
  uint64_t DiskReserve = 0;    // bytes of disk space to leave free (disk mode)
};

class TFrameStorage {
 public:
  TFrameStorage();
  ~TFrameStorage();
  TFrameStorage(const TFrameStorage &) = delete;
  TFrameStorage &operator=(const TFrameStorage &) = delete;

  // Read freely. Callers set only MemoryReserve and DiskReserve, before the allocation.
  TFrameStorageFields F;

  // Each drops the stored frames only when it changes what a stored frame is (its width,
  // height, sample width, or packing of 10- and 12-bit samples); the values the buffer
  // already has keep them.
  void SetWidth(int32_t W);   // W <= 0: nothing; else rounded down to a multiple of 8
  void SetHeight(int32_t H);  // H <= 0: nothing; else rounded down to even
  void SetBits(int32_t B);    // 8, 10, 12 or 24; any other value keeps Bits
  void SetPacked(bool Value);
  // Drops the stored frames when the mode changes.
  void SetAllocation(uint8_t Mode);
  void Reset();  // drops the stored frames

  // Frames of W x H samples of B bits (packed as set) that fit; changes nothing.
  uint32_t CalcCapacity(int32_t W, int32_t H, int32_t B) const;
  // Appends one frame of Width x Height samples of Bits; false when the buffer is full or a
  // write failed (the buffer then counts as full).
  bool AddFrame(const void *Frame);
  // Copies stored frame Index, unpacked, into Dest (Width x Height x ((Bits + 7) / 8) bytes).
  // False for an index out of range (Dest untouched) or a read error (Dest may then hold
  // part of the frame).
  bool GetFrame(void *Dest, int64_t Index);

  // The buffer's file is a plain file name in its folder, never a file the system itself
  // reads (frame_storage_name.h): any other name gives the default name in that folder. A
  // file found at the name is emptied and used only when it is a buffer file, one that the
  // buffer made (in this run or an earlier one) or one of the default name; any other stays
  // as it is and the default name is used instead.
  std::string GetTempDir() const;   // folder of FileName with its "/", or ""
  std::string GetTempFile() const;  // file name part of FileName
  void SetTempDir(const std::string &Dir);    // a missing folder is not taken
  void SetTempFile(const std::string &Name);  // "" means the default name
  // Gives the system's settings files and its library: the buffer never takes them, nor, in
  // their folders, a file of their names, one of their save files, a library or the program.
  void SetSystemFiles(std::vector<std::string> Paths);

  // Free and total bytes of what holds the buffer: the file's file system in disk mode, the
  // physical memory in memory mode; 0 without allocation.
  int64_t GetDiskFree() const;
  int64_t GetDiskSize() const;

  // The block memory mode would take now: what the process can be given less MemoryReserve,
  // at most StorageMaxBytes; 0 when nothing is left, and then no commit runs.
  uint64_t MemoryBlockBytes() const;
  bool AllocMemory();
  bool OpenFile(const std::string &Name);
  void Release();

 private:
  void SetFormat(int32_t W, int32_t H, int32_t B, bool Packed);
  bool PackedFrames() const;
  uint64_t UnpackedFrameBytes() const;
  void FitWork();
  void UpdateCapacity();
  void Rename(const std::string &Name);
  std::string SafeName(const std::string &Name) const;
  void StoreFrame(uint8_t *Target, const void *Frame);
  void LoadFrame(void *Dest, const uint8_t *Stored) const;
  void DropFile();
  plat::DiskFigures DriveFigures() const;

  std::vector<std::string> systemFiles_;
};

// The system's temporary folder with a trailing "/", or "/" when it does not exist.
std::string DefaultTempDir();
