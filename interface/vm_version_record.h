/* Version record embedded in a shared object, in its own ELF section, so that a caller can
 * read the file version without loading the file (this system's version resource). */
#ifndef VM_VERSION_RECORD_H
#define VM_VERSION_RECORD_H

#include "vm_abi.h"

#define VM_VERSION_SECTION ".vm_version"
#define VM_VERSION_MAGIC "VMVERREC"

typedef struct VmVersionRecord {
  char Magic[8];         /* "VMVERREC", no terminator */
  uint16_t Language;     /* translation: language id, e.g. 0x0419 */
  uint16_t CodePage;     /* translation: code page, e.g. 0x04E3 */
  uint32_t Reserved;
  char FileVersion[48];  /* "a.b.c.d", zero-terminated */
} VmVersionRecord;
static_assert(sizeof(VmVersionRecord) == 64, "VmVersionRecord is 64 bytes");
static_assert(offsetof(VmVersionRecord, FileVersion) == 16, "FileVersion offset");

/* Place one record in the object being built. */
#define VM_DEFINE_VERSION_RECORD(lang, codepage, text)                            \
  __attribute__((section(VM_VERSION_SECTION), used, aligned(8)))                  \
  const VmVersionRecord VmEmbeddedVersionRecord = {{'V', 'M', 'V', 'E', 'R', 'R', 'E', 'C'}, \
                                                   (lang), (codepage), 0, text}

#endif
