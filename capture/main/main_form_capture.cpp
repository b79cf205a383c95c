// Device opening and closing, the view modes of the main window (picture, idle, live,
// still) with its capture buttons, and the device's frame callback: taking the frame,
// the host's frame callback, recording and the hand-over to the window for drawing.
#include "call_scope.h"
#include "device_setup_form.h"
#include "frame_storage.h"
#include "image_box.h"
#include "main_form.h"
#include "vm_cfg.h"
#include "vm_controls.h"
#include "vm_dialogs.h"
#include "vm_strings.h"
#include "zy_proxy.h"

namespace {
constexpr char kDeviceCfgBlockName[] = "ZYxxxDevCfg";

uint64_t FrameBytes(int64_t width, int64_t height, int64_t bits) {
  if (width <= 0 || height <= 0 || bits <= 0) return 0;
  return static_cast<uint64_t>(width * height * ((bits + 7) / 8));
}
}  // namespace

void TMain::CloseOpenDevice() {
  zyproxy::TZy5nnDevice &d = *DeviceProxy;
  d.SetCaptureMode(0);
  plat::ProcessMessages();  // while the device still exists
  // A host that closed the library from a callback meanwhile has closed the device too.
  if (!DeviceProxy) return;
  // The settings window hides and lets go of the device while the device is still open;
  // input that reaches it later finds no device. Its hide reaches the host's window callback.
  if (DeviceSetup) DeviceSetup->SetDevice(nullptr);
  if (!DeviceProxy) return;
  void *block = nullptr;
  int32_t size = 0;
  if (ReserveCfgBlock(kDeviceCfgBlockName, d.GetCfgBlockSize()) && GetCfgBlock(kDeviceCfgBlockName, &block, &size))
    d.GetCfg(block);
  MainConfig.ADCBits = d.ADCBits();
  MainConfig.DACBits = d.DACBits();
  MainConfig.FreqDivider = d.FreqDivider();
  MainConfig.FieldsShowMode = d.FieldsShowMode();
  MainConfig.InverseOrderLines = VM_BOOL(d.InverseOrderLines()) ? 1 : 0;
  // The device's own buffer goes with the device; the copy box stays the current frame.
  if (FrameBox == DmaBox.get()) FrameBox = CopyBox.get();
  d.Close();
  // Closed from inside its own frame delivery, the device and its library stay until the
  // delivery has returned.
  callscope::FreeProxy(DeviceProxy);
  DeviceProxy = nullptr;
}

bool TMain::FailOpen(int stringId) {
  delete DeviceProxy;
  DeviceProxy = nullptr;
  if (stringId) plat::ShowMessage(LoadStr(stringId));
  return false;
}

bool TMain::OpenDevice(const std::string &LibraryName, const std::string &DeviceName,
                       const std::string &FirmwareName) {
  if (LibraryName.empty() || DeviceName.empty() || FirmwareName.empty()) {
    plat::ShowMessage(LoadStr(SBadDeviceName));  // before anything is closed
    return false;
  }
  if (DeviceProxy) {
    CloseOpenDevice();
    if (!IsCurrent()) return false;  // the host closed the library while the device closed
    EnableDeviceControl(false);
  }
  ViewMode = ViewPicture;
  // A device closed inside its own frame delivery must be gone before a library is loaded:
  // the library's device table would otherwise hold the old device and the new one.
  if (!callscope::FreeWaitingDevices()) return false;
  DeviceProxy = new zyproxy::TZy5nnDevice;
  if (!DeviceProxy->LoadDeviceLibrary(LibraryName)) return FailOpen(SLibraryBindError);
  const int32_t opened = DeviceProxy->Open(DeviceName.c_str(), FirmwareName.c_str());
  if (opened != 0) {
    DeviceProxy->UnloadDeviceLibrary();
    constexpr int kOpenMessages[] = {0, SDriverLinkError, SDmaConfigError, SFirmwareLoadError};
    return FailOpen(opened >= 1 && opened <= 3 ? kOpenMessages[opened] : 0);
  }
  void *block = nullptr;
  int32_t size = 0;
  if (GetCfgBlock(kDeviceCfgBlockName, &block, &size) && size == DeviceProxy->GetCfgBlockSize())
    DeviceProxy->SetCfg(block);
  WantedCaptureMode = 1;
  SetMainConfigText(&TMainConfig::LibraryName, LibraryName);
  SetMainConfigText(&TMainConfig::DeviceName, DeviceName);
  SetMainConfigText(&TMainConfig::FirmwareName, FirmwareName);
  ApplyDeviceInfo();
  ApplyStoredSettings();
  DeviceSetup->SetDevice(DeviceProxy);
  setWindowTitle(LoadStr(SLibraryName) + " - " + QString::fromStdString(DeviceName));
  EnableDeviceControl(true);
  DeviceProxy->SetCaptureMode(WantedCaptureMode);
  ViewMode = ViewIdle;
  return true;
}

void TMain::ApplyDeviceInfo() {
  TDeviceInfo info{};
  DeviceProxy->GetDeviceInfo(&info);
  DeviceBufferSize = info.BufferSize;
  StrobeStatistics = (info.StatFlags & 1) != 0;
  if (StrobeStatistics)
    DeviceProxy->SetStatisticsChanel(1);
  else
    MainConfig.StatArea = 0;
  DeviceSetup->SetStatArea(MainConfig.StatArea);
  DeviceSetup->WinChanged = true;  // the first drawn frame synchronises the strobe window
}

// The five settings kept from the last device; the device keeps the nearest valid values.
void TMain::ApplyStoredSettings() {
  zyproxy::TZy5nnDevice &d = *DeviceProxy;
  d.SetPersonalMode(1);
  d.SetADCBits(MainConfig.ADCBits);
  d.SetImageBits(d.ADCBits());
  d.SetDACBits(MainConfig.DACBits);
  d.SetFieldsShowMode(MainConfig.FieldsShowMode);
  d.SetInverseOrderLines(MainConfig.InverseOrderLines);
  d.SetFreqDivider(MainConfig.FreqDivider);
}

void TMain::ButPlayClick() {
  ButPlay->SetDown(true);
  ButPause->SetDown(false);
  ButNext->setEnabled(false);
  ViewMode = ViewLive;
  PlayerTimer->SetEnabled(false);
  ContinueFlag = 1;
  if (DeviceProxy) DeviceProxy->StartCaptureFrame(&FrameReady);
}

void TMain::ButPauseClick() {
  ButPlay->SetDown(false);
  ButPause->SetDown(true);
  ButNext->setEnabled(true);
  if (DeviceProxy) DeviceProxy->StartCaptureFrame(nullptr);
  ViewMode = ViewStill;
  PlayerTimer->SetEnabled(true);
}

void TMain::ButNextClick() {
  ContinueFlag = 0;  // one frame: TakeFrame ends the delivery once it is taken
  if (DeviceProxy) DeviceProxy->StartCaptureFrame(&FrameReady);
  PlayerTimer->SetEnabled(true);
}

bool TMain::PlayBitmap(plat::Bitmap &Bitmap) {
  if (DeviceProxy) DeviceProxy->SetCaptureMode(0);
  PlayerTimer->SetEnabled(false);
  try {
    if (CopyBox->LoadFromBitmap(Bitmap) != 0) return false;
  } catch (const plat::BitmapError &) {
    return false;
  }
  FrameBox = CopyBox.get();
  ViewMode = ViewPicture;
  PlayerTimer->SetEnabled(true);
  return true;
}

void VM_CALL FrameReady(int32_t InputStatus, int32_t, uint8_t *Continue) {
  const callscope::TScope delivery(callscope::TCall::Delivery);
  if (Main) Main->TakeFrame(InputStatus, Continue);
}

void TMain::TakeFrame(int32_t InputStatus, uint8_t *Continue) {
  const bool taken = DeviceProxy && TakeDeviceFrame();
  if (taken) {
    int32_t keep = -1;
    callscope::CallHost(FrameCallback, FrameBox->Buffer(), FrameBox->Width(), FrameBox->Height(),
                        static_cast<int32_t>(FrameBox->Bits()), InputStatus, int32_t{RecStatus}, &keep);
    if (!IsCurrent()) return;  // the host closed the library in its callback
    if (keep != 0 && RecStatus == VM_REC_RECORDING) RecordFrame(InputStatus);
  }
  if (Continue) *Continue = ContinueFlag;
  if (ContinueFlag == 0) {
    ViewMode = ViewStill;
    // A single frame ends the delivery here: a device need not read the continue byte.
    if (DeviceProxy) DeviceProxy->StartCaptureFrame(nullptr);
  }
  if (taken && (MainShown || HistogramShown || SetupShown || DrawCallback))
    plat::SendMessage(this, WM_DRAWFRAME, InputStatus, SourceLive);
}

// The device's buffer in place, or a copy into the copy box; false for a frame that the
// copy box cannot hold, which is dropped.
bool TMain::TakeDeviceFrame() {
  zyproxy::TZy5nnDevice &d = *DeviceProxy;
  const int32_t width = d.Width(), height = d.Height(), bits = d.ADCBits();
  TImageBox *box = VM_BOOL(d.DmaSequenceMode()) ? DmaBox.get() : CopyBox.get();
  if (box == DmaBox.get()) {
    box->AttachBuffer(d.DmaBufferPtr(), static_cast<uint32_t>(DeviceBufferSize));
    box->SetInverse(0);
  }
  box->SetWidth(width);
  box->SetHeight(height);
  box->SetBits(static_cast<uint32_t>(bits));
  if (box == CopyBox.get() && FrameBytes(width, height, bits) > box->BufferSize()) return false;
  d.CaptureFrame(box == DmaBox.get() ? nullptr : box->Buffer(), 0);
  FrameBox = box;
  return true;
}

void TMain::RecordFrame(int32_t InputStatus) {
  const TFrameStorageFields &s = FrameStorage->F;
  // The buffer reads a frame of its own geometry; the box must hold that much.
  if (FrameBytes(s.Width, s.Height, s.Bits) > FrameBox->BufferSize()) return;
  if (!FrameStorage->AddFrame(FrameBox->Buffer())) {
    RecStatus = VM_REC_STOPPED;  // full: recording ends by itself
    return;
  }
  const size_t index = FrameStorage->F.Count - 1;
  if (index >= FrameStatuses.size()) FrameStatuses.resize(index + 1);
  FrameStatuses[index] = static_cast<uint8_t>(InputStatus);
}

void TMain::FormShow() {
  if (MainShown) return;
  MainShown = true;
  if (FrameCallback || DrawCallback) return;  // the host drives capture
  if (ViewMode == ViewIdle || ViewMode == ViewLive) ButPlayClick();
  if (ViewMode == ViewPicture) PlayBitmap(*NoVideoBitmap);
}

void TMain::FormHide() {
  if (!MainShown) return;
  MainShown = false;
  if (!FrameCallback && !DrawCallback && DeviceProxy) DeviceProxy->StartCaptureFrame(nullptr);
  NotifyHidden(VM_WINDOW_MAIN);
}
