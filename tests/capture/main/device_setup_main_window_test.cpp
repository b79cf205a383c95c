// The device settings window as the main window uses it, with the real Zy310vx.so: the
// settings button opens it filled from the device, and every drawn live frame shows its
// range on the ADC range bar.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "device_setup_form.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "setup_controls.h"
#include "vm_controls.h"
#include "wait_for.h"
#include "zy_proxy.h"

namespace {

class SetupInMainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m = StartWithSimulatedDevice(dir_);
    ASSERT_NE(m->DeviceProxy, nullptr);
  }
  void TearDown() override { FreeMainWindow(); }

  TempDir dir_;
  RecordingDialogs dialogs_;
  TMain *m = nullptr;
};

TEST_F(SetupInMainWindowTest, SettingsButtonOpensTheFilledWindow) {
  m->DeviceProxy->SetBrightness(111);
  ASSERT_FALSE(m->DeviceSetup->isVisible());
  m->ButSetup->click();
  EXPECT_TRUE(m->DeviceSetup->isVisible());
  EXPECT_EQ(m->DeviceSetup->EditBright->text(), "111");
  // The standards table came in with the settings (the built-ins, with no settings file),
  // and the input combo names the device's 625-line signal.
  QComboBox *standards = m->DeviceSetup->SignalIn.BoxStandarts;
  ASSERT_GE(standards->count(), 7);
  EXPECT_EQ(standards->itemText(0), "CCIR");
  EXPECT_EQ(standards->currentText(), "CCIR");
}

TEST_F(SetupInMainWindowTest, EachLiveFrameShowsItsRangeEvenWithTheWindowHidden) {
  m->show();
  ASSERT_TRUE(WaitFor([&] { return m->FramesDrawn >= 2; }));
  ASSERT_FALSE(m->DeviceSetup->isVisible());
  plat::Message msg{WM_DRAWFRAME, 0, SourceLive, 0};
  m->DrawFrame(msg);
  int32_t lo = -1, hi = -1;
  m->DeviceProxy->GetMinMax(&lo, &hi);
  EXPECT_EQ(m->DeviceSetup->StADCmin->text(), QString::number(lo));
  EXPECT_EQ(m->DeviceSetup->StADCmax->text(), QString::number(hi));
  EXPECT_EQ(m->DeviceSetup->TrBarMinMax->SelEnd(), hi);
}

// Input for the settings window that arrives while the main window closes the device: the
// device's Close posts it, as if the user typed Enter in an edit, stepped a track bar and
// ticked a box just then. By then the window is hidden and holds no device, and the
// input, handled before the windows go, does nothing.
struct InputAtClose {
  TDeviceSetup *setup = nullptr;
  PZyxxxDevice_Close close = nullptr;
  bool shown = true, held = true, handled = false;
} atClose;

void VM_CALL CloseWithInputQueued() {
  TDeviceSetup &w = *atClose.setup;
  atClose.shown = w.isVisible();
  atClose.held = w.HasDevice();
  w.EditBright->setText("77");
  QCoreApplication::postEvent(w.EditBright, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
  QCoreApplication::postEvent(w.TrBarContrast, new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
  QMetaObject::invokeMethod(w.ChBoxVertReflection, "click", Qt::QueuedConnection);
  QMetaObject::invokeMethod(w.Win[TDeviceSetup::WinCapture].ButDefault, "click", Qt::QueuedConnection);
  QMetaObject::invokeMethod(qApp, [] { atClose.handled = true; }, Qt::QueuedConnection);
  atClose.close();
}

TEST_F(SetupInMainWindowTest, InputQueuedWhileTheDeviceClosesFindsNoDevice) {
  m->ButSetup->click();
  ASSERT_TRUE(m->DeviceSetup->isVisible());
  atClose = InputAtClose{m->DeviceSetup, m->DeviceProxy->Close};
  m->DeviceProxy->Close = &CloseWithInputQueued;
  FreeMainWindow();
  EXPECT_FALSE(atClose.shown) << "the window hides before the device goes";
  EXPECT_FALSE(atClose.held);
  EXPECT_TRUE(atClose.handled) << "the input was handled during the close";
}

}  // namespace
