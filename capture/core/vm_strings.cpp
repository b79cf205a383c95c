// Lookup in the capture library's string table.
#include "vm_strings.h"

namespace {

struct StringEntry {
  int id;
  const char *text;
};

constexpr StringEntry kStrings[] = {
#define VM_STRING_ENTRY(id, name, text) {id, text},
    VM_STRING_TABLE(VM_STRING_ENTRY)
#undef VM_STRING_ENTRY
};

}  // namespace

QString LoadStr(int id) {
  for (const StringEntry &e : kStrings)
    if (e.id == id) return QString::fromUtf8(e.text);
  return {};
}
