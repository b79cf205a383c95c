// Scalar reference of the frame copy kernels: the eight row converters sample by sample,
// and histogram counting straight into the bins. The vector paths must match it byte for
// byte, and use it for the samples at the end of a row that fill no whole vector.
#include <algorithm>

#include "zy_copy_kernels_impl.h"

namespace {

template <class S>
S Same(S s, uint32_t) {
  return s;
}

uint16_t ShiftLeft(uint8_t s, uint32_t Shift) {
  return static_cast<uint16_t>(uint32_t{s} << Shift);
}

// Decimated 16-bit samples are packed with signed saturation.
uint16_t Saturate15(uint16_t s, uint32_t) { return std::min<uint16_t>(s, 32767); }

uint8_t ShiftRightSaturate8(uint16_t s, uint32_t Shift) {
  return static_cast<uint8_t>(std::min<uint32_t>(uint32_t{s} >> Shift, 255));
}

// d[x] = Op(s[x]), or Op(s[2x + 1]) when decimating, row after row.
template <class S, class D, bool Decimate, D (*Op)(S, uint32_t)>
void ReferenceRow(const void *Src, size_t SrcPitch, void *Dest, size_t DestSamples, size_t Lines,
                  uint32_t Shift) {
  for (size_t y = 0; y < Lines; ++y) {
    const S *s = reinterpret_cast<const S *>(static_cast<const uint8_t *>(Src) + y * SrcPitch);
    D *d = static_cast<D *>(Dest) + y * DestSamples;
    for (size_t x = 0; x < DestSamples; ++x) d[x] = Op(Decimate ? s[2 * x + 1] : s[x], Shift);
  }
}

}  // namespace

const TCopyRow ReferenceCopyRows[CopyRowCount] = {
#define ZY_REFERENCE_ROW(Name, S, D, Decimate, Op) &ReferenceRow<S, D, Decimate, Op>,
    ZY_COPY_ROWS(ZY_REFERENCE_ROW)
#undef ZY_REFERENCE_ROW
};

template <class S>
void CountReference(uint32_t *Histogram, uint32_t BinMask, const S *Src, size_t Samples) {
  for (size_t i = 0; i < Samples; ++i) ++Histogram[Src[i] & BinMask];
}
template void CountReference(uint32_t *, uint32_t, const uint8_t *, size_t);
template void CountReference(uint32_t *, uint32_t, const uint16_t *, size_t);
