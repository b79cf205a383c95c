/* The capture interface of Vidmora: callbacks, status codes, window indexes, the records
 * behind the bitmap and device-context handles, and the 21 exports as one table.
 *
 * Each row of VIDMORA_FUNCTIONS: X(Result, Name, (Parameters), (Arguments))
 *   exported name = Vidmora_<Name>; function-pointer type = PVidmora_<Name>.
 * Rows are in the order a host binds them. The exports and every binder expand this list. */
#ifndef VIDMORA_API_H
#define VIDMORA_API_H

#include "vm_abi.h"
#include "vm_bitmap_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Frame handed to the host. Data holds Width x Height samples line after line, one byte each
 * when Bits <= 8, else one little-endian 16-bit word; it belongs to the library and is valid
 * during the call only. Keep points to -1 for a live frame (set it to 0 to skip storing it)
 * and to 0 otherwise. */
typedef void(VM_CALL *TFrameCallback)(void *Data, int32_t Width, int32_t Height, int32_t Bits,
                                      int32_t InputStatus, int32_t RecStatus, int32_t *Keep);

/* Called when window Index is hidden; Reserved is always 0. */
typedef void(VM_CALL *TWindowCallback)(int32_t Index, int32_t Reserved);

/* TInputStatus of a frame. */
enum {
  VM_INPUT_PICTURE = 0,
  VM_INPUT_NO_SIGNAL = 1,
  VM_INPUT_TIMEOUT = 2,
  VM_INPUT_ACCUMULATION = 3
};

/* TRecStatus of the recording buffer. */
enum { VM_REC_STOPPED = 0, VM_REC_RECORDING = 1, VM_REC_PAUSED = 2 };

/* Results of the status-returning exports. */
enum {
  Vidmora_Ok = 0,
  Vidmora_NoDevice = 1,        /* also HideWindow's answer for a bad index */
  Vidmora_NoCallback = 2,      /* StartRec without any capture callback */
  Vidmora_NoCapacity = 3,      /* not one frame fits the recording buffer */
  Vidmora_NotRecording = 4,
  Vidmora_BadWindowIndex = 5
};

/* Window indexes of ShowWindow, HideWindow, SetWindowPos, GetWindowPos. */
enum {
  VM_WINDOW_MAIN = 0,
  VM_WINDOW_DEVICE_SETUP = 1,
  VM_WINDOW_HISTOGRAM = 2,
  VM_WINDOW_DEVICE_DIALOG = 3,
  VM_WINDOW_STORAGE_DIALOG = 4,
  VM_WINDOW_COUNT = 5
};

/* ShowWindow flag bits. */
#define VM_SHOW_STAY_ON_TOP 0x1 /* windows 0 to 2 */
#define VM_SHOW_MODAL 0x2       /* windows 0 and 2 */

/* Interface version this library implements; hosts refuse anything below it. */
#define VIDMORA_INTERFACE_VERSION 0x01000000u

/* The bitmap behind a bitmap handle is the platform bitmap record (DIB semantics). */
typedef VmBitmapRecord TVmBitmap;

/* The device context behind a context handle: the bitmap selected into it. */
typedef struct TVmDeviceContext {
  TVmBitmap *Bitmap;
} TVmDeviceContext;

typedef TVmBitmap *VmHBITMAP;
typedef TVmDeviceContext *VmHDC;

#define VIDMORA_FUNCTIONS(X)                                                             \
  X(uint32_t, InterfaceVersion, (void), ())                                              \
  X(uint32_t, LibraryVersion, (void), ())                                                \
  X(int32_t, OpenDevice, (int32_t ShowWizard), (ShowWizard))                             \
  X(void, CloseDevice, (void), ())                                                       \
  X(int32_t, ShowWindow, (int32_t Index, int32_t Flags, TWindowCallback WindowCallback), \
    (Index, Flags, WindowCallback))                                                      \
  X(int32_t, HideWindow, (int32_t Index), (Index))                                       \
  X(int32_t, GetWindowPos, (int32_t Index, int32_t *Left, int32_t *Top), (Index, Left, Top)) \
  X(int32_t, SetWindowPos, (int32_t Index, int32_t Left, int32_t Top), (Index, Left, Top)) \
  X(int32_t, StartCapture, (TFrameCallback FrameCallback, TFrameCallback DrawCallback),  \
    (FrameCallback, DrawCallback))                                                       \
  X(int32_t, StopCapture, (void), ())                                                    \
  X(int32_t, StartRec, (void), ())                                                       \
  X(int32_t, PauseRec, (void), ())                                                       \
  X(int32_t, ContinueRec, (void), ())                                                    \
  X(int32_t, StopRec, (void), ())                                                        \
  X(int32_t, GetRecStatus, (void), ())                                                   \
  X(int32_t, GetCapacity, (void), ())                                                    \
  X(int32_t, GetCountFrames, (void), ())                                                 \
  X(int32_t, GetFrame, (int32_t Index, TFrameCallback Callback), (Index, Callback))      \
  X(void, CopyFrame,                                                                     \
    (const void *Src, void *Dst, int32_t Width, int32_t Height, int32_t Bits,            \
     int32_t To8Bit, int32_t Flip),                                                      \
    (Src, Dst, Width, Height, Bits, To8Bit, Flip))                                       \
  X(VmHDC, FrameToHDC, (const void *Data, int32_t Width, int32_t Height, int32_t Bits, VmBool Flip), \
    (Data, Width, Height, Bits, Flip))                                                   \
  X(VmHBITMAP, FrameToHBITMAP,                                                           \
    (const void *Data, int32_t Width, int32_t Height, int32_t Bits, VmBool Flip),        \
    (Data, Width, Height, Bits, Flip))

#define VIDMORA_FUNCTION_COUNT 21

/* Function-pointer types, one per export: PVidmora_<Name>. */
#define VIDMORA_FN_TYPE(ret, name, params, args) typedef ret(VM_CALL *PVidmora_##name) params;
VIDMORA_FUNCTIONS(VIDMORA_FN_TYPE)
#undef VIDMORA_FN_TYPE

/* Exported names as text, in table order. */
#define VIDMORA_FN_NAME(ret, name, params, args) "Vidmora_" #name,
static const char *const VidmoraFunctionNames[VIDMORA_FUNCTION_COUNT] = {VIDMORA_FUNCTIONS(VIDMORA_FN_NAME)};
#undef VIDMORA_FN_NAME

#ifdef __cplusplus
}
#endif

#endif
