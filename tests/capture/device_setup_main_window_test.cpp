// The device settings window as the main window uses it, with the real Zy310vx.so: the
// settings button opens it filled from the device, and every drawn live frame shows its
// range on the ADC range bar.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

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

}  // namespace
