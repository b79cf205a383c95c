// The device chooser window.
#include "device_dialog_form.h"

TDeviceDialog::TDeviceDialog(QWidget *owner) : Form(owner) {
  setObjectName("DeviceDialog");
  setWindowTitle("Выбор видеопроцессора");
  // The dialog has a fixed size and cannot be resized; it opens centred over the owner passed in.
  setFixedSize(296, 312);
  SetPosition(plat::FormPosition::OwnerCenter);
  SetKeyPreview(true);
}
