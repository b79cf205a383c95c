// ImageBox4: TImageBox, the capture library's frame buffer object (a frame's geometry,
// sample width, row order and pixel memory, its own or attached, with a histogram buffer
// and a histogram area), and TWinBox, the four rectangles the main window keeps over a
// frame (0 full frame, 1 strobe, 2 and 3 windows #1 and #2).
#pragma once

#include <QPoint>
#include <cstdint>
#include <memory>

#include "plat_bitmap.h"
#include "window_item.h"

class TImageBox {
 public:
  // 16 x 16 at 8 bits in picture order; its own 256-byte buffer; 256 histogram counters;
  // the area is the whole frame.
  TImageBox();
  ~TImageBox();
  TImageBox(const TImageBox &) = delete;
  TImageBox &operator=(const TImageBox &) = delete;

  int32_t Width() const { return FWidth; }             // samples per row: a multiple of 16, >= 16
  int32_t Height() const { return FHeight; }           // rows: even, >= 2
  uint32_t Bits() const { return FBits; }              // 8, 10, 12, 14 or 16
  int32_t Inverse() const { return FInverse; }         // non-zero: bottom row stored first
  uint32_t BufferSize() const { return FBufferSize; }  // bytes
  uint8_t *Buffer() const { return FBuffer; }
  bool Attached() const { return FAttached; }
  uint32_t *HistBuffer() const { return FHistBuffer.get(); }
  int32_t HistBufferSize() const { return FHistBufferSize; }  // bytes
  const TWindowItem &Area() const { return FArea; }

  // A new own buffer of Size bytes, zeroed (Size 0: nothing).
  void AllocBuffer(uint32_t Size);
  // Makes the box a view on a foreign buffer, which it never frees (nil or 0: nothing).
  void AttachBuffer(void *Buf, uint32_t Size);
  // Zeroes the buffer's whole 32-bit words.
  void ClearBuffer();

  // Size and depth changes; a value the box cannot take is ignored. Growing past the
  // buffer gives the box its own zeroed buffer of the needed size.
  void SetWidth(int32_t W);   // below 16 ignored, else rounded down to a multiple of 16
  void SetHeight(int32_t H);  // below 2 ignored, else rounded down to even
  void SetBits(uint32_t B);   // only 8, 10, 12, 14, 16
  void SetInverse(int32_t Value) { FInverse = Value; }

  // ConvertFrame's mode for a copy into a target of this row order and depth.
  uint32_t CopyModeFor(bool TargetInverse, uint32_t TargetBits) const;
  // Width x Height samples into Dest in the target's row order, reduced to bytes when
  // TargetBits is below Bits.
  void CopyTo(void *Dest, uint32_t TargetBits, bool TargetInverse) const;
  // Draws into an 8-bit bottom-up bitmap with frame column X, row Y at its top-left corner,
  // through Lut (2^Bits 16-bit entries) when one is given.
  void DrawTo(int32_t X, int32_t Y, plat::Bitmap &Bitmap, const uint16_t *Lut = nullptr) const;
  // The sample at column X of picture row Y; 0 outside the frame.
  uint32_t GetPixel(int32_t X, int32_t Y) const;
  // Makes the box an 8-bit frame of the bitmap's gray levels, widened to a multiple of 16
  // and to an even height. 0 done; 2 when the picture is empty or too large, leaving the
  // box as it was. Bitmap errors throw.
  int32_t LoadFromBitmap(const plat::Bitmap &Bitmap);
  // Renders the frame into the bitmap as 24 or 32 bits, any other format as 8-bit gray.
  // 0 done, 2 refused by the converter.
  int32_t SaveToBitmap(plat::Bitmap &Bitmap, plat::PixelFormat Format) const;
  // Takes the item as the histogram area; a width or height that does not fit the frame
  // becomes the whole width or height. Always true.
  bool SetArea(TWindowItem Item);
  // Counts the histogram of the area; Counters belong to the box and are overwritten by the
  // next call. Count is 2^Bits.
  void GetHistogram(uint32_t *&Counters, int32_t &Count, uint32_t &Bits);

 private:
  bool Resize(int32_t W, int32_t H, uint32_t B);
  uint64_t FrameBytes() const;
  bool FrameFits() const { return FrameBytes() <= FBufferSize && FBuffer; }

  int32_t FWidth = 16;
  int32_t FHeight = 16;
  uint32_t FBits = 8;
  int32_t FInverse = 0;
  uint32_t FBufferSize = 0;
  uint8_t *FBuffer = nullptr;
  bool FAttached = false;
  std::unique_ptr<uint8_t[]> FOwnBuffer;
  std::unique_ptr<uint32_t[]> FHistBuffer;
  int32_t FHistBufferSize = 0;
  TWindowItem FArea{};
};

class TWinBox {
 public:
  static constexpr int32_t kItems = 4;
  // Every item 16 x 16 at (0, 0), colour 0, hidden.
  TWinBox();

  // A new frame size (W <= 0 or unchanged: nothing); items 1-3 are cut to fit.
  void SetFrameWidth(int32_t W);
  void SetFrameHeight(int32_t H);
  // Stores item 1-3 when it lies inside the frame, at least 1 x 1; false and no change
  // otherwise (index 0 too).
  bool SetWindow(int32_t Index, const TWindowItem &Item);
  // The item spanned by two inclusive corners, in any order, with the current colour and
  // visibility; stored as by SetWindow.
  bool SetWindowPoints(int32_t Index, QPoint P1, QPoint P2);
  // Indexes 0-3 only, unchecked.
  TWindowItem GetWindow(int32_t Index) const { return FItems[Index]; }
  void SetWindowColor(int32_t Index, int32_t Color) { FItems[Index].Color = Color; }
  int32_t GetWindowColor(int32_t Index) const { return FItems[Index].Color; }
  // Same width, height, left and top.
  bool SameWindow(int32_t Index, const TWindowItem &Item) const;

  // Set by the main window once it has applied the stored items.
  bool Restored() const { return FRestored; }
  void SetRestored(bool Value) { FRestored = Value; }

 private:
  TWindowItem FItems[kItems];
  bool FRestored = false;
};
