// Finds the version section by name in the ELF section table and checks its magic.
#include "vm_version_file.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace plat {

namespace {
// True only when all size bytes were read at offset; a short read past the file's end gives false.
bool readAt(std::ifstream &f, uint64_t offset, void *dst, size_t size) {
  f.seekg(static_cast<std::streamoff>(offset));
  f.read(static_cast<char *>(dst), static_cast<std::streamsize>(size));
  return static_cast<size_t>(f.gcount()) == size;
}
}  // namespace

bool ReadVersionRecord(const std::string &path, VmVersionRecord *out) {
  if (!out) return false;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  Elf64_Ehdr eh;
  // Only 64-bit ELF files are read, and only when their section headers have the expected size and
  // the name-table index lies inside the table.
  if (!readAt(f, 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_shentsize != sizeof(Elf64_Shdr) ||
      eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
    return false;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!readAt(f, eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return false;
  const Elf64_Shdr &names = sections[eh.e_shstrndx];
  // The name table is capped at 1 MiB. The extra zero byte after it ends any unterminated last
  // name, so strcmp stays inside the buffer.
  if (names.sh_size == 0 || names.sh_size > (1u << 20)) return false;
  std::vector<char> strtab(names.sh_size + 1, '\0');
  if (!readAt(f, names.sh_offset, strtab.data(), names.sh_size)) return false;
  for (const Elf64_Shdr &s : sections) {
    if (s.sh_name >= names.sh_size || std::strcmp(&strtab[s.sh_name], VM_VERSION_SECTION) != 0)
      continue;
    // The first section with the right name decides: if it has no file bytes or is too small for a
    // record, the call fails without looking at later sections.
    if (s.sh_type == SHT_NOBITS || s.sh_size < sizeof(VmVersionRecord)) return false;
    VmVersionRecord rec;
    if (!readAt(f, s.sh_offset, &rec, sizeof rec)) return false;
    if (std::memcmp(rec.Magic, VM_VERSION_MAGIC, sizeof rec.Magic) != 0) return false;
    // FileVersion is forced to end in a zero byte, whatever the file holds.
    rec.FileVersion[sizeof rec.FileVersion - 1] = '\0';
    *out = rec;
    return true;
  }
  return false;
}

}  // namespace plat
