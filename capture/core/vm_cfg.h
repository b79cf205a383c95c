// VmCfg, the settings block store: named binary blocks of the capture library, kept in one
// process-wide table and read from and written to one file, <library>.sav, as a whole.
// The store does not know what a block holds; each owner reads its block after the load
// and writes it before the save, or registers load and save procedures for that.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vm_abi.h"

static_assert(std::endian::native == std::endian::little, "the file format is little-endian");

constexpr int32_t CfgMaxBlocks = 64;
constexpr int32_t CfgMaxBlockSize = 16384;
constexpr int32_t CfgFileVersion = 0x01000000;  // 1.0.0.0
constexpr size_t CfgNameLen = 16;
constexpr char CfgSignature[] = "VidmCfgFileV20  ";  // 16 bytes in the file, no terminator
constexpr size_t CfgMaxFileSize = 32 + CfgMaxBlocks * (24 + CfgMaxBlockSize);  // 1,050,144
constexpr size_t CfgMaxNameLen = 255;  // of the file name, in characters

// The 16-byte key of a block, in memory and in the file.
using TCfgBlockName = std::array<char, CfgNameLen>;

struct TCfgFileHeader {
  char Signature[16];
  int32_t Version;
  int32_t Count;
  uint8_t Reserved[8];  // written as zero, never checked
};
static_assert(sizeof(TCfgFileHeader) == 32);
static_assert(offsetof(TCfgFileHeader, Version) == 16 && offsetof(TCfgFileHeader, Count) == 20 &&
              offsetof(TCfgFileHeader, Reserved) == 24);

struct TCfgBlockHeader {
  TCfgBlockName Name;
  int32_t Size;      // 0..16384
  int32_t Checksum;  // always 0 in this format
};
static_assert(sizeof(TCfgBlockHeader) == 24);
static_assert(offsetof(TCfgBlockHeader, Size) == 16 && offsetof(TCfgBlockHeader, Checksum) == 20);

// Load procedures get 0 after a good load and 1 after a failed one; save procedures get 0.
typedef void(VM_CALL *TCfgBlockProc)(int32_t Status);

// The name cut to 16 characters (of code page 1251), a-z turned to A-Z, padded with blanks.
TCfgBlockName MakeBlockName(std::string_view Name);
// The block checksum of this format: 0 for any data.
int32_t CfgBlockChecksum(const void *Data, int32_t Size);

// The store itself; the plain functions below work on the one process-wide instance.
class TCfgStore {
 public:
  void SetFileName(std::string_view FileName);
  const std::string &FileName() const { return fileName_; }
  bool LoadFile();
  bool SaveFile();
  // LoadFile on the file's bytes: the same checks and the same load procedures.
  bool LoadImage(std::string_view Image);
  // The bytes SaveFile writes, without running the save procedures.
  std::string Image() const;
  bool GetBlock(std::string_view Name, void **Data, int32_t *Size);
  bool ReadBlock(std::string_view Name, void *Dest, int32_t Size) const;
  bool ReserveBlock(std::string_view Name, int32_t Size);
  bool WriteBlock(std::string_view Name, const void *Data, int32_t Size);
  bool RegisterBlock(std::string_view Name, TCfgBlockProc LoadProc, TCfgBlockProc SaveProc);
  int32_t BlockCount() const { return static_cast<int32_t>(blocks_.size()); }

 private:
  struct Block {
    TCfgBlockHeader Head;  // name, current size, checksum: written as the block's header
    std::vector<uint8_t> Data;  // its size is the block's capacity
  };
  struct Handler {
    TCfgBlockName Name;
    TCfgBlockProc LoadProc;
    TCfgBlockProc SaveProc;
  };

  Block *find(const TCfgBlockName &key);
  const Block *find(const TCfgBlockName &key) const;
  Block *reserve(const TCfgBlockName &key, int32_t Size);
  void notifyLoad(int32_t Status) const;
  bool readImage(std::string &image) const;
  void applyBlocks(const uint8_t *p, size_t n, int32_t count);

  std::string fileName_;
  std::vector<Block> blocks_;
  std::vector<Handler> handlers_;
};

// The process-wide store, created when the library is loaded. Its file name starts as the
// host program's path with the extension ".sav".
TCfgStore &CfgStore();

void SetCfgFileName(std::string_view FileName);  // longer names are cut to 255 characters
// Reads the file into the table; false when it cannot be opened or is refused.
bool LoadCfgFile();
// Runs the save procedures, then replaces the file; false when it cannot be written.
bool SaveCfgFile();
// The block's buffer (owned by the table, valid until the block grows) and current size.
bool GetCfgBlock(std::string_view Name, void **Data, int32_t *Size);
// Copies the block into Dest only when its current size is exactly Size.
bool ReadCfgBlock(std::string_view Name, void *Dest, int32_t Size);
// Creates the block or sets its size (1..16384) without writing data.
bool ReserveCfgBlock(std::string_view Name, int32_t Size);
bool WriteCfgBlock(std::string_view Name, const void *Data, int32_t Size);
bool RegisterCfgBlock(std::string_view Name, TCfgBlockProc LoadProc, TCfgBlockProc SaveProc);
