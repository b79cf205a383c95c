// The scalar table copy row.
#include "vm_lut_row.h"

namespace vmlut {

void LutRowReference(const uint8_t *Src, uint8_t *Dest, size_t Bytes, const uint8_t *Lut) {
  for (size_t x = 0; x < Bytes; ++x) Dest[x] = Lut[Src[x]];
}

}  // namespace vmlut
