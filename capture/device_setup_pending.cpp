// Stand-in bodies for the settings window's signal standards and window geometry until
// their own files land: the groups stay empty and the refills do nothing, apart from the
// check box "Центрировать окно" that the main window keeps in its settings.
#include <QCheckBox>
#include <QGroupBox>

#include "device_setup_form.h"

void TDeviceSetup::CreateFrameFormatControls() {}

void TDeviceSetup::CreateWindowControls() {
  ChBoxAutoAlign = new QCheckBox("Центрировать окно", BoxImagePos);
  ChBoxAutoAlign->setObjectName("ChBoxAutoAlign");
  ChBoxAutoAlign->setGeometry(8, 96, 200, 17);
}

void TDeviceSetup::ReInitBoxFrameIn() {}
void TDeviceSetup::ReInitBoxFrameOut() {}
void TDeviceSetup::ReInitWidth() {}
void TDeviceSetup::ReInitHeight() {}
void TDeviceSetup::ReInitWidthStb() {}
void TDeviceSetup::ReInitHeightStb() {}
void TDeviceSetup::ReInitWidthOut() {}
void TDeviceSetup::ReInitHeightOut() {}
void TDeviceSetup::InitStrobeWindowControls(const TDeviceInfo &) {}
void TDeviceSetup::InitOutputWindowControls() {}
