// TDeviceDialog: the device chooser, the modal dialog in which the user picks a device
// library, one of its devices and a firmware.
#pragma once

#include <cstdint>
#include <string>

#include "vm_form.h"

class TDeviceDialog : public plat::Form {
  Q_OBJECT

 public:
  explicit TDeviceDialog(QWidget *owner);
  bool LibrariesFound() const { return LibrariesCount > 0; }

  int32_t LibrariesCount = 0;  // usable device libraries found, 0..16
  // The choice: set by the caller before the dialog runs, replaced by the user's choice.
  std::string LibraryName, DeviceName, FirmwareName;
};
