/* The 238 exports of a device library, as one table.
 *
 * Each row: X(Family, Kind, Result, Name, Target, (Parameters), (Arguments))
 *   exported name = Zyxxx<Family>_<Name>
 *   Kind  lib    library-level, needs no device (the five entries a device chooser uses)
 *         layer  served by the export layer itself (its device table; Open, which has an
 *                answer of its own while there is no current device)
 *         static needs no device, served by a routine of the base device
 *         op     calls the current device's virtual operation Target
 *         field  returns the current device's stored field Target directly
 *         base   calls the base device's non-virtual routine Target
 * The export layer and every binder are generated from this one list. */
#ifndef ZY_DEVICE_API_H
#define ZY_DEVICE_API_H

#include "zy_device_types.h"

/* One window quantity Q of window W (suffix empty, Stb or Out): setter, getter, Min, Max. */
#define ZY_WIN_QUANTITY(X, Q, W)                                                       \
  X(Device, op, void, Set##Q##W, Set##Q##W, (int32_t Value), (Value))                 \
  X(Device, op, int32_t, Q##W, Q##W, (void), ())                                       \
  X(Device, op, int32_t, Q##Min##W, Q##Min##W, (void), ())                             \
  X(Device, op, int32_t, Q##Max##W, Q##Max##W, (void), ())

/* A display flag: Set<F>(Boolean) is an operation, <F>() reads the field. */
#define ZY_FLAG(X, F, Field)                                                           \
  X(Device, op, VmBool, Set##F, Set##F, (VmBool Value), (Value))                       \
  X(Device, field, VmBool, F, Field, (void), ())

/* Setter op with one int32 argument and a getter that reads the field. */
#define ZY_SETTING(X, F)                                                               \
  X(Device, op, VmBool, Set##F, Set##F, (int32_t Value), (Value))                      \
  X(Device, field, int32_t, F, F, (void), ())

/* Produces one row for a read-only timing quantity. It has no setter and no field form, so every
   read goes through the current device's virtual operation. The name and the target are the same
   token, so the export ZyxxxDevice_FreqPixel calls the operation FreqPixel and returns a float. */
#define ZY_TIMING(X, F) X(Device, op, float, F, F, (void), ())

/* Produces the seven accumulation rows of one window. W is empty for the capture window and Stb
   for the strobe window, so the table expands this twice to make the 14 rows of its Accumulation
   group. The method and mode getters return the stored fields directly. AccumValue and
   CountAccumFrames are operations in both directions, so their results come from the device's code
   and not from a stored field. */
#define ZY_ACCUM(X, W)                                                                 \
  X(Device, op, VmBool, SetAccumMethod##W, SetAccumMethod##W, (int32_t Method), (Method)) \
  X(Device, field, int32_t, AccumMethod##W, AccumMethod##W, (void), ())                \
  X(Device, op, VmBool, SetAccumMode##W, SetAccumMode##W, (VmByte Mode), (Mode))       \
  X(Device, field, VmByte, AccumMode##W, AccumMode##W, (void), ())                     \
  X(Device, op, VmBool, SetAccumValue##W, SetAccumValue##W, (int32_t Frames), (Frames)) \
  X(Device, op, int32_t, AccumValue##W, AccumValue##W, (void), ())                     \
  X(Device, op, int32_t, CountAccumFrames##W, CountAccumFrames##W, (void), ())

/* Produces the ten DSP rows of one window: four rows of its own plus three ZY_SETTING pairs. The
   suffix is pasted in here, before ZY_SETTING runs, so DspLevel##W with W = Stb becomes the single
   token DspLevelStb, and ZY_SETTING then builds SetDspLevelStb and a getter that reads the field
   DspLevelStb. Two expansions give the 20 DSP rows. */
#define ZY_DSP(X, W)                                                                   \
  X(Device, op, VmBool, WriteDspOperand##W, WriteDspOperand##W,                        \
    (const void *Data, int32_t Bits, VmBool InverseOrder, VmBool Flag),                \
    (Data, Bits, InverseOrder, Flag))                                                  \
  X(Device, op, VmBool, ClearDspOperand##W, ClearDspOperand##W, (void), ())            \
  X(Device, op, VmBool, SetDspOperation##W, SetDspOperation##W, (VmByte Op), (Op))     \
  X(Device, field, VmByte, DspOperation##W, DspOperation##W, (void), ())               \
  ZY_SETTING(X, DspLevel##W)                                                           \
  ZY_SETTING(X, DspWeight##W)                                                          \
  ZY_SETTING(X, RecurseIndex##W)

/* The master list. Row order fixes each export's index in ZyDeviceFunctionNames and in everything
   generated from it. The group counts in its comments add up to 238. Each X macro takes seven
   arguments; the parenthesised parameter and argument lists pass as one argument each. Only the
   first five rows are of kind lib, which matches ZY_LIBRARY_ENTRY_COUNT. Suffix pasting shows in
   ZY_WIN_QUANTITY(X, Left, Stb): Q##Min##W gives LeftMinStb, so that export is
   ZyxxxDevice_LeftMinStb. The SerialOrderFields getters read the SerialOrderFrames and
   SerialOrderFramesOut fields, so each returns the same stored value as its frames counterpart.
   Adding a row means updating its group count and ZY_DEVICE_FUNCTION_COUNT. */
#define ZY_DEVICE_FUNCTIONS(X)                                                         \
  /* Library and device table (12) */                                                 \
  X(Library, lib, uint32_t, InterfaceVersion, InterfaceVersion, (void), ())            \
  X(Library, lib, uint32_t, Version, Version, (void), ())                              \
  X(Library, lib, int32_t, GetInfo, GetInfo, (void *Info), (Info))                     \
  X(Device, lib, int32_t, GetDevicesList, GetDevicesList, (TNameList *Buf), (Buf))     \
  X(Device, lib, int32_t, GetFirmwaresList, GetFirmwaresList, (TNameList *Buf), (Buf)) \
  X(Device, layer, int32_t, Create, Create, (void), ())                                \
  X(Device, layer, VmBool, SelectDevice, SelectDevice, (int32_t Index), (Index))       \
  X(Device, layer, int32_t, DeviceIndex, DeviceIndex, (void), ())                      \
  X(Device, layer, void, Destroy, Destroy, (void), ())                                 \
  X(Device, layer, int32_t, Open, Open, (const char *DeviceName, const char *FirmwareName), \
    (DeviceName, FirmwareName))                                                        \
  X(Device, op, void, Close, Close, (void), ())                                        \
  X(Device, base, void, GetDeviceInfo, GetDeviceInfo, (TDeviceInfo *Info), (Info))     \
  /* Signals (5) */                                                                    \
  X(Device, base, VmBool, CheckSignalFields, CheckSignalFields,                        \
    (TTvSignal Signal, int32_t Output), (Signal, Output))                              \
  X(Device, op, VmBool, SetInSignal, SetInSignal, (TTvSignal Signal), (Signal))        \
  X(Device, base, void, GetInSignal, GetInSignal, (TTvSignal *Signal), (Signal))       \
  X(Device, op, VmBool, SetOutSignal, SetOutSignal, (TTvSignal Signal), (Signal))      \
  X(Device, base, void, GetOutSignal, GetOutSignal, (TTvSignal *Signal), (Signal))     \
  /* Synchronisation (4) */                                                            \
  ZY_SETTING(X, CaptureRange)                                                          \
  ZY_SETTING(X, ExternalSyncMode)                                                      \
  /* Timing (8) */                                                                     \
  ZY_TIMING(X, FreqPixel) ZY_TIMING(X, FreqFrame) ZY_TIMING(X, TimeFrame)              \
  ZY_TIMING(X, FreqPixelOut) ZY_TIMING(X, FreqFrameOut) ZY_TIMING(X, TimeFrameOut)     \
  ZY_TIMING(X, TimeCapture) ZY_TIMING(X, TimeCaptureStb)                               \
  /* Picture (7) */                                                                    \
  ZY_SETTING(X, Brightness)                                                            \
  ZY_SETTING(X, Contrast)                                                              \
  X(Device, op, VmBool, AutoBrightnessContrast, AutoBrightnessContrast,                \
    (TDeviceCallback Callback), (Callback))                                            \
  ZY_SETTING(X, OffsetBlack)                                                           \
  /* Line order, fields, display flags, field and scaling mode (24) */                 \
  ZY_FLAG(X, InverseOrderLines, InverseOrderLines)                                     \
  ZY_FLAG(X, InverseOrderLinesOut, InverseOrderLinesOut)                               \
  ZY_FLAG(X, SerialOrderFrames, SerialOrderFrames)                                     \
  ZY_FLAG(X, SerialOrderFramesOut, SerialOrderFramesOut)                               \
  ZY_FLAG(X, SerialOrderFields, SerialOrderFrames)                                     \
  ZY_FLAG(X, SerialOrderFieldsOut, SerialOrderFramesOut)                               \
  ZY_FLAG(X, ShowStrobeRect, ShowStrobeRect)                                           \
  ZY_FLAG(X, ShowOut, ShowOut)                                                         \
  ZY_FLAG(X, OneFieldMode, OneFieldMode)                                               \
  ZY_FLAG(X, SyncInOutSignals, SyncInOutSignals)                                       \
  ZY_SETTING(X, FieldsShowMode)                                                        \
  X(Device, op, VmBool, SetScalingMode, SetScalingMode, (VmByte Mode), (Mode))         \
  X(Device, field, VmByte, ScalingMode, ScalingMode, (void), ())                       \
  /* Converter and image bits (14) */                                                  \
  X(Device, op, VmBool, SetADCBits, SetADCBits, (int32_t Bits), (Bits))                \
  X(Device, op, VmBool, SetADCBitsStb, SetADCBitsStb, (int32_t Bits), (Bits))          \
  X(Device, op, VmBool, SetDACBits, SetDACBits, (int32_t Bits), (Bits))                \
  X(Device, op, int32_t, ADCBits, ADCBits, (void), ())                                 \
  X(Device, op, int32_t, ADCBitsStb, ADCBitsStb, (void), ())                           \
  X(Device, op, int32_t, DACBits, DACBits, (void), ())                                 \
  X(Device, op, int32_t, ADCMax, ADCMax, (void), ())                                   \
  X(Device, op, int32_t, DACMax, DACMax, (void), ())                                   \
  X(Device, op, VmBool, SetImageBits, SetImageBits, (int32_t Bits), (Bits))            \
  X(Device, op, VmBool, SetImageBitsStb, SetImageBitsStb, (int32_t Bits), (Bits))      \
  X(Device, op, VmBool, SetImageBitsOut, SetImageBitsOut, (int32_t Bits), (Bits))      \
  X(Device, op, int32_t, ImageBits, ImageBits, (void), ())                             \
  X(Device, op, int32_t, ImageBitsStb, ImageBitsStb, (void), ())                       \
  X(Device, op, int32_t, ImageBitsOut, ImageBitsOut, (void), ())                       \
  /* Capture and frame buffers (19) */                                                 \
  X(Device, op, VmBool, SetCaptureMode, SetCaptureMode, (int32_t Mode), (Mode))        \
  X(Device, base, int32_t, CaptureMode, CaptureMode, (void), ())                       \
  X(Device, field, VmBool, ThroughMode, ThroughMode, (void), ())                       \
  X(Device, op, VmBool, CheckInSignal, CheckInSignal, (void), ())                      \
  X(Device, op, VmBool, StartCaptureFrame, StartCaptureFrame, (TDeviceCallback Callback), (Callback)) \
  X(Device, op, VmBool, StartCaptureStrobe, StartCaptureStrobe, (TDeviceCallback Callback), (Callback)) \
  X(Device, op, VmBool, CaptureFrame, CaptureFrame, (void *Dest, VmBool Reserved), (Dest, Reserved)) \
  X(Device, op, VmBool, CaptureStrobe, CaptureStrobe, (void *Dest, VmBool Reserved), (Dest, Reserved)) \
  X(Device, op, void *, DmaBufferPtr, DmaBufferPtr, (void), ())                        \
  X(Device, op, void *, DmaBufferPtrStb, DmaBufferPtrStb, (void), ())                  \
  X(Device, op, VmBool, DmaSequenceMode, DmaSequenceMode, (void), ())                  \
  X(Device, static, int64_t, CurrentCpuCount, CurrentCpuCount, (void), ())             \
  X(Device, op, int64_t, CpuCount, CpuCount, (void), ())                               \
  X(Device, op, int64_t, CpuCountStb, CpuCountStb, (void), ())                         \
  X(Device, op, int32_t, StartOutFrame, StartOutFrame, (void *Frame), (Frame))         \
  X(Device, op, int32_t, OutFrame, OutFrame, (void *Frame), (Frame))                   \
  X(Device, op, int32_t, OutRect, OutRect,                                             \
    (int32_t A1, int32_t A2, int32_t A3, int32_t A4, int32_t A5), (A1, A2, A3, A4, A5)) \
  X(Device, op, VmBool, SetCountFrames, SetCountFrames, (int32_t Count), (Count))      \
  X(Device, op, int32_t, CountFrames, CountFrames, (void), ())                         \
  /* Inputs (4) */                                                                     \
  ZY_SETTING(X, VideoIn)                                                               \
  ZY_FLAG(X, PersonalMode, PersonalMode)                                               \
  /* Window geometry (56) and centring (3) */                                          \
  ZY_WIN_QUANTITY(X, Left, ) ZY_WIN_QUANTITY(X, Top, ) ZY_WIN_QUANTITY(X, Width, )     \
  ZY_WIN_QUANTITY(X, Height, ) ZY_WIN_QUANTITY(X, LenLine, )                           \
  ZY_WIN_QUANTITY(X, Left, Stb) ZY_WIN_QUANTITY(X, Top, Stb)                           \
  ZY_WIN_QUANTITY(X, Width, Stb) ZY_WIN_QUANTITY(X, Height, Stb)                       \
  ZY_WIN_QUANTITY(X, Left, Out) ZY_WIN_QUANTITY(X, Top, Out)                           \
  ZY_WIN_QUANTITY(X, Width, Out) ZY_WIN_QUANTITY(X, Height, Out)                       \
  ZY_WIN_QUANTITY(X, LenLine, Out)                                                     \
  X(Device, base, void, WinToCentre, WinToCentre, (void), ())                          \
  X(Device, base, void, WinStbToCentre, WinStbToCentre, (void), ())                    \
  X(Device, base, void, WinOutToCentre, WinOutToCentre, (void), ())                    \
  /* Accumulation (14) */                                                              \
  ZY_ACCUM(X, ) ZY_ACCUM(X, Stb)                                                       \
  /* Contrast multiplier, look-up table, filter (12) */                                \
  ZY_SETTING(X, ContrastMul) ZY_SETTING(X, ContrastOfs)                                \
  ZY_SETTING(X, ContrastMulStb) ZY_SETTING(X, ContrastOfsStb)                          \
  X(Device, op, VmBool, SetLUT, SetLUT, (const void *Table), (Table))                  \
  X(Device, op, void, GetLUT, GetLUT, (uint16_t *Table), (Table))                      \
  ZY_SETTING(X, FilterMode)                                                            \
  /* DSP (20) */                                                                       \
  ZY_DSP(X, ) ZY_DSP(X, Stb)                                                           \
  /* Statistics and histograms (7) */                                                 \
  X(Device, op, VmBool, SetStatisticsChanel, SetStatisticsChanel, (int32_t Channel), (Channel)) \
  X(Device, op, int32_t, StatisticsChanel, StatisticsChanel, (void), ())               \
  X(Device, op, void, GetMinMax, GetMinMax, (int32_t *Min, int32_t *Max), (Min, Max))  \
  X(Device, op, VmBool, SetHistogramMode, SetHistogramMode, (VmBool On), (On))         \
  X(Device, op, VmBool, HistogramMode, HistogramMode, (void), ())                      \
  X(Device, op, VmBool, GetHistogram, GetHistogram,                                    \
    (uint32_t **Data, int32_t *Count, int32_t *Bits), (Data, Count, Bits))             \
  X(Device, op, VmBool, GetHardHistogram, GetHardHistogram,                            \
    (uint32_t **Data, int32_t *Count, int32_t *Bits), (Data, Count, Bits))             \
  /* Configuration block (4) */                                                        \
  X(Device, op, int32_t, GetCfgBlockSize, GetCfgBlockSize, (void), ())                 \
  X(Device, op, void, GetCfg, GetCfg, (void *Dest), (Dest))                            \
  X(Device, op, VmBool, SetCfg, SetCfg, (const void *Src), (Src))                      \
  X(Device, op, VmBool, SetCfgDefault, SetCfgDefault, (void), ())                      \
  /* I/O lines (6) */                                                                  \
  X(Device, op, VmBool, SetIoDirection, SetIoDirection, (int32_t Mask), (Mask))        \
  X(Device, field, int32_t, IoDirection, IoDirection, (void), ())                      \
  X(Device, op, void, OutPort, OutPort, (int32_t Value), (Value))                      \
  X(Device, op, int32_t, InPort, InPort, (void), ())                                   \
  X(Device, op, int32_t, WaitPulse, WaitPulse,                                         \
    (int32_t A1, int32_t A2, int32_t A3, VmBool A4, int32_t A5), (A1, A2, A3, A4, A5)) \
  X(Device, op, VmBool, OutSyncPulse, OutSyncPulse, (uint32_t Line, uint32_t Kind), (Line, Kind)) \
  /* Control panel (4) */                                                              \
  X(Device, op, int32_t, ShowControlPanel, ShowControlPanel,                           \
    (void *Parent, int32_t Mode, int32_t Reserved), (Parent, Mode, Reserved))          \
  X(Device, op, int32_t, SetControlPanelPos, SetControlPanelPos, (int32_t X_, int32_t Y_), (X_, Y_)) \
  X(Device, op, int32_t, GetControlPanelPos, GetControlPanelPos, (int32_t X_, int32_t Y_), (X_, Y_)) \
  X(Device, op, int32_t, HideControlPanel, HideControlPanel, (void), ())               \
  /* Banks (3) */                                                                      \
  X(Device, op, VmBool, WriteBank, WriteBank,                                          \
    (const void *Src, int32_t Bank, uint32_t Offset, uint32_t Size), (Src, Bank, Offset, Size)) \
  X(Device, op, VmBool, ClearBank, ClearBank,                                          \
    (int32_t Bank, uint32_t Offset, uint32_t Size, int32_t Spare), (Bank, Offset, Size, Spare)) \
  X(Device, op, VmBool, ReadBank, ReadBank,                                            \
    (void *Dest, int32_t Bank, uint32_t Offset, uint32_t Size), (Dest, Bank, Offset, Size)) \
  /* Driver, registers and variables (5) */                                            \
  X(Device, base, void, GetDriverInfo, GetDriverInfo, (TDriverInfo *Info), (Info))     \
  X(Device, base, int32_t, InReg, InReg, (int32_t Offset), (Offset))                   \
  X(Device, base, void, OutReg, OutReg, (int32_t Offset, int32_t Value), (Offset, Value)) \
  X(Device, base, int32_t, InVar, InVar, (int32_t Offset), (Offset))                   \
  X(Device, base, void, OutVar, OutVar, (int32_t Offset, int32_t Value), (Offset, Value)) \
  /* Capture priority and time (5) */                                                  \
  X(Device, op, VmBool, SetCapturePriority, SetCapturePriority, (VmByte Priority), (Priority)) \
  X(Device, op, VmByte, CapturePriority, CapturePriority, (void), ())                  \
  X(Device, op, int32_t, SetTime, SetTime, (TDeviceTime Time), (Time))                 \
  X(Device, op, int32_t, GetTime, GetTime, (TDeviceTime *Time), (Time))                \
  X(Device, op, int32_t, GetTimeBeginCapture, GetTimeBeginCapture, (TDeviceTime *Time), (Time)) \
  /* Frame-rate divider (2) */                                                         \
  ZY_SETTING(X, FreqDivider)

/* Must equal the number of rows the list expands to, because ZyDeviceFunctionNames is sized by it.
   If the list has fewer rows, the array's trailing entries are left as null pointers. */
#define ZY_DEVICE_FUNCTION_COUNT 238
/* Entries that need no device and are bound process-wide by a caller. */
#define ZY_LIBRARY_ENTRY_COUNT 5

/* Function-pointer types, one per export: PZyxxx<Family>_<Name>. */
#define ZY_FN_TYPE(fam, kind, ret, name, target, params, args) \
  typedef ret(VM_CALL *PZyxxx##fam##_##name) params;
/* Expands the list once, making one pointer typedef per row; kind and target go unused here. The
   first row gives typedef uint32_t (VM_CALL *PZyxxxLibrary_InterfaceVersion)(void). ZY_SETTING(X,
   Brightness) gives PZyxxxDevice_SetBrightness, which takes (int32_t Value) and returns VmBool. */
ZY_DEVICE_FUNCTIONS(ZY_FN_TYPE)
#undef ZY_FN_TYPE

/* Exported names as text, in table order. */
#define ZY_FN_NAME(fam, kind, ret, name, target, params, args) "Zyxxx" #fam "_" #name,
static const char *const ZyDeviceFunctionNames[ZY_DEVICE_FUNCTION_COUNT] = {ZY_DEVICE_FUNCTIONS(ZY_FN_NAME)};
#undef ZY_FN_NAME

#endif
