// The block table, the handler table and the .sav file format.
#include "vm_cfg.h"

#include <algorithm>
#include <cstring>

#include "vm_atomic_file.h"
#include "vm_cp1251.h"
#include "vm_dynlib.h"

TCfgBlockName MakeBlockName(std::string_view Name) {
  TCfgBlockName key;
  key.fill(' ');
  std::string bytes = plat::Utf8ToCp1251(Name);
  size_t n = std::min(bytes.size(), CfgNameLen);
  for (size_t i = 0; i < n; ++i) {
    char c = bytes[i];
    key[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return key;
}

int32_t CfgBlockChecksum(const void *, int32_t) { return 0; }

namespace {
// The text cut after `limit` characters of UTF-8.
std::string_view cutCharacters(std::string_view text, size_t limit) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    bool lead = (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80;
    if (lead && count++ == limit) return text.substr(0, i);
  }
  return text;
}

bool acceptable(std::string_view image, TCfgFileHeader &head) {
  if (image.size() < sizeof head) return false;
  std::memcpy(&head, image.data(), sizeof head);
  return head.Version <= CfgFileVersion && std::memcmp(head.Signature, CfgSignature, 16) == 0 &&
         head.Count <= CfgMaxBlocks && image.size() <= CfgMaxFileSize;
}
}  // namespace

void TCfgStore::SetFileName(std::string_view FileName) {
  fileName_ = std::string(cutCharacters(FileName, CfgMaxNameLen));
}

TCfgStore::Block *TCfgStore::find(const TCfgBlockName &key) {
  for (Block &b : blocks_)
    if (b.Head.Name == key) return &b;
  return nullptr;
}

const TCfgStore::Block *TCfgStore::find(const TCfgBlockName &key) const {
  return const_cast<TCfgStore *>(this)->find(key);
}

// The block of that key with its size set, created when new; a buffer too small is replaced
// (its contents dropped), a large enough one kept. Nullptr when the table is full.
TCfgStore::Block *TCfgStore::reserve(const TCfgBlockName &key, int32_t Size) {
  const size_t size = static_cast<size_t>(Size);
  Block *b = find(key);
  if (!b) {
    if (BlockCount() >= CfgMaxBlocks) return nullptr;
    b = &blocks_.emplace_back(Block{{key, 0, 0}, std::vector<uint8_t>(size)});
  } else if (b->Data.size() < size) {
    b->Data = std::vector<uint8_t>(size);
  }
  b->Head.Size = Size;
  return b;
}

void TCfgStore::notifyLoad(int32_t Status) const {
  for (size_t i = 0; i < handlers_.size(); ++i)
    if (handlers_[i].LoadProc) handlers_[i].LoadProc(Status);
}

// Reads at most one byte more than the largest valid file: enough to see it is too long.
// The file is opened for reading and writing, so a read-only file is refused; a pipe or
// device at that path is never opened and counts as missing.
bool TCfgStore::readImage(std::string &image) const {
  return plat::ReadRegularFile(fileName_, CfgMaxFileSize + 1, image, true);
}

// Block-level damage never fails the load: a short or oversized header or a full table
// ends the reading, a short data part or a wrong checksum empties that one block.
void TCfgStore::applyBlocks(const uint8_t *p, size_t n, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    TCfgBlockHeader head;
    if (n < sizeof head) return;
    std::memcpy(&head, p, sizeof head);
    p += sizeof head;
    n -= sizeof head;
    if (head.Size < 0 || head.Size > CfgMaxBlockSize) return;
    Block *b = reserve(head.Name, head.Size);
    if (!b) return;
    const size_t size = static_cast<size_t>(head.Size), got = std::min(n, size);
    if (got > 0) std::memcpy(b->Data.data(), p, got);
    p += got;
    n -= got;
    b->Head.Checksum = head.Checksum;
    if (got < size || head.Checksum != CfgBlockChecksum(b->Data.data(), head.Size)) b->Head.Size = 0;
  }
}

bool TCfgStore::LoadFile() {
  std::string image;
  if (!readImage(image)) {
    notifyLoad(1);
    return false;
  }
  return LoadImage(image);
}

bool TCfgStore::LoadImage(std::string_view Image) {
  TCfgFileHeader head;
  if (!acceptable(Image, head)) {
    notifyLoad(1);
    return false;
  }
  applyBlocks(reinterpret_cast<const uint8_t *>(Image.data()) + sizeof head, Image.size() - sizeof head, head.Count);
  notifyLoad(0);
  return true;
}

std::string TCfgStore::Image() const {
  TCfgFileHeader head{};
  std::memcpy(head.Signature, CfgSignature, sizeof head.Signature);
  head.Version = CfgFileVersion;
  head.Count = BlockCount();
  std::string out(reinterpret_cast<const char *>(&head), sizeof head);
  for (const Block &b : blocks_) {
    const TCfgBlockHeader written{b.Head.Name, b.Head.Size, CfgBlockChecksum(b.Data.data(), b.Head.Size)};
    out.append(reinterpret_cast<const char *>(&written), sizeof written);
    out.append(reinterpret_cast<const char *>(b.Data.data()), static_cast<size_t>(b.Head.Size));
  }
  return out;
}

// The owners write their blocks first; every block is written with its checksum. The file
// is replaced as a whole, so a failed write leaves the old one intact.
bool TCfgStore::SaveFile() {
  for (size_t i = 0; i < handlers_.size(); ++i)
    if (handlers_[i].SaveProc) handlers_[i].SaveProc(0);
  for (Block &b : blocks_) b.Head.Checksum = CfgBlockChecksum(b.Data.data(), b.Head.Size);
  return plat::WriteFileAtomic(fileName_, Image());
}

bool TCfgStore::GetBlock(std::string_view Name, void **Data, int32_t *Size) {
  Block *b = Name.empty() || !Data || !Size ? nullptr : find(MakeBlockName(Name));
  if (!b) return false;
  *Data = b->Data.data();
  *Size = b->Head.Size;
  return true;
}

bool TCfgStore::ReadBlock(std::string_view Name, void *Dest, int32_t Size) const {
  if (Name.empty() || !Dest || Size == 0) return false;
  const Block *b = find(MakeBlockName(Name));
  if (!b || b->Head.Size != Size) return false;
  std::memcpy(Dest, b->Data.data(), static_cast<size_t>(Size));
  return true;
}

bool TCfgStore::ReserveBlock(std::string_view Name, int32_t Size) {
  if (Name.empty() || Size < 1 || Size > CfgMaxBlockSize) return false;
  return reserve(MakeBlockName(Name), Size) != nullptr;
}

bool TCfgStore::WriteBlock(std::string_view Name, const void *Data, int32_t Size) {
  if (!Data || !ReserveBlock(Name, Size)) return false;
  std::memcpy(find(MakeBlockName(Name))->Data.data(), Data, static_cast<size_t>(Size));
  return true;
}

bool TCfgStore::RegisterBlock(std::string_view Name, TCfgBlockProc LoadProc, TCfgBlockProc SaveProc) {
  if (Name.empty() || (!LoadProc && !SaveProc)) return false;
  const TCfgBlockName key = MakeBlockName(Name);
  for (Handler &h : handlers_)
    if (h.Name == key) {
      h.LoadProc = LoadProc;
      h.SaveProc = SaveProc;
      return true;
    }
  if (handlers_.size() >= static_cast<size_t>(CfgMaxBlocks)) return false;
  handlers_.push_back({key, LoadProc, SaveProc});
  return true;
}

// The default name keeps the program path's case: on a case-sensitive file system a
// lower-cased path would name another file, or a folder that does not exist.
TCfgStore &CfgStore() {
  static TCfgStore store = [] {
    TCfgStore s;
    s.SetFileName(plat::ChangeFileExt(plat::ProgramPath(), ".sav"));
    return s;
  }();
  return store;
}

void SetCfgFileName(std::string_view FileName) { CfgStore().SetFileName(FileName); }
bool LoadCfgFile() { return CfgStore().LoadFile(); }
bool SaveCfgFile() { return CfgStore().SaveFile(); }
bool GetCfgBlock(std::string_view Name, void **Data, int32_t *Size) { return CfgStore().GetBlock(Name, Data, Size); }
bool ReadCfgBlock(std::string_view Name, void *Dest, int32_t Size) { return CfgStore().ReadBlock(Name, Dest, Size); }
bool ReserveCfgBlock(std::string_view Name, int32_t Size) { return CfgStore().ReserveBlock(Name, Size); }
bool WriteCfgBlock(std::string_view Name, const void *Data, int32_t Size) {
  return CfgStore().WriteBlock(Name, Data, Size);
}
bool RegisterCfgBlock(std::string_view Name, TCfgBlockProc LoadProc, TCfgBlockProc SaveProc) {
  return CfgStore().RegisterBlock(Name, LoadProc, SaveProc);
}
