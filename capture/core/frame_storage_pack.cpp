// Scalar reference of the 10- and 12-bit packing, and the run-time choice of kernels.
#include "frame_storage_pack.h"

#include <iterator>

namespace {

// A group of samples fills whole bytes: 4 x 10 bits = 5 bytes, 2 x 12 bits = 3 bytes.
template <int Bits>
constexpr size_t GroupSamples = Bits == 10 ? 4 : 2;

// Each group is built low sample first in a 64-bit value and written low byte first. For 12 bits,
// samples 0xABC and 0x123 give 0x123ABC, stored as BC 3A 12. Bits above Bits are masked off.
// Samples must be a whole number of groups, or the last group reads past Src.
template <int Bits>
size_t Pack(const uint16_t *Src, uint8_t *Dest, size_t Samples) {
  constexpr size_t group = GroupSamples<Bits>, groupBytes = group * Bits / 8;
  for (size_t i = 0; i < Samples; i += group, Dest += groupBytes) {
    uint64_t value = 0;
    for (size_t k = 0; k < group; ++k) value |= uint64_t(Src[i + k] & ((1u << Bits) - 1)) << (Bits * k);
    for (size_t b = 0; b < groupBytes; ++b) Dest[b] = uint8_t(value >> (8 * b));
  }
  return Samples;
}

// Reads one group's bytes into a value and splits it into samples, low sample first, each masked
// to Bits.
template <int Bits>
size_t Unpack(const uint8_t *Src, uint16_t *Dest, size_t Samples) {
  constexpr size_t group = GroupSamples<Bits>, groupBytes = group * Bits / 8;
  for (size_t i = 0; i < Samples; i += group, Src += groupBytes) {
    uint64_t value = 0;
    for (size_t b = 0; b < groupBytes; ++b) value |= uint64_t(Src[b]) << (8 * b);
    for (size_t k = 0; k < group; ++k) Dest[i + k] = uint16_t((value >> (Bits * k)) & ((1u << Bits) - 1));
  }
  return Samples;
}

struct TPackKernelSet {
  TPackKernel Pack10, Pack12;
  TUnpackKernel Unpack10, Unpack12;
};

// Indexed by TKernelIsa.
constexpr TPackKernelSet KernelSets[] = {
#define VM_PACK_SET(Isa) {Pack10##Isa, Pack12##Isa, Unpack10##Isa, Unpack12##Isa},
    VM_PACK_ISAS(VM_PACK_SET)
#undef VM_PACK_SET
};

// The table's rows must come in the order of the enumeration it is indexed by.
constexpr TKernelIsa KernelSetIsas[] = {
#define VM_PACK_ISA(Isa) TKernelIsa::Isa,
    VM_PACK_ISAS(VM_PACK_ISA)
#undef VM_PACK_ISA
};
// Checks at compile time that the kernel table's rows follow the TKernelIsa values, so Current()
// can index by the enumeration.
constexpr bool InIsaOrder() {
  for (size_t i = 0; i < std::size(KernelSetIsas); ++i)
    if (size_t(KernelSetIsas[i]) != i) return false;
  return true;
}
static_assert(InIsaOrder() && std::size(KernelSets) == std::size(KernelSetIsas));

// Set during static initialization, before any call here, to the set BestKernelIsa reports.
TKernelIsa CurrentIsa = BestKernelIsa();

const TPackKernelSet &Current() { return KernelSets[int(CurrentIsa)]; }

}  // namespace

// The reference entries wrap the scalar templates above; they handle every sample and return the
// full count.
VM_PACK_DEFINE(Reference)

void PackSamples(int Bits, const uint16_t *Src, uint8_t *Dest, size_t Samples) {
  // The chosen kernel does a leading part; the reference packs the rest from where it stopped. For
  // 10 bits with 8 samples done, the reference starts at sample 8 and packed byte 10.
  TPackKernel kernel = Bits == 10 ? Current().Pack10 : Current().Pack12;
  TPackKernel reference = Bits == 10 ? Pack10Reference : Pack12Reference;
  size_t done = kernel(Src, Dest, Samples);
  // The offset is exact only because kernels stop on a whole group.
  reference(Src + done, Dest + PackedBytes(Bits, done), Samples - done);
}

void UnpackSamples(int Bits, const uint8_t *Src, uint16_t *Dest, size_t Samples) {
  TUnpackKernel kernel = Bits == 10 ? Current().Unpack10 : Current().Unpack12;
  TUnpackKernel reference = Bits == 10 ? Unpack10Reference : Unpack12Reference;
  size_t done = kernel(Src, Dest, Samples);
  // Same split as packing, with the packed offset now on the source side.
  reference(Src + PackedBytes(Bits, done), Dest + done, Samples - done);
}

TKernelIsa CurrentPackIsa() { return CurrentIsa; }

// Refused sets leave CurrentIsa as it was; the switch applies to calls made after it.
bool SelectPackIsa(TKernelIsa Isa) {
  if (!KernelIsaAvailable(Isa)) return false;
  CurrentIsa = Isa;
  return true;
}
