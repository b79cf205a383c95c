// The bodies of the capture library's exports: creating and freeing the main window,
// capture and recording control for the host, reading recorded frames, the library's
// windows by index, and frame copies into a caller's buffer or the one host bitmap.
#include "vidmora_api_impl.h"

#include <cstddef>
#include <type_traits>

#include "call_scope.h"
#include "device_dialog_form.h"
#include "device_setup_form.h"
#include "file_version.h"
#include "frame_storage.h"
#include "histogram_form.h"
#include "lut_hist.h"
#include "main_form.h"
#include "plat_bitmap.h"
#include "storage_dialog_form.h"
#include "vm_controls.h"
#include "vm_dynlib.h"
#include "vm_messages.h"
#include "zy_proxy.h"

namespace {

// The device context of the host bitmap: valid while the main window lives.
TVmDeviceContext HostContext{};
bool Closing = false;  // the main window's shutdown runs

// The main window the exports work on: the one of Vidmora_OpenDevice once its start-up is
// over, until its shutdown begins. A host's timer or queued call that comes in while
// start-up or shutdown lets events run, before the child windows are made or while they
// are freed, is answered as by a library without a main window, and changes nothing.
TMain *ReadyMain() { return Main && Main->Ready() ? Main : nullptr; }

// That main window while a device is open in it, else nil.
TMain *MainWithDevice() {
  TMain *const m = ReadyMain();
  return m && m->DeviceProxy ? m : nullptr;
}

// The window of an index, or nil outside 0-4.
plat::Form *WindowOf(TMain &m, int32_t Index) {
  switch (Index) {
    case VM_WINDOW_MAIN: return &m;
    case VM_WINDOW_DEVICE_SETUP: return m.DeviceSetup;
    case VM_WINDOW_HISTOGRAM: return m.Histogram;
    case VM_WINDOW_DEVICE_DIALOG: return m.DeviceDialog;
    case VM_WINDOW_STORAGE_DIALOG: return m.StorageDialog;
    default: return nullptr;
  }
}

bool ValidIndex(int32_t Index) { return Index >= 0 && Index < VM_WINDOW_COUNT; }

void EnableHostLockedButtons(TMain &m, bool Enable) {
  for (plat::ToolButton *b : {m.ButPlay, m.ButPause, m.ButNext, m.ButSelectDevice}) b->setEnabled(Enable);
}

// Frames of 1 to 16 bits per sample: one byte each up to 8 bits, else one 16-bit word.
bool ValidFrame(const void *Data, int32_t Width, int32_t Height, int32_t Bits) {
  return Data && Width > 0 && Height > 0 && Bits >= 1 && Bits <= 16;
}

// The kernels take Bits == 8 for byte samples; narrower byte samples are copied as they are.
uint32_t KernelBits(int32_t Bits) { return Bits <= 8 ? 8u : static_cast<uint32_t>(Bits); }

// Copies the frame into the host bitmap, sized to it: row r of the frame goes to memory
// row r (bottom-up memory: the picture upside down), or to memory row Height - 1 - r
// with Flip (upright). Rows are copied one at a time because the bitmap pads them to 4
// bytes. Nil when the bitmap cannot take the size or there is no main window.
TVmBitmap *FrameToHostBitmap(const void *Data, int32_t Width, int32_t Height, int32_t Bits, VmBool Flip) {
  TMain *const m = ReadyMain();
  if (!m) return nullptr;
  plat::Bitmap &bitmap = *m->HostBitmap;
  if (Width < 0 || Height < 0) return nullptr;
  try {
    if (bitmap.Width() != Width) bitmap.SetWidth(Width);
    if (bitmap.Height() != Height) bitmap.SetHeight(Height);
  } catch (const plat::BitmapError &) {
    return nullptr;
  }
  if (ValidFrame(Data, Width, Height, Bits)) {
    const bool flip = VM_BOOL(Flip);
    const uint32_t bits = KernelBits(Bits);
    const uint32_t mode = bits > 8 ? kConvertReduce : 0;
    const size_t sourceRow = static_cast<size_t>(Width) * (bits > 8 ? 2 : 1);
    const auto *source = static_cast<const uint8_t *>(Data);
    for (int32_t r = 0; r < Height; ++r) {
      const int32_t memoryRow = flip ? Height - 1 - r : r;
      ConvertFrame(nullptr, mode, bits, 1, Width, bitmap.Pixels() + static_cast<size_t>(memoryRow) * bitmap.RowPitch(),
                   source + static_cast<size_t>(r) * sourceRow);
    }
  }
  return bitmap.Handle();
}

}  // namespace

namespace vmapi {

uint32_t InterfaceVersion() { return VIDMORA_INTERFACE_VERSION; }

// The version of the file that holds this code (the capture library), not of the host.
uint32_t LibraryVersion() {
  return GetPackedFileVersion(plat::ModuleFileName(reinterpret_cast<const void *>(&LibraryVersion)));
}

// CreateMainWindow. A second call while the main window exists creates no other one, also
// while its start-up still runs (the host called in from an event that start-up let run;
// the answer is then "no device"). Nor does a call while the last close still runs, or
// before a device closed inside its own frame delivery has been let go (the host closed the
// library in its frame callback and opens it again there): the answer is "no device", and
// a later call opens.
int32_t OpenDevice(int32_t ShowWizard) {
  if (!Main && !Closing && callscope::FreeWaiting()) plat::CreateForm<TMain>(ShowWizard);
  return MainWithDevice() ? Vidmora_Ok : Vidmora_NoDevice;
}

// DestroyMainWindow. The host may call it from any of its callbacks: the window and its
// device are shut down at once, and what the calls on the stack still run in is freed
// later (call_scope.h). A call while start-up still runs closes nothing: the window is not
// the host's yet, and its start-up goes on.
void CloseDevice() {
  TMain *m = ReadyMain();
  if (!m) return;
  m->CloseMode = 2;
  m->Close();  // hides a shown window; its window callback may close the library itself
  if (Main != m) return;
  Main = nullptr;  // from here on neither the exports nor the device's frames reach it
  HostContext = TVmDeviceContext{};
  Closing = true;
  callscope::FreeForm(m);
  Closing = false;
}

int32_t StartCapture(TFrameCallback FrameCallback, TFrameCallback DrawCallback) {
  TMain *const device = MainWithDevice();
  if (!device) return Vidmora_NoDevice;
  TMain &m = *device;
  m.FrameCallback = FrameCallback;
  m.DrawCallback = DrawCallback;
  m.ButPlayClick();
  EnableHostLockedButtons(m, false);
  return Vidmora_Ok;
}

int32_t StopCapture() {
  TMain *const device = MainWithDevice();
  if (!device) return Vidmora_NoDevice;
  TMain &m = *device;
  m.FrameCallback = nullptr;
  m.DrawCallback = nullptr;
  EnableHostLockedButtons(m, true);
  if (!m.MainShown) m.DeviceProxy->StartCaptureFrame(nullptr);
  return Vidmora_Ok;
}

int32_t StartRec() {
  TMain *const m = ReadyMain();
  if (!m || (!m->FrameCallback && !m->DrawCallback)) return Vidmora_NoCallback;
  TFrameStorage &storage = *m->FrameStorage;
  storage.Reset();
  // Without a device (closed through the chooser) there is no frame geometry to record.
  if (!m->DeviceProxy) return Vidmora_NoCapacity;
  zyproxy::TZy5nnDevice &d = *m->DeviceProxy;
  storage.SetWidth(d.Width());
  storage.SetHeight(d.Height());
  storage.SetBits(d.ADCBits());
  const uint32_t capacity = storage.F.Capacity;
  if (m->FrameStatuses.size() < capacity) m->FrameStatuses.resize(capacity);
  if (capacity == 0) return Vidmora_NoCapacity;
  m->ToolBar->setEnabled(false);
  plat::ProcessMessages();
  // The host closed the library from a callback just now, and may have opened it again.
  if (Main != m) return Vidmora_NoCallback;
  m->RecStatus = VM_REC_RECORDING;
  return Vidmora_Ok;
}

int32_t PauseRec() {
  TMain *const m = ReadyMain();
  if (!m || m->RecStatus == VM_REC_STOPPED) return Vidmora_NotRecording;
  m->RecStatus = VM_REC_PAUSED;
  return Vidmora_Ok;
}

int32_t ContinueRec() {
  TMain *const m = ReadyMain();
  if (!m || m->RecStatus == VM_REC_STOPPED) return Vidmora_NotRecording;
  m->RecStatus = VM_REC_RECORDING;
  return Vidmora_Ok;
}

int32_t StopRec() {
  TMain *const m = ReadyMain();
  if (!m) return Vidmora_Ok;
  m->RecStatus = VM_REC_STOPPED;
  m->ToolBar->setEnabled(true);
  plat::ProcessMessages();
  return Vidmora_Ok;
}

int32_t GetRecStatus() {
  const TMain *m = ReadyMain();
  return m ? m->RecStatus : int32_t{VM_REC_STOPPED};
}

int32_t GetCapacity() {
  TMain *const device = MainWithDevice();
  if (!device) return 0;
  TMain &m = *device;
  zyproxy::TZy5nnDevice &d = *m.DeviceProxy;
  return static_cast<int32_t>(m.FrameStorage->CalcCapacity(d.Width(), d.Height(), d.ADCBits()));
}

int32_t GetCountFrames() {
  const TMain *m = ReadyMain();
  return m ? static_cast<int32_t>(m->FrameStorage->F.Count) : 0;
}

int32_t GetFrame(int32_t Index, TFrameCallback Callback) {
  TMain *const m = ReadyMain();
  if (!m || !Callback || Index < 1) return Vidmora_Ok;
  TFrameStorage &storage = *m->FrameStorage;
  if (static_cast<uint32_t>(Index) > storage.F.Count) return Vidmora_Ok;
  const TFrameStorageFields &f = storage.F;
  const size_t n = static_cast<size_t>(f.Width) * static_cast<size_t>(f.Height) * static_cast<size_t>((f.Bits + 7) / 8);
  std::vector<uint8_t> &buffer = m->StoredFrameBuffer;
  if (n > buffer.size()) buffer.resize(n);  // grows, never shrinks
  // A frame that cannot be read back is not handed out as if it were the recorded one.
  if (!storage.GetFrame(buffer.data(), Index - 1)) return Vidmora_Ok;
  const size_t i = static_cast<size_t>(Index - 1);
  const int32_t status = i < m->FrameStatuses.size() ? m->FrameStatuses[i] : int32_t{VM_INPUT_PICTURE};
  int32_t keep = 0;
  callscope::CallHost(Callback, static_cast<void *>(buffer.data()), f.Width, f.Height, f.Bits, status,
                      int32_t{VM_REC_STOPPED}, &keep);
  return Vidmora_Ok;
}

int32_t ShowWindow(int32_t Index, int32_t Flags, TWindowCallback WindowCallback) {
  if (!ValidIndex(Index)) return Vidmora_BadWindowIndex;
  // Without a main window the chooser's answer too is that no device is open.
  TMain *const ready = ReadyMain();
  if (!ready) return Index == VM_WINDOW_DEVICE_DIALOG ? 0 : Vidmora_NoDevice;
  TMain &m = *ready;
  // Modal shows and the chooser run event loops in the window: a close meanwhile leaves it
  // as a shell until they have returned.
  const callscope::TScope scope;
  const bool onTop = (Flags & VM_SHOW_STAY_ON_TOP) != 0, modal = (Flags & VM_SHOW_MODAL) != 0;
  switch (Index) {
    case VM_WINDOW_MAIN:
      m.WindowCallbacks[0] = WindowCallback;
      m.SetStayOnTop(onTop);
      if (modal)
        m.ShowModal();
      else
        m.show();
      return Vidmora_Ok;
    case VM_WINDOW_DEVICE_SETUP:
      if (!m.DeviceProxy) return Vidmora_NoDevice;  // nothing stored or shown
      m.WindowCallbacks[1] = WindowCallback;
      m.DeviceSetup->SetStayOnTop(onTop);
      m.DeviceSetup->Execute();  // the device may show its own panel instead
      m.SetupShown = true;
      return Vidmora_Ok;
    case VM_WINDOW_HISTOGRAM:
      m.WindowCallbacks[2] = WindowCallback;
      m.Histogram->SetStayOnTop(onTop);
      // Marked shown before the show: a modal show ends hidden, and its hide
      // notification then raises ButHist and clears the mark again.
      m.ButHist->SetDown(true);
      m.HistogramShown = true;
      if (modal)
        m.Histogram->ShowModal();
      else
        m.Histogram->show();
      return Vidmora_Ok;
    case VM_WINDOW_DEVICE_DIALOG:
      m.WindowCallbacks[3] = WindowCallback;
      m.ButSelectDeviceClick();  // modal; may close the open device and open another
      if (!m.IsCurrent()) return 0;  // the host closed the library from a callback meanwhile
      // The chooser frees the device buttons again; while the host captures they stay off.
      if (m.FrameCallback || m.DrawCallback) EnableHostLockedButtons(m, false);
      return m.DeviceProxy ? 1 : 0;
    default:  // VM_WINDOW_STORAGE_DIALOG
      m.WindowCallbacks[4] = WindowCallback;
      m.ButRecSetupClick();
      return Vidmora_Ok;
  }
}

int32_t HideWindow(int32_t Index) {
  TMain *const m = ReadyMain();
  if (!ValidIndex(Index) || !m) return Vidmora_NoDevice;
  if (Index == VM_WINDOW_DEVICE_SETUP && !m->DeviceProxy) return Vidmora_NoDevice;
  WindowOf(*m, Index)->hide();
  return Vidmora_Ok;
}

int32_t GetWindowPos(int32_t Index, int32_t *Left, int32_t *Top) {
  if (!ValidIndex(Index)) return Vidmora_BadWindowIndex;
  TMain *const m = ReadyMain();
  if (!m) return Vidmora_NoDevice;
  const plat::Form *w = WindowOf(*m, Index);
  if (Left) *Left = w->Left();
  if (Top) *Top = w->Top();
  return Vidmora_Ok;
}

int32_t SetWindowPos(int32_t Index, int32_t Left, int32_t Top) {
  if (!ValidIndex(Index)) return Vidmora_BadWindowIndex;
  TMain *const m = ReadyMain();
  if (!m) return Vidmora_NoDevice;
  plat::Form *w = WindowOf(*m, Index);
  w->SetBounds(Left, Top, w->Width(), w->Height());
  return Vidmora_Ok;
}

void CopyFrame(const void *Src, void *Dst, int32_t Width, int32_t Height, int32_t Bits, int32_t To8Bit,
               int32_t Flip) {
  if (!Dst || !ValidFrame(Src, Width, Height, Bits)) return;
  const uint32_t bits = KernelBits(Bits);
  const uint32_t mode = (Flip ? kConvertReverseRows : 0) | (To8Bit && bits > 8 ? kConvertReduce : 0);
  ConvertFrame(nullptr, mode, bits, Height, Width, Dst, Src);
}

VmHDC FrameToHDC(const void *Data, int32_t Width, int32_t Height, int32_t Bits, VmBool Flip) {
  TVmBitmap *bitmap = FrameToHostBitmap(Data, Width, Height, Bits, Flip);
  if (!bitmap) return nullptr;
  HostContext.Bitmap = bitmap;
  return &HostContext;
}

VmHBITMAP FrameToHBITMAP(const void *Data, int32_t Width, int32_t Height, int32_t Bits, VmBool Flip) {
  return FrameToHostBitmap(Data, Width, Height, Bits, Flip);
}

}  // namespace vmapi
