/* TWindowItem: a rectangle over a frame (the full frame, the strobe, the two user windows,
 * the histogram area), as kept in the frame boxes and stored in the main settings record. */
#ifndef VM_WINDOW_ITEM_H
#define VM_WINDOW_ITEM_H

#include "vm_abi.h"

typedef struct TWindowItem {
  int32_t Width;   /* pixels */
  int32_t Height;  /* rows */
  int32_t Left;    /* first column, from 0 */
  int32_t Top;     /* first row, from 0, in picture rows from the top */
  int32_t Color;   /* colour of the drawn rectangle, 0x00BBGGRR */
  int32_t Visible; /* non-zero: the rectangle is drawn on every frame */
} TWindowItem;
static_assert(sizeof(TWindowItem) == 24, "TWindowItem is 24 bytes");
static_assert(offsetof(TWindowItem, Left) == 8, "Left offset");
static_assert(offsetof(TWindowItem, Top) == 12, "Top offset");
static_assert(offsetof(TWindowItem, Color) == 16, "Color offset");
static_assert(offsetof(TWindowItem, Visible) == 20, "Visible offset");

#endif
