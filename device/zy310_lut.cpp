// Look-up tables and the window copy of the simulated device: the window walk and the
// choice of the table copy row, which follows the device's kernel path.
#include "zy310_lut.h"

#include <algorithm>
#include <cmath>

#include "zy_copy_kernels_impl.h"

void BuildLuts(int32_t Brightness, int32_t Contrast, uint8_t *CaptureLut, uint8_t *StrobeLut) {
  // Contrast / 64 is a dyadic fraction, so the double result is exact and lrint (round to
  // nearest, halves to even) rounds it as intended.
  const double gain = Contrast / 64.0 + 0.5;
  const double offset = static_cast<double>(Brightness) - 128;
  for (int32_t i = 0; i < LutSize; ++i) {
    const long v = std::lrint(gain * i + offset);
    CaptureLut[i] = static_cast<uint8_t>(std::clamp<long>(v, 0, 255));
    StrobeLut[i] = static_cast<uint8_t>(255 - i);
  }
}

bool CopyWindowThroughLut(const uint8_t *Picture, int32_t Pitch, int32_t Rows, TPictureWindow Win,
                          const uint8_t *Lut, bool BottomUp, uint8_t *Dest, int64_t DestSize) {
  const bool inside = Win.Left >= 0 && Win.Top >= 0 && Win.Width >= 0 && Win.Height >= 0 &&
                      int64_t{Win.Left} + Win.Width <= Pitch && int64_t{Win.Top} + Win.Height <= Rows;
  if (!inside || int64_t{Win.Width} * Win.Height > DestSize) return false;
  const vmlut::TLutRow lutRow = CurrentLutRow();
  for (int32_t j = 0; j < Win.Height; ++j) {
    const int32_t row = BottomUp ? Win.Top + Win.Height - 1 - j : Win.Top + j;
    lutRow(Picture + int64_t{row} * Pitch + Win.Left, Dest + int64_t{j} * Win.Width,
           static_cast<size_t>(Win.Width), Lut);
  }
  return true;
}

vmlut::TLutRow CurrentLutRow() {
  return CopyKernelPath() == TCopyKernelPath::Avx2 ? vmlut::LutRowAvx2 : vmlut::LutRowReference;
}
