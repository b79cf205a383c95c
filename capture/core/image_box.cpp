// ImageBox4: the frame buffer object and the window items over a frame.
#include "image_box.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "lut_hist.h"
#include "vm_bitmap.h"

namespace {

using Field = int32_t TWindowItem::*;

// A span [pos, pos + len) lies inside [0, frame) and is not empty.
bool Inside(const TWindowItem &item, Field pos, Field len, int32_t frame) {
  // The sum is taken in 64 bits so a large position plus length cannot wrap around and pass the
  // test.
  return item.*len >= 1 && item.*pos >= 0 && int64_t{item.*pos} + item.*len <= frame;
}

// Size of the first owned buffer, before any geometry is set.
constexpr uint32_t kInitialBufferBytes = 256;
// Widths are kept at multiples of 16 and heights at multiples of 2; both setters round down.
constexpr int32_t kWidthStep = 16;
constexpr int32_t kHeightStep = 2;

// One 32-bit counter for each sample value: 12 bits need 4096 counters, 16384 bytes.
uint32_t HistogramBytes(uint32_t bits) { return 4u << bits; }

bool ValidBits(uint32_t b) { return b == 8 || b == 10 || b == 12 || b == 14 || b == 16; }

}  // namespace

// ---- TImageBox ----------------------------------------------------------------------------

TImageBox::TImageBox() {
  AllocBuffer(kInitialBufferBytes);
  FHistBufferSize = int32_t(HistogramBytes(FBits));
  FHistBuffer = std::make_unique<uint32_t[]>(size_t(FHistBufferSize) / 4);
  FArea = {FWidth, FHeight, 0, 0, 0, 0};
}

TImageBox::~TImageBox() = default;  // an attached buffer is never held in FOwnBuffer

void TImageBox::AllocBuffer(uint32_t Size) {
  if (Size == 0) return;
  // The new block is made before the old one is released, so a failing allocation leaves the old
  // buffer in place.
  std::unique_ptr<uint8_t[]> fresh(new uint8_t[Size]);  // before letting the old one go
  FOwnBuffer = std::move(fresh);
  FBuffer = FOwnBuffer.get();
  FAttached = false;
  FBufferSize = Size;
  ClearBuffer();
}

// A null buffer or zero size is ignored. Otherwise the owned buffer is freed and the box uses the
// given memory without ever freeing it.
void TImageBox::AttachBuffer(void *Buf, uint32_t Size) {
  if (!Buf || Size == 0) return;
  FOwnBuffer.reset();
  FAttached = true;
  FBuffer = static_cast<uint8_t *>(Buf);
  FBufferSize = Size;
}

void TImageBox::ClearBuffer() {
  // Only whole 4-byte words are cleared: a 257-byte buffer gets 256 bytes zeroed.
  if (FBuffer) std::memset(FBuffer, 0, FBufferSize / 4 * 4);
}

uint64_t TImageBox::FrameBytes() const {
  return uint64_t(FWidth) * uint64_t(FHeight) * ((FBits + 7) / 8);
}

// Takes the new geometry when its buffer can be held in 32 bits, growing the buffer first.
bool TImageBox::Resize(int32_t W, int32_t H, uint32_t B) {
  // The buffer only grows, and an attached buffer that is too small is replaced by an owned one.
  // For example, 1024 x 1024 at 12 bits needs 2 MiB.
  const uint64_t needed = uint64_t(W) * uint64_t(H) * ((B + 7) / 8);
  if (needed > UINT32_MAX) return false;
  if (needed > FBufferSize) AllocBuffer(uint32_t(needed));
  FWidth = W, FHeight = H, FBits = B;
  return true;
}

void TImageBox::SetWidth(int32_t W) {
  // Widths below 16 are ignored. The test against FWidth is made before rounding, so 100 on a
  // width of 96 rounds to 96 and changes nothing. Once the size changes, the area is clipped to
  // the new frame.
  if (W == FWidth || W < kWidthStep) return;
  if (Resize(W / kWidthStep * kWidthStep, FHeight, FBits)) SetArea(FArea);
}

void TImageBox::SetHeight(int32_t H) {
  if (H == FHeight || H < kHeightStep) return;
  if (Resize(FWidth, H / kHeightStep * kHeightStep, FBits)) SetArea(FArea);
}

void TImageBox::SetBits(uint32_t B) {
  if (!ValidBits(B) || !Resize(FWidth, FHeight, B)) return;
  // The histogram buffer only grows, so it always has room for the largest sample width used so
  // far.
  if (uint32_t(FHistBufferSize) < HistogramBytes(B)) {
    FHistBuffer = std::make_unique<uint32_t[]>(HistogramBytes(B) / 4);
    FHistBufferSize = int32_t(HistogramBytes(B));
  }
}

uint32_t TImageBox::CopyModeFor(bool TargetInverse, uint32_t TargetBits) const {
  // Rows are reversed when the target's orientation differs from the frame's, and samples are
  // reduced when the target has fewer bits.
  return (TargetInverse != (FInverse != 0) ? kConvertReverseRows : 0) |
         (TargetBits < FBits ? kConvertReduce : 0);
}

void TImageBox::CopyTo(void *Dest, uint32_t TargetBits, bool TargetInverse) const {
  if (!FrameFits()) return;
  ConvertFrame(nullptr, CopyModeFor(TargetInverse, TargetBits), FBits, FHeight, FWidth, Dest,
               FBuffer);
}

void TImageBox::DrawTo(int32_t X, int32_t Y, plat::Bitmap &Bitmap, const uint16_t *Lut) const {
  // Only 8-bit bitmaps with pixel memory are drawn into; anything else is left as it is.
  if (!FrameFits() || Bitmap.Format() != plat::PixelFormat::pf8bit || !Bitmap.Pixels()) return;
  if (!Lut) {
    DrawImageRect(CopyModeFor(true, 8), FBits, Y, X, Bitmap.Height(), Bitmap.Width(),
                  Bitmap.Pixels(), FHeight, FWidth, FBuffer, Bitmap.RowPitch());
    return;
  }
  DrawImageLut(Lut, Y, X, true, 8, Bitmap.Height(), Bitmap.Width(), Bitmap.Pixels(), FInverse != 0,
               FBits, FHeight, FWidth, FBuffer, Bitmap.RowPitch());
}

uint32_t TImageBox::GetPixel(int32_t X, int32_t Y) const {
  // An inverse frame stores rows bottom up, so with a height of 480, Y = 0 reads stored row 479.
  const int64_t row = FInverse != 0 ? int64_t{FHeight} - 1 - Y : Y;
  if (X < 0 || X >= FWidth || row < 0 || row >= FHeight || !FrameFits()) return 0;
  const size_t i = size_t(row) * size_t(FWidth) + size_t(X);
  // Up to 8 bits a sample is one byte; above that it is two, read with memcpy so an unaligned
  // address is allowed.
  if (FBits <= 8) return FBuffer[i];
  uint16_t sample;
  std::memcpy(&sample, FBuffer + 2 * i, sizeof sample);
  return sample;
}

int32_t TImageBox::LoadFromBitmap(const plat::Bitmap &Bitmap) {
  plat::Bitmap picture;
  picture.Assign(Bitmap);
  // Width is rounded up to the next multiple of 16: 100 becomes 112.
  if (picture.Width() % kWidthStep != 0)
    picture.SetWidth((picture.Width() + kWidthStep) / kWidthStep * kWidthStep);
  // An odd height gets one more row to make it even.
  if (picture.Height() % kHeightStep != 0) picture.SetHeight(picture.Height() + 1);
  picture.SetPixelFormat(plat::PixelFormat::pf32bit);
  // A picture the converter would refuse, or too small for a frame, leaves the box alone.
  if (picture.Width() < kWidthStep || picture.Height() < kHeightStep ||
      int64_t{picture.Width()} * picture.Height() > kMaxGrayPixels)
    return 2;
  // The bits are set first so the buffer is sized for one byte per sample before width and height
  // are applied.
  SetBits(8);
  SetWidth(picture.Width());
  SetHeight(picture.Height());
  SetInverse(0);
  BitmapToGray(picture, FBuffer);
  // Rows arrive bottom up from the bitmap, so they are flipped into top-down order.
  FlipImage(8, FHeight, FWidth, FBuffer);  // bitmap rows are bottom-up
  return 0;
}

// Returns 0 on success and 2 on failure. The frame is first reduced to an 8-bit gray copy in
// display order, then converted to the requested format.
int32_t TImageBox::SaveToBitmap(plat::Bitmap &Bitmap, plat::PixelFormat Format) const {
  if (!FrameFits()) return 2;
  std::vector<uint8_t> gray(size_t(FWidth) * size_t(FHeight));
  CopyTo(gray.data(), 8, true);
  bool done;
  if (Format == plat::PixelFormat::pf24bit)
    done = GrayToBitmap24(gray.data(), FWidth, FHeight, Bitmap);
  else if (Format == plat::PixelFormat::pf32bit)
    done = GrayToBitmap32(gray.data(), FWidth, FHeight, Bitmap);
  else
    done = GrayToBitmap8(gray.data(), FWidth, FHeight, Bitmap);
  return done ? 0 : 2;
}

// Each axis that does not fit the frame is reset to the full frame span; the result is always
// true.
bool TImageBox::SetArea(TWindowItem Item) {
  if (!Inside(Item, &TWindowItem::Left, &TWindowItem::Width, FWidth))
    Item.Width = FWidth, Item.Left = 0;
  if (!Inside(Item, &TWindowItem::Top, &TWindowItem::Height, FHeight))
    Item.Height = FHeight, Item.Top = 0;
  FArea = Item;
  return true;
}

void TImageBox::GetHistogram(uint32_t *&Counters, int32_t &Count, uint32_t &Bits) {
  Counters = FHistBuffer.get();
  // The counter count is 2 to the sample width; when the frame does not fit, all counters are
  // zeroed.
  Count = int32_t(1) << FBits;
  Bits = FBits;
  if (!FrameFits()) {
    std::memset(Counters, 0, size_t(Count) * sizeof(uint32_t));
    return;
  }
  const TWindowItem &a = FArea;
  if (a.Left == 0 && a.Top == 0 && a.Width == FWidth && a.Height == FHeight) {
    CalcHistogram(Counters, FBits, FHeight, FWidth, FBuffer);
    return;
  }
  // The area is given in picture rows. For an inverse frame of height 480 with Top 10 and Height
  // 100, the stored rows start at 370.
  const int32_t firstRow = FInverse != 0 ? FHeight - a.Height - a.Top : a.Top;  // picture rows
  CalcHistogramRect(Counters, a.Height, a.Width, firstRow, a.Left, FBits, FHeight, FWidth, FBuffer);
}

// ---- TWinBox ------------------------------------------------------------------------------

TWinBox::TWinBox() {
  // Every item, the frame item 0 included, starts as 16 x 16 at the origin.
  for (TWindowItem &item : FItems) item = {16, 16, 0, 0, 0, 0};
}

namespace {

// Cuts one axis of items 1-3 to a new frame length.
void ClipItems(TWindowItem *items, Field pos, Field len, int32_t frame) {
  // Item 0 is the frame itself and is skipped. For a frame of 100, an item at 120 with length 10
  // becomes 0 and 100, and one at 80 with length 40 becomes length 20.
  for (int32_t i = 1; i < TWinBox::kItems; ++i) {
    TWindowItem &item = items[i];
    if (int64_t{item.*pos} + item.*len <= frame) continue;
    if (frame < item.*pos)
      item.*pos = 0, item.*len = frame;
    else
      item.*len = frame - item.*pos;
  }
}

}  // namespace

void TWinBox::SetFrameWidth(int32_t W) {
  // The frame item is set to start at 0; the other items are then cut to the new width.
  if (W <= 0 || W == FItems[0].Width) return;
  FItems[0].Width = W;
  FItems[0].Left = 0;
  ClipItems(FItems, &TWindowItem::Left, &TWindowItem::Width, W);
}

void TWinBox::SetFrameHeight(int32_t H) {
  if (H <= 0 || H == FItems[0].Height) return;
  FItems[0].Height = H;
  FItems[0].Top = 0;
  ClipItems(FItems, &TWindowItem::Top, &TWindowItem::Height, H);
}

bool TWinBox::SetWindow(int32_t Index, const TWindowItem &Item) {
  // Item 0, the frame, cannot be set here; a window must lie fully inside the frame.
  if (Index < 1 || Index >= kItems ||
      !Inside(Item, &TWindowItem::Left, &TWindowItem::Width, FItems[0].Width) ||
      !Inside(Item, &TWindowItem::Top, &TWindowItem::Height, FItems[0].Height))
    return false;
  FItems[Index] = Item;
  return true;
}

// The points may be given in any order, and both ends are included: x values of 10 and 4 give Left
// 4 and Width 7.
bool TWinBox::SetWindowPoints(int32_t Index, QPoint P1, QPoint P2) {
  if (Index < 1 || Index >= kItems) return false;
  TWindowItem item = FItems[Index];
  item.Left = std::min(P1.x(), P2.x());
  item.Width = std::abs(P2.x() - P1.x()) + 1;
  item.Top = std::min(P1.y(), P2.y());
  item.Height = std::abs(P2.y() - P1.y()) + 1;
  return SetWindow(Index, item);
}

// Only width, height, left and top are compared; other fields of the item are ignored.
bool TWinBox::SameWindow(int32_t Index, const TWindowItem &Item) const {
  const TWindowItem &own = FItems[Index];
  return own.Width == Item.Width && own.Height == Item.Height && own.Left == Item.Left &&
         own.Top == Item.Top;
}
