// The instruction sets the capture library's kernels come in (the scalar reference, SSE2,
// AVX2), which of them this processor runs, and their names for tests and benchmarks.
// Each kernel module keeps its own choice among them.
#pragma once

enum class TKernelIsa { Reference, Sse2, Avx2 };

// Whether this processor runs Isa (the reference always).
bool KernelIsaAvailable(TKernelIsa Isa);
// The widest set this processor runs.
TKernelIsa BestKernelIsa();
const char *KernelIsaName(TKernelIsa Isa);
