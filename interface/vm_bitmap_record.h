/* Bitmap record handed across library boundaries in place of a bitmap handle: a
 * device-independent bitmap that a host in any language can draw.
 *
 * Rows lie bottom-up: Pixels points at the picture's bottom row, and each memory row is
 * RowPitch bytes (a multiple of 4) after the one below it. A 32-bit pixel is blue, green,
 * red, reserved; a 24-bit pixel blue, green, red; an 8-bit pixel an index into Palette. */
#ifndef VM_BITMAP_RECORD_H
#define VM_BITMAP_RECORD_H

#include "vm_abi.h"

typedef struct VmPaletteEntry {
  uint8_t Blue;
  uint8_t Green;
  uint8_t Red;
  uint8_t Reserved; /* 0 */
} VmPaletteEntry;
static_assert(sizeof(VmPaletteEntry) == 4, "VmPaletteEntry is 4 bytes");

#define VM_PALETTE_SIZE 256

typedef struct VmBitmapRecord {
  int32_t Width;        /* pixels per row */
  int32_t Height;       /* rows */
  int32_t BitsPerPixel; /* 8, 24 or 32 */
  int32_t RowPitch;     /* bytes between memory rows: Width * BitsPerPixel / 8 padded to 4 */
  uint8_t *Pixels;      /* Height * RowPitch bytes, bottom row first; null when empty */
  VmPaletteEntry Palette[VM_PALETTE_SIZE]; /* colours of the indexes of an 8-bit bitmap */
} VmBitmapRecord;
static_assert(offsetof(VmBitmapRecord, Width) == 0, "Width offset");
static_assert(offsetof(VmBitmapRecord, Height) == 4, "Height offset");
static_assert(offsetof(VmBitmapRecord, BitsPerPixel) == 8, "BitsPerPixel offset");
static_assert(offsetof(VmBitmapRecord, RowPitch) == 12, "RowPitch offset");
static_assert(offsetof(VmBitmapRecord, Pixels) == 16, "Pixels offset");
static_assert(offsetof(VmBitmapRecord, Palette) == 16 + sizeof(void *), "Palette offset");
static_assert(sizeof(VmBitmapRecord) == 16 + sizeof(void *) + 4 * VM_PALETTE_SIZE,
              "VmBitmapRecord size");

#endif
