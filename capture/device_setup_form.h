// TDeviceSetup: the settings window of the open device. This part holds what the main
// window uses: the notification procedure, the changed-window flag, the statistics area,
// the input page control and the check box "Центрировать окно".
#pragma once

#include <cstdint>

#include "vm_form.h"

class QCheckBox;
class QRadioButton;
class QTabWidget;
namespace zyproxy {
class TZy5nnDevice;
}

class TDeviceSetup : public plat::Form {
  Q_OBJECT

 public:
  // Notifications to the main window: 0 clear the DSP bank, 1 write the next frame to it,
  // 4 clear the strobe DSP bank; 5, 6 and 8 are sent too.
  using TNotifyProc = void (*)(int32_t code);

  explicit TDeviceSetup(QWidget *owner);

  // Takes the proxy the variable holds now, with the device's limits.
  void SetDevice(zyproxy::TZy5nnDevice *const &device);
  // Selects the statistics area from outside: the strobe when `strobe` is non-zero and
  // the device offers it, else the whole frame.
  void SetStatArea(int32_t strobe);
  // Handler of both statistics-area radios.
  void ChangeStatArea(QObject *sender);
  // "Строб" of the statistics area is offered only by devices with strobe statistics.
  void ReInitStatBox();

  TNotifyProc OnNotify = nullptr;
  bool WinChanged = false;  // capture window, statistics area or line order changed
  int32_t StatArea = 0;     // 0 whole frame, 1 strobe, -1 the device's own panel
  int32_t MaxLevel = 0;     // of the open device

  QTabWidget *PageControlIn;
  QCheckBox *ChBoxAutoAlign;
  QRadioButton *RbStatInFrame, *RbStatInStrobe;

 private:
  zyproxy::TZy5nnDevice *device_ = nullptr;
};
