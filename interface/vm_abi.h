/* ABI conventions shared by every library boundary of the system.
 *
 * Exports are plain C functions with 32-bit integer slots. On 32-bit Windows they use
 * stdcall; on x86-64 there is one convention, so VM_CALL is empty there.
 * A Boolean argument is a 32-bit slot whose low byte alone counts; a Boolean or byte
 * result comes back in the low byte of a 32-bit result (read it with VM_BOOL). */
#ifndef VM_ABI_H
#define VM_ABI_H

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define VM_CALL __stdcall
#else
#define VM_CALL
#endif

#define VM_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
#define VM_EXTERN_C extern "C"
#else
#define VM_EXTERN_C
#endif

/* A Boolean or byte slot: only bits 0..7 carry the value. */
typedef uint32_t VmBool;
typedef uint32_t VmByte;
#define VM_BOOL(v) (((uint32_t)(v) & 0xFFu) != 0)
#define VM_LOWBYTE(v) ((uint8_t)((uint32_t)(v) & 0xFFu))

/* Version numbers hold major.minor.release.build in four bytes, major in the high byte. */
#define VM_VERSION(a, b, c, d) \
  ((((uint32_t)(a) & 0xFFu) << 24) | (((uint32_t)(b) & 0xFFu) << 16) | \
   (((uint32_t)(c) & 0xFFu) << 8) | ((uint32_t)(d) & 0xFFu))

#endif
