// The main window's device choice: the device chooser loop behind ButSelectDevice and the
// step callback of the first-start wizard, which chooses a device and sets up the
// recording buffer.
#include "device_dialog_form.h"
#include "device_setup_form.h"
#include "frame_storage.h"
#include "main_form.h"
#include "storage_dialog_form.h"
#include "vm_strings.h"

namespace {
constexpr double kWizardFrameTime_s = 0.025;  // recording time estimate of the wizard's buffer step

void StoreChoice(const TDeviceDialog &d) {
  SetMainConfigText(&TMainConfig::LibraryName, d.LibraryName);
  SetMainConfigText(&TMainConfig::DeviceName, d.DeviceName);
  SetMainConfigText(&TMainConfig::FirmwareName, d.FirmwareName);
}
}  // namespace

// Until a chosen device opens or the chooser is cancelled. OpenDevice closes the old device
// before it tries the new one, so a failed choice leaves no device open.
void TMain::ButSelectDeviceClick() {
  TDeviceDialog &d = *DeviceDialog;
  const bool open = DeviceProxy != nullptr;
  d.LibraryName = open ? MainConfigText(&TMainConfig::LibraryName) : std::string();
  d.DeviceName = open ? MainConfigText(&TMainConfig::DeviceName) : std::string();
  d.FirmwareName = open ? MainConfigText(&TMainConfig::FirmwareName) : std::string();
  DeviceSetup->Close();
  // The host may close the library from a callback at any step (a window callback, or its
  // frame callback while the chooser is shown); the loop then ends at once.
  while (IsCurrent()) {
    const bool chosen = d.Execute();
    if (!IsCurrent()) return;
    if (!chosen) {
      EnableDeviceControl(DeviceProxy != nullptr);
      if (!DeviceProxy) PlayBitmap(*NoVideoBitmap);
      return;
    }
    if (OpenDevice(d.LibraryName, d.DeviceName, d.FirmwareName)) {
      EnableDeviceControl(true);
      ButPlayClick();
      StoreChoice(d);
      return;
    }
  }
}

// The checks run in this order, so a step that moves Step on runs the later ones too.
void TMain::PrepareToWorq(int32_t &Step, QString &Text, bool &Finish) {
  if (Step == 1) Text = LoadStr(SWizardFirstStart);
  if (Step == 2) Text = LoadStr(SWizardChooseDevice);
  if (Step == 3) {
    if (!DeviceDialog->LibrariesFound()) {
      Text = LoadStr(SWizardNoDevices);
    } else {
      DeviceDialog->LibraryName.clear();  // nothing preselected
      DeviceDialog->DeviceName.clear();
      DeviceDialog->FirmwareName.clear();
      if (DeviceDialog->Execute()) {
        StoreChoice(*DeviceDialog);
        Step = 4;
      } else {
        Text = LoadStr(SWizardNoChoice);
      }
    }
  }
  if (Step == 4) Text = LoadStr(SWizardStorage);
  if (Step == 5) {
    ExecuteStorageDialog(kWizardFrameTime_s);
    Text = LoadStr(SWizardReady);
  }
  Finish = Step >= 6;
}
