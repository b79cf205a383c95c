/* Records and code tables of the device interface (device library Zy310vx and its callers).
 * Byte layouts are fixed: they cross between separately built libraries. */
#ifndef ZY_DEVICE_TYPES_H
#define ZY_DEVICE_TYPES_H

#include "vm_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* TV signal description; also the shape of the device's window records. */
typedef struct TTvSignal {
  int32_t Interlaced;      /* -1 interlaced, 0 progressive */
  int32_t LineTimeNs;      /* line period, ns */
  int32_t LenLine;         /* samples per line with blanking */
  int32_t LinesCount;
  int32_t ActiveLen;
  int32_t ActiveLines;     /* lines of the whole frame */
  int32_t ActiveOffset;    /* samples before the active part */
  int32_t FirstActiveLine; /* lines of one field (of the frame when progressive) */
  int32_t PllBase;
  int32_t Reserved;
} TTvSignal;
static_assert(sizeof(TTvSignal) == 40, "TTvSignal is 40 bytes");

/* Names of devices or firmwares: 16 entries of 16 bytes, each zero-terminated. */
#define ZY_NAME_ENTRIES 16
#define ZY_NAME_LEN 16
typedef struct TNameList {
  char Entry[ZY_NAME_ENTRIES][ZY_NAME_LEN];
} TNameList;
static_assert(sizeof(TNameList) == 256, "TNameList is 256 bytes");

/* Frame callback: InputStatus, Reserved (0), pointer to the one-byte continue flag. */
typedef void(VM_CALL *TDeviceCallback)(int32_t InputStatus, int32_t Reserved, uint8_t *Continue);

/* Time record of the time functions; nothing in the system fills or reads one. */
typedef struct TDeviceTime {
  uint32_t Word[4];
} TDeviceTime;
static_assert(sizeof(TDeviceTime) == 16, "TDeviceTime is 16 bytes");

/* Data of a driver object; no device of this library has a driver. */
typedef struct TDriverInfo {
  uint8_t Data[128];
} TDriverInfo;
static_assert(sizeof(TDriverInfo) == 128, "TDriverInfo is 128 bytes");

/* Description of a device: 512 bytes, every byte not named is reserved and 0. */
typedef struct TDeviceInfo {
  char Name[16];          /* 0x00 */
  char SecondName[16];    /* 0x10 */
  int32_t DeviceId;       /* 0x20 */
  int32_t DeviceSubId;    /* 0x24 */
  int32_t InputsCount;    /* 0x28 */
  int32_t BrightnessMax;  /* 0x2c */
  int32_t ContrastMax;    /* 0x30 */
  int32_t AdcBitsMask;    /* 0x34: bit 0 = 8, 1 = 10, 2 = 12, 3 = 14 bits */
  int32_t DacBitsMask;    /* 0x38 */
  int32_t ADCMax;         /* 0x3c */
  int32_t DACMax;         /* 0x40 */
  float InFreqMin;        /* 0x44, Hz */
  float InFreqMax;        /* 0x48, Hz */
  int32_t InLineTimeMin;  /* 0x4c, ns (compared unsigned) */
  int32_t InLineTimeMax;  /* 0x50, ns */
  int32_t InLenLineMin;   /* 0x54 */
  int32_t InLenLineMax;   /* 0x58 */
  int32_t InWidthMin;     /* 0x5c */
  int32_t InWidthMax;     /* 0x60 */
  int32_t InHeightMin;    /* 0x64 */
  int32_t InHeightMax;    /* 0x68 */
  int32_t InHBlankMin;    /* 0x6c */
  int32_t InVBlankMin;    /* 0x70 */
  float OutFreqMin;       /* 0x74 */
  float OutFreqMax;       /* 0x78 */
  int32_t OutLineTimeMin; /* 0x7c */
  int32_t OutLineTimeMax; /* 0x80 */
  int32_t OutLenLineMin;  /* 0x84 */
  int32_t OutLenLineMax;  /* 0x88 */
  int32_t OutWidthMin;    /* 0x8c */
  int32_t OutWidthMax;    /* 0x90 */
  int32_t OutHeightMin;   /* 0x94 */
  int32_t OutHeightMax;   /* 0x98 */
  int32_t OutHBlankMin;   /* 0x9c */
  int32_t OutVBlankMin;   /* 0xa0 */
  int32_t ReservedA4;     /* 0xa4 */
  int32_t BufferSize;     /* 0xa8, bytes of each device frame buffer */
  int32_t ReservedAC;     /* 0xac */
  int32_t ReservedB0[4];  /* 0xb0..0xbc */
  int32_t MaxLevel;       /* 0xc0 */
  int32_t ReservedC4;     /* 0xc4 */
  int32_t ContrastMulMax; /* 0xc8 */
  int32_t ContrastOfsMax; /* 0xcc */
  int32_t DspLevelMax;    /* 0xd0 */
  int32_t PanelFlags;     /* 0xd4 */
  int32_t ReservedD8[9];  /* 0xd8..0xf8 */
  int32_t WindowsCount;   /* 0xfc */
  int32_t Reserved100;    /* 0x100 */
  int32_t Reserved104;    /* 0x104 */
  int32_t Reserved108;    /* 0x108 */
  int32_t Reserved10C;    /* 0x10c */
  int32_t AccumMask;      /* 0x110 */
  int32_t RecurseMask;    /* 0x114 */
  int32_t DspMask;        /* 0x118 */
  int32_t ControlFlags;   /* 0x11c */
  int32_t Reserved120[8]; /* 0x120..0x13c */
  int32_t StrobeMode;     /* 0x140 */
  int32_t Reserved144;    /* 0x144 */
  int32_t Reserved148;    /* 0x148 */
  int32_t StatFlags;      /* 0x14c */
  int32_t AccumMaskStb;   /* 0x150 */
  int32_t RecurseMaskStb; /* 0x154 */
  int32_t DspMaskStb;     /* 0x158 */
  int32_t ControlFlagsStb;/* 0x15c */
  int32_t Reserved160[40];/* 0x160..0x1fc */
} TDeviceInfo;

#define ZY_INFO_AT(field, off) static_assert(offsetof(TDeviceInfo, field) == (off), #field " offset")
static_assert(sizeof(TDeviceInfo) == 512, "TDeviceInfo is 512 bytes");
ZY_INFO_AT(Name, 0x00); ZY_INFO_AT(SecondName, 0x10); ZY_INFO_AT(DeviceId, 0x20);
ZY_INFO_AT(DeviceSubId, 0x24); ZY_INFO_AT(InputsCount, 0x28); ZY_INFO_AT(BrightnessMax, 0x2c);
ZY_INFO_AT(ContrastMax, 0x30); ZY_INFO_AT(AdcBitsMask, 0x34); ZY_INFO_AT(DacBitsMask, 0x38);
ZY_INFO_AT(ADCMax, 0x3c); ZY_INFO_AT(DACMax, 0x40); ZY_INFO_AT(InFreqMin, 0x44);
ZY_INFO_AT(InFreqMax, 0x48); ZY_INFO_AT(InLineTimeMin, 0x4c); ZY_INFO_AT(InLineTimeMax, 0x50);
ZY_INFO_AT(InLenLineMin, 0x54); ZY_INFO_AT(InLenLineMax, 0x58); ZY_INFO_AT(InWidthMin, 0x5c);
ZY_INFO_AT(InWidthMax, 0x60); ZY_INFO_AT(InHeightMin, 0x64); ZY_INFO_AT(InHeightMax, 0x68);
ZY_INFO_AT(InHBlankMin, 0x6c); ZY_INFO_AT(InVBlankMin, 0x70); ZY_INFO_AT(OutFreqMin, 0x74);
ZY_INFO_AT(OutFreqMax, 0x78); ZY_INFO_AT(OutLineTimeMin, 0x7c); ZY_INFO_AT(OutLineTimeMax, 0x80);
ZY_INFO_AT(OutLenLineMin, 0x84); ZY_INFO_AT(OutLenLineMax, 0x88); ZY_INFO_AT(OutWidthMin, 0x8c);
ZY_INFO_AT(OutWidthMax, 0x90); ZY_INFO_AT(OutHeightMin, 0x94); ZY_INFO_AT(OutHeightMax, 0x98);
ZY_INFO_AT(OutHBlankMin, 0x9c); ZY_INFO_AT(OutVBlankMin, 0xa0); ZY_INFO_AT(ReservedA4, 0xa4);
ZY_INFO_AT(BufferSize, 0xa8); ZY_INFO_AT(ReservedAC, 0xac); ZY_INFO_AT(ReservedB0, 0xb0);
ZY_INFO_AT(MaxLevel, 0xc0); ZY_INFO_AT(ReservedC4, 0xc4); ZY_INFO_AT(ContrastMulMax, 0xc8);
ZY_INFO_AT(ContrastOfsMax, 0xcc); ZY_INFO_AT(DspLevelMax, 0xd0); ZY_INFO_AT(PanelFlags, 0xd4);
ZY_INFO_AT(ReservedD8, 0xd8); ZY_INFO_AT(WindowsCount, 0xfc); ZY_INFO_AT(Reserved100, 0x100);
ZY_INFO_AT(Reserved104, 0x104); ZY_INFO_AT(Reserved108, 0x108); ZY_INFO_AT(Reserved10C, 0x10c);
ZY_INFO_AT(AccumMask, 0x110); ZY_INFO_AT(RecurseMask, 0x114); ZY_INFO_AT(DspMask, 0x118);
ZY_INFO_AT(ControlFlags, 0x11c); ZY_INFO_AT(Reserved120, 0x120); ZY_INFO_AT(StrobeMode, 0x140);
ZY_INFO_AT(Reserved144, 0x144); ZY_INFO_AT(Reserved148, 0x148); ZY_INFO_AT(StatFlags, 0x14c);
ZY_INFO_AT(AccumMaskStb, 0x150); ZY_INFO_AT(RecurseMaskStb, 0x154); ZY_INFO_AT(DspMaskStb, 0x158);
ZY_INFO_AT(ControlFlagsStb, 0x15c); ZY_INFO_AT(Reserved160, 0x160);
#undef ZY_INFO_AT

/* Result of ZyxxxDevice_Open (TDeviceOpenResult). */
enum { OpenOk = 0, OpenDriverError = 1, OpenBufferConfigError = 2, OpenFirmwareError = 3 };
/* TCaptureMode */
enum { CaptureStop = 0, CaptureFrames = 1, CaptureFramesStrobe = 2 };
/* TFieldsShowMode */
enum { ShowFrame = 0, ShowFirstField = 1, ShowSecondField = 2, ShowFieldsSerial = 3 };
/* TAccumMethod */
enum { AccumAverage = 0, AccumRecurse = 1, AccumRecurseRatio = 2 };
/* TInputStatus */
enum { InputPicture = 0, InputNoSignal = 1, InputTimeout = 2, InputAccumulation = 3 };
/* Capture range bits, external sync mode, statistics channel, scaling mode bit. */
enum { CaptureRangeFilter = 1, CaptureRangePllExtend = 2 };
enum { SyncInternal = 0, SyncExternal = 1 };
enum { StatCaptureWindow = 0, StatStrobeWindow = 1 };
enum { ScalingHalfSize = 1 };
/* Capture priority levels, 0 idle .. 6 time-critical. */
enum {
  PriorityIdle = 0, PriorityLowest = 1, PriorityLower = 2, PriorityNormal = 3,
  PriorityHigher = 4, PriorityHighest = 5, PriorityTimeCritical = 6
};

/* TDspOperation: the same codes in both libraries. */
enum {
  DspOff = 0, DspFieldAverage = 1, DspSubBackground = 2, DspSubBank = 3, DspAddBank = 4,
  DspAndBank = 5, DspOrBank = 6, DspXorBank = 7, DspDynamicSub = 8, DspDynamicAdd = 9
};
#define ZY_DSP_OPERATION_COUNT 10

/* Display names of the DSP codes (UTF-8). Before "DSP", codes 3 and 4 have the Latin c
 * (U+0063), codes 5 to 7 the Cyrillic \u0441. */
#define ZY_DSP_NAMES(X)                                         \
  X(DspOff, "Обработка отключена")                            \
  X(DspFieldAverage, "Усреднение полей")                      \
  X(DspSubBackground, "Вычитание фона")                       \
  X(DspSubBank, "Вычитание c DSP банком")                     \
  X(DspAddBank, "Сложение c DSP банком")                      \
  X(DspAndBank, "Операция AND \xD1\x81 DSP банком")           \
  X(DspOrBank, "Операция OR \xD1\x81 DSP банком")             \
  X(DspXorBank, "Операция XOR \xD1\x81 DSP банком")           \
  X(DspDynamicSub, "Динамическое вычитание")                  \
  X(DspDynamicAdd, "Динамическое сложение")

#define ZY_DSP_NAME_ENTRY(code, text) text,
static const char *const ZyDspOperationNames[ZY_DSP_OPERATION_COUNT] = {ZY_DSP_NAMES(ZY_DSP_NAME_ENTRY)};
#undef ZY_DSP_NAME_ENTRY

/* Interface version of device libraries; a caller refuses one below this (unsigned). */
#define ZY_INTERFACE_VERSION VM_VERSION(2, 5, 0, 0)

#ifdef __cplusplus
}
#endif
#endif
