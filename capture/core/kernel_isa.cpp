// Instruction sets of the capture library's kernels: what this processor runs.
#include "kernel_isa.h"

#include <initializer_list>

bool KernelIsaAvailable(TKernelIsa Isa) {
  __builtin_cpu_init();  // may run before the run-time library's own constructors
  switch (Isa) {
    case TKernelIsa::Reference:
      return true;
    case TKernelIsa::Sse2:
      return __builtin_cpu_supports("sse2");
    case TKernelIsa::Avx2:
      return __builtin_cpu_supports("avx2");
  }
  return false;
}

TKernelIsa BestKernelIsa() {
  for (TKernelIsa isa : {TKernelIsa::Avx2, TKernelIsa::Sse2})
    if (KernelIsaAvailable(isa)) return isa;
  return TKernelIsa::Reference;
}

const char *KernelIsaName(TKernelIsa Isa) {
  switch (Isa) {
    case TKernelIsa::Sse2:
      return "sse2";
    case TKernelIsa::Avx2:
      return "avx2";
    case TKernelIsa::Reference:
      break;
  }
  return "reference";
}
