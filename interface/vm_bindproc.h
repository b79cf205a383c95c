/* BindProc: binds one export of a loaded module by name and folds the outcome into a
 * success flag, so that a caller can bind a whole table and check once at the end.
 * The capture library binds device libraries with it, a host binds the capture library. */
#ifndef VM_BINDPROC_H
#define VM_BINDPROC_H

#include <dlfcn.h>
#include <stdbool.h>

#include "vm_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Entry := the address of Name in Module (NULL when missing); the lookup runs even when
 * *AllOk is already false. *AllOk := *AllOk and the entry was found; the new *AllOk is
 * returned. A null module or name finds nothing (dlsym would search the whole process). */
static inline bool BindProc(void *Module, bool *AllOk, void **Entry, const char *Name) {
  *Entry = (Module && Name) ? dlsym(Module, Name) : NULL;
  *AllOk = *AllOk && *Entry != NULL;
  return *AllOk;
}

#ifdef __cplusplus
}

/* The same for a typed function-pointer entry. */
template <typename Fn>
inline bool BindProc(void *Module, bool &AllOk, Fn &Entry, const char *Name) {
  void *address = nullptr;
  BindProc(Module, &AllOk, &address, Name);
  Entry = reinterpret_cast<Fn>(address);
  return AllOk;
}
#endif

#endif
