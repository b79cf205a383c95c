/* TDeviceCfg: the device's configuration block (840 bytes, little-endian): a 40-byte header
 * with the magic, the two device ids and a checksum, then the 800-byte body that holds the
 * presets of the four video inputs and the settings they share. The capture library stores
 * the block without looking into it; only the device reads the body. */
#ifndef ZY_DEVICE_CFG_H
#define ZY_DEVICE_CFG_H

#include "zy_device_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZY_CFG_MAGIC "ZYxxxCFG" /* 8 characters, no terminator in the block */
#define ZY_CFG_MAGIC_LEN 8
#define ZY_CFG_HEADER_SIZE 40
#define ZY_CFG_BODY_SIZE 800
#define ZY_CFG_BLOCK_SIZE (ZY_CFG_HEADER_SIZE + ZY_CFG_BODY_SIZE)
#define ZY_CFG_INPUTS 4 /* inputs that have a preset in the body */

typedef struct TDeviceCfgHeader {
  char Magic[ZY_CFG_MAGIC_LEN]; /* "ZYxxxCFG" */
  int32_t DeviceId;             /* TDeviceInfo.DeviceId of the writer */
  int32_t DeviceSubId;          /* TDeviceInfo.DeviceSubId */
  uint32_t Checksum;            /* CfgChecksum of the body; upper 16 bits 0 */
  int32_t BodySize;             /* 800 */
  int32_t HeaderSize;           /* 40; not checked when a block is read */
  uint8_t Reserved[12];         /* 0 */
} TDeviceCfgHeader;

/* The body: 200 words. Per-input arrays hold input n (1 to 4) at index n - 1, so input n's
 * brightness is word n, its signal words 10n + 3 to 10n + 12, and so on. Words and bytes
 * named Reserved are never written by the device and travel with the block unchanged. */
typedef struct TDeviceCfgBody {
  int32_t VideoIn;                         /* word 0: current input, 1 to 4 */
  int32_t Brightness[ZY_CFG_INPUTS];       /* words 1 to 4 */
  int32_t Contrast[ZY_CFG_INPUTS];         /* words 5 to 8 */
  int32_t OffsetBlack[ZY_CFG_INPUTS];      /* words 9 to 12 */
  TTvSignal InSignal[ZY_CFG_INPUTS];       /* words 13 to 52 */
  int32_t LenLine[ZY_CFG_INPUTS];          /* words 53 to 56: capture window, as the getters read */
  int32_t Width[ZY_CFG_INPUTS];            /* words 57 to 60 */
  int32_t Height[ZY_CFG_INPUTS];           /* words 61 to 64 */
  int32_t Left[ZY_CFG_INPUTS];             /* words 65 to 68: relative to the active area */
  int32_t Top[ZY_CFG_INPUTS];              /* words 69 to 72: frame lines from the first active */
  int32_t WidthStb[ZY_CFG_INPUTS];         /* words 73 to 76 */
  int32_t HeightStb[ZY_CFG_INPUTS];        /* words 77 to 80 */
  int32_t LeftStb[ZY_CFG_INPUTS];          /* words 81 to 84 */
  int32_t TopStb[ZY_CFG_INPUTS];           /* words 85 to 88 */
  int32_t CaptureRange[ZY_CFG_INPUTS];     /* words 89 to 92 */
  int32_t ExternalSyncMode[ZY_CFG_INPUTS]; /* words 93 to 96 */
  int32_t Reserved97[8];                   /* words 97 to 104 */
  TTvSignal OutSignal;                     /* words 105 to 114: shared by all inputs */
  int32_t LenLineOut, WidthOut, HeightOut, LeftOut, TopOut; /* words 115 to 119 */
  int32_t Reserved120;                     /* word 120 */
  int32_t AccumValue;                      /* word 121: frames, 0 or 2^AccumMode */
  int32_t AccumValueStb;                   /* word 122 */
  int32_t AccumMethod;                     /* word 123 */
  int32_t AccumMethodStb;                  /* word 124 */
  uint8_t DspOperation;                    /* body byte 500 */
  uint8_t DspOperationStb;                 /* body byte 501 */
  uint8_t Reserved502[2];                  /* body bytes 502, 503 */
  int32_t DspLevel;                        /* word 126 */
  int32_t DspLevelStb;                     /* word 127 */
  int32_t Reserved128[4];                  /* words 128 to 131 */
  int32_t ContrastMul, ContrastOfs, ContrastMulStb, ContrastOfsStb; /* words 132 to 135 */
  int32_t FilterMode;                      /* word 136 */
  int32_t StatisticsChanel;                /* word 137 */
  uint8_t HistogramMode;                   /* body byte 552: flags 552 to 556 */
  uint8_t ShowOut;
  uint8_t OneFieldMode;
  uint8_t SyncInOutSignals;
  uint8_t ShowStrobeRect;
  uint8_t Reserved557[3];                  /* body bytes 557 to 559 */
  int32_t ReservedCfg1;                    /* word 140 */
  int32_t ReservedCfg2;                    /* word 141 */
  int32_t Reserved142[58];                 /* words 142 to 199 */
} TDeviceCfgBody;

typedef struct TDeviceCfg {
  TDeviceCfgHeader Header;
  TDeviceCfgBody Body;
} TDeviceCfg;

#define ZY_CFG_AT(type, field, off) static_assert(offsetof(type, field) == (off), #field " offset")
static_assert(sizeof(TDeviceCfgHeader) == ZY_CFG_HEADER_SIZE, "TDeviceCfgHeader is 40 bytes");
static_assert(sizeof(TDeviceCfgBody) == ZY_CFG_BODY_SIZE, "TDeviceCfgBody is 800 bytes");
static_assert(sizeof(TDeviceCfg) == ZY_CFG_BLOCK_SIZE, "TDeviceCfg is 840 bytes");
ZY_CFG_AT(TDeviceCfgHeader, Magic, 0); ZY_CFG_AT(TDeviceCfgHeader, DeviceId, 8);
ZY_CFG_AT(TDeviceCfgHeader, DeviceSubId, 12); ZY_CFG_AT(TDeviceCfgHeader, Checksum, 16);
ZY_CFG_AT(TDeviceCfgHeader, BodySize, 20); ZY_CFG_AT(TDeviceCfgHeader, HeaderSize, 24);
ZY_CFG_AT(TDeviceCfgHeader, Reserved, 28); ZY_CFG_AT(TDeviceCfg, Body, 40);
/* Body offsets in bytes from the start of the body (word k at 4k). */
ZY_CFG_AT(TDeviceCfgBody, VideoIn, 0); ZY_CFG_AT(TDeviceCfgBody, Brightness, 4 * 1);
ZY_CFG_AT(TDeviceCfgBody, Contrast, 4 * 5); ZY_CFG_AT(TDeviceCfgBody, OffsetBlack, 4 * 9);
ZY_CFG_AT(TDeviceCfgBody, InSignal, 4 * 13); ZY_CFG_AT(TDeviceCfgBody, LenLine, 4 * 53);
ZY_CFG_AT(TDeviceCfgBody, Width, 4 * 57); ZY_CFG_AT(TDeviceCfgBody, Height, 4 * 61);
ZY_CFG_AT(TDeviceCfgBody, Left, 4 * 65); ZY_CFG_AT(TDeviceCfgBody, Top, 4 * 69);
ZY_CFG_AT(TDeviceCfgBody, WidthStb, 4 * 73); ZY_CFG_AT(TDeviceCfgBody, HeightStb, 4 * 77);
ZY_CFG_AT(TDeviceCfgBody, LeftStb, 4 * 81); ZY_CFG_AT(TDeviceCfgBody, TopStb, 4 * 85);
ZY_CFG_AT(TDeviceCfgBody, CaptureRange, 4 * 89);
ZY_CFG_AT(TDeviceCfgBody, ExternalSyncMode, 4 * 93);
ZY_CFG_AT(TDeviceCfgBody, Reserved97, 4 * 97); ZY_CFG_AT(TDeviceCfgBody, OutSignal, 4 * 105);
ZY_CFG_AT(TDeviceCfgBody, LenLineOut, 4 * 115); ZY_CFG_AT(TDeviceCfgBody, WidthOut, 4 * 116);
ZY_CFG_AT(TDeviceCfgBody, HeightOut, 4 * 117); ZY_CFG_AT(TDeviceCfgBody, LeftOut, 4 * 118);
ZY_CFG_AT(TDeviceCfgBody, TopOut, 4 * 119); ZY_CFG_AT(TDeviceCfgBody, Reserved120, 4 * 120);
ZY_CFG_AT(TDeviceCfgBody, AccumValue, 4 * 121);
ZY_CFG_AT(TDeviceCfgBody, AccumValueStb, 4 * 122);
ZY_CFG_AT(TDeviceCfgBody, AccumMethod, 4 * 123);
ZY_CFG_AT(TDeviceCfgBody, AccumMethodStb, 4 * 124);
ZY_CFG_AT(TDeviceCfgBody, DspOperation, 500); ZY_CFG_AT(TDeviceCfgBody, DspOperationStb, 501);
ZY_CFG_AT(TDeviceCfgBody, Reserved502, 502); ZY_CFG_AT(TDeviceCfgBody, DspLevel, 4 * 126);
ZY_CFG_AT(TDeviceCfgBody, DspLevelStb, 4 * 127);
ZY_CFG_AT(TDeviceCfgBody, Reserved128, 4 * 128);
ZY_CFG_AT(TDeviceCfgBody, ContrastMul, 4 * 132); ZY_CFG_AT(TDeviceCfgBody, ContrastOfs, 4 * 133);
ZY_CFG_AT(TDeviceCfgBody, ContrastMulStb, 4 * 134);
ZY_CFG_AT(TDeviceCfgBody, ContrastOfsStb, 4 * 135);
ZY_CFG_AT(TDeviceCfgBody, FilterMode, 4 * 136);
ZY_CFG_AT(TDeviceCfgBody, StatisticsChanel, 4 * 137);
ZY_CFG_AT(TDeviceCfgBody, HistogramMode, 552); ZY_CFG_AT(TDeviceCfgBody, ShowOut, 553);
ZY_CFG_AT(TDeviceCfgBody, OneFieldMode, 554); ZY_CFG_AT(TDeviceCfgBody, SyncInOutSignals, 555);
ZY_CFG_AT(TDeviceCfgBody, ShowStrobeRect, 556); ZY_CFG_AT(TDeviceCfgBody, Reserved557, 557);
ZY_CFG_AT(TDeviceCfgBody, ReservedCfg1, 4 * 140);
ZY_CFG_AT(TDeviceCfgBody, ReservedCfg2, 4 * 141);
ZY_CFG_AT(TDeviceCfgBody, Reserved142, 4 * 142);
#undef ZY_CFG_AT

#ifdef __cplusplus
}
#endif
#endif
