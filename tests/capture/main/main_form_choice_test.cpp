// The main window's device choice in process: the first-start wizard at start-up and its
// steps, the device chooser loop of ButSelectDevice and window 3, with the modal windows
// scripted by name and the real Zy310vx found in the program's folder.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "device_dialog_form.h"
#include "device_setup_form.h"
#include "frame_storage.h"
#include "main_form.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "storage_dialog_form.h"
#include "test_files.h"
#include "test_paths.h"
#include "vidmora_api_impl.h"
#include "vm_cfg.h"
#include "vm_controls.h"
#include "vm_strings.h"
#include "wizard_form.h"

namespace {

std::vector<int32_t> hiddenWindows;
void VM_CALL WindowHidden(int32_t index, int32_t reserved) { hiddenWindows.push_back(index * 10 + reserved); }

std::array<std::string, 3> StoredChoice() {
  return {GetText255(MainConfig.LibraryName), GetText255(MainConfig.DeviceName), GetText255(MainConfig.FirmwareName)};
}
const std::array<std::string, 3> kZyChoice = {"Zy310vx.so", "ZY310VX0", "BASE_FIRMWARE"};
const std::array<std::string, 3> kNoChoice = {"", "", ""};

using DialogScript = std::function<void(TDeviceDialog &)>;

// Chooser scripts: pick the Zy310's device node (else the first one), or its first firmware,
// and press OK; press Cancel.
QTreeWidgetItem *ZyNode(TDeviceDialog &d) {
  const QList<QTreeWidgetItem *> zy = d.TreeView->findItems("ZY310VX0", Qt::MatchExactly);
  return zy.isEmpty() ? d.TreeView->topLevelItem(0) : zy.first();
}
void ChooseDevice(TDeviceDialog &d) {
  d.TreeView->setCurrentItem(ZyNode(d));
  d.ButOk->click();
}
void ChooseFirmware(TDeviceDialog &d) {
  d.TreeView->setCurrentItem(ZyNode(d)->child(0));
  d.ButOk->click();
}
void Cancel(TDeviceDialog &d) { d.ButCancel->click(); }

class MainChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshMainWindowSettings(dir_);
    hiddenWindows.clear();
  }
  void TearDown() override { FreeMainWindow(); }

  TMain *Start(int32_t showWizard = 0) { return plat::CreateForm<TMain>(showWizard); }
  void WriteIni(const std::string &text) { WriteFileBytes(dir_.file("Vidmora.ini"), text); }

  // The chooser's runs answer with these scripts in turn; a run beyond them cancels.
  void Chooser(std::vector<DialogScript> runs) {
    chooserRuns_ = std::move(runs);
    dialogs_.scripts["DeviceDialog"] = [this](plat::Form &f) {
      auto &d = static_cast<TDeviceDialog &>(f);
      const size_t run = chooserSeen_++;
      preselected_.push_back(d.TreeView->selectedItems().isEmpty() ? "" : d.TreeView->selectedItems()[0]->text(0));
      (run < chooserRuns_.size() ? chooserRuns_[run] : DialogScript(Cancel))(d);
    };
  }
  void Wizard(std::function<void(TStartForm &)> script) {
    dialogs_.scripts["StartForm"] = [script](plat::Form &f) { script(static_cast<TStartForm &>(f)); };
  }
  static QString Shown(StringId id) { return StepTextShown(LoadStr(id)); }

  TempDir dir_;
  RecordingDialogs dialogs_;
  std::vector<QString> preselected_;  // the chooser's selected node at each run ("" none)

 private:
  std::vector<DialogScript> chooserRuns_;
  size_t chooserSeen_ = 0;
};

TEST_F(MainChoiceTest, FirstStartWizardChoosesTheDeviceThatThenOpens) {
  Chooser({ChooseFirmware});
  std::vector<QString> texts;
  Wizard([&](TStartForm &w) {
    texts.push_back(w.Text->text());
    EXPECT_FALSE(w.ButOld->isEnabled());
    w.ButNext->click();
    texts.push_back(w.Text->text());
    w.ButNext->click();  // step 3: the chooser, then step 4 at once
    EXPECT_EQ(w.Step, 4);
    EXPECT_TRUE(w.ButOld->isEnabled());
    EXPECT_EQ(StoredChoice(), kZyChoice);
    texts.push_back(w.Text->text());
    w.ButNext->click();  // step 5: the recording buffer dialog
    texts.push_back(w.Text->text());
    w.ButNext->click();  // step 6 closes the wizard
    EXPECT_FALSE(w.isVisible());
  });
  TMain *m = Start(1);
  EXPECT_EQ(texts, (std::vector<QString>{Shown(SWizardFirstStart), Shown(SWizardChooseDevice),
                                         Shown(SWizardStorage), Shown(SWizardReady)}));
  EXPECT_EQ(dialogs_.modalForms, (std::vector<QString>{"StartForm", "DeviceDialog", "StorageDialog"}));
  EXPECT_EQ(preselected_, std::vector<QString>{""});
  EXPECT_TRUE(dialogs_.messages.empty());
  ASSERT_NE(m->DeviceProxy, nullptr);
  EXPECT_EQ(m->windowTitle(), "Vidmora - ZY310VX0");
}

TEST_F(MainChoiceTest, LeavingTheWizardAtOnceLeavesNoDevice) {
  Wizard([](TStartForm &w) { w.ButExit->click(); });
  TMain *m = Start(1);
  EXPECT_EQ(dialogs_.modalForms, std::vector<QString>{"StartForm"});
  EXPECT_EQ(m->DeviceProxy, nullptr);
  EXPECT_EQ(StoredChoice(), kNoChoice);
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>{LoadStr(SBadDeviceName)});
}

TEST_F(MainChoiceTest, TheWizardRunsOnlyWhenAskedForAndNoDeviceIsStored) {
  const struct {
    int32_t showWizard;
    const char *ini;
    bool wizard;
  } rows[] = {{1, "", true}, {0, "", false}, {2, "", false}, {-1, "", false}, {1, kZyDevice, false},
              {1, "[Device]\nLibraryName=Zy310vx.so\n", true}};  // only the device name counts
  for (const auto &r : rows) {
    SetUp();
    dialogs_.modalForms.clear();
    std::filesystem::remove(dir_.file("Vidmora.sav"));  // each row starts without settings
    WriteIni(r.ini);
    Wizard([](TStartForm &w) { w.ButExit->click(); });
    Start(r.showWizard);
    EXPECT_EQ(!dialogs_.modalForms.empty() && dialogs_.modalForms[0] == "StartForm", r.wizard)
        << r.showWizard << " " << r.ini;
    TearDown();
  }
}

TEST_F(MainChoiceTest, WizardStepsOneByOne) {
  TMain *m = Start();
  const auto step = [m](int32_t s, std::array<std::string, 3> names = {"x", "y", "z"}) {
    m->DeviceDialog->LibraryName = names[0], m->DeviceDialog->DeviceName = names[1];
    m->DeviceDialog->FirmwareName = names[2];
    QString text;
    bool finish = true;
    m->PrepareToWorq(s, text, finish);
    return std::tuple(s, text, finish);
  };
  dialogs_.modalForms.clear();
  EXPECT_EQ(step(1), std::tuple(1, LoadStr(SWizardFirstStart), false));
  EXPECT_EQ(step(2), std::tuple(2, LoadStr(SWizardChooseDevice), false));
  EXPECT_EQ(step(4), std::tuple(4, LoadStr(SWizardStorage), false));
  EXPECT_TRUE(dialogs_.modalForms.empty());
  EXPECT_EQ(step(5), std::tuple(5, LoadStr(SWizardReady), false));
  EXPECT_EQ(dialogs_.modalForms, std::vector<QString>{"StorageDialog"});
  EXPECT_EQ(m->StorageDialog->Storage, m->FrameStorage.get());  // the library's recording buffer
  EXPECT_DOUBLE_EQ(m->StorageDialog->FrameTime, 0.025);
  EXPECT_EQ(step(6), std::tuple(6, QString(), true));
  EXPECT_EQ(step(9), std::tuple(9, QString(), true));

  // Step 3 cancelled: it stays, nothing stored; the chooser started with nothing preselected
  // although its names held a choice of the Zy310.
  Chooser({Cancel, ChooseDevice});
  EXPECT_EQ(step(3, kZyChoice), std::tuple(3, LoadStr(SWizardNoChoice), false));
  EXPECT_EQ(StoredChoice(), kNoChoice);
  EXPECT_EQ(step(3), std::tuple(4, LoadStr(SWizardStorage), false));  // chosen: moves on
  EXPECT_EQ(StoredChoice(), kZyChoice);
  EXPECT_EQ(preselected_, (std::vector<QString>{"", ""}));
  EXPECT_EQ(m->DeviceProxy, nullptr) << "the wizard only chooses";

  m->DeviceDialog->LibrariesCount = 0;  // no usable library: the chooser does not open
  dialogs_.modalForms.clear();
  EXPECT_EQ(step(3), std::tuple(3, LoadStr(SWizardNoDevices), false));
  EXPECT_TRUE(dialogs_.modalForms.empty());
}

TEST_F(MainChoiceTest, ChoosingADeviceOpensItAndStartsLiveCapture) {
  TMain *m = Start();
  dialogs_.messages.clear();
  Chooser({ChooseDevice});
  m->ButSelectDevice->click();
  ASSERT_NE(m->DeviceProxy, nullptr);
  EXPECT_EQ(preselected_, std::vector<QString>{""});  // no device open: nothing preselected
  EXPECT_EQ(StoredChoice(), kZyChoice);
  EXPECT_EQ(m->ViewMode, ViewLive);
  EXPECT_TRUE(m->ButPlay->Down());
  EXPECT_TRUE(m->ButSetup->isEnabled());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(MainChoiceTest, CancelKeepsTheOpenDeviceAndClosesTheSettingsWindow) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  zyproxy::TZy5nnDevice *open = m->DeviceProxy;
  ASSERT_NE(open, nullptr);
  m->DeviceSetup->show();
  Chooser({Cancel});
  m->ButSelectDeviceClick();
  EXPECT_EQ(preselected_, std::vector<QString>{"BASE_FIRMWARE"});  // the open device's choice
  EXPECT_FALSE(m->DeviceSetup->isVisible());
  EXPECT_EQ(m->DeviceProxy, open);
  EXPECT_EQ(m->ViewMode, ViewIdle);
  EXPECT_TRUE(m->ButPlay->isEnabled());
}

TEST_F(MainChoiceTest, CancelWithoutADeviceShowsTheNoVideoPicture) {
  TMain *m = Start();
  Chooser({Cancel});
  m->ButSelectDeviceClick();
  EXPECT_EQ(m->DeviceProxy, nullptr);
  EXPECT_EQ(m->ViewMode, ViewPicture);
  EXPECT_TRUE(m->PlayerTimer->Enabled());
  EXPECT_FALSE(m->ButPlay->isEnabled());
}

TEST_F(MainChoiceTest, AChoiceThatFailsToOpenShowsTheChooserAgain) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  ASSERT_NE(m->DeviceProxy, nullptr);
  // A library found elsewhere: its bare name does not load from the program's folder.
  TempDir other;
  std::filesystem::copy_file(BinPath("fixdev_ok.so"), other.file("zy_elsewhere.so"));
  m->DeviceDialog->SearchLibraries(other.path());
  Chooser({ChooseDevice});  // the second run cancels
  EXPECT_EQ(vmapi::ShowWindow(VM_WINDOW_DEVICE_DIALOG, 0, &WindowHidden), 0);
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>{LoadStr(SLibraryBindError)});
  EXPECT_EQ(dialogs_.modalForms, (std::vector<QString>{"DeviceDialog", "DeviceDialog"}));
  // Zy310vx.so is not among these libraries; the second run shows the failed choice again.
  EXPECT_EQ(preselected_, (std::vector<QString>{"", "FIXFIRMWARE"}));
  EXPECT_EQ(hiddenWindows, (std::vector<int32_t>{30, 30}));
  EXPECT_EQ(m->DeviceProxy, nullptr) << "the old device was closed before the new one was tried";
  EXPECT_EQ(m->ViewMode, ViewPicture);
  EXPECT_EQ(StoredChoice(), kZyChoice);  // the failed choice is not stored
}

TEST_F(MainChoiceTest, WindowThreeAnswersWhetherADeviceIsOpenAfterwards) {
  Start();
  Chooser({ChooseDevice});
  EXPECT_EQ(vmapi::ShowWindow(VM_WINDOW_DEVICE_DIALOG, 0, &WindowHidden), 1);
  EXPECT_EQ(hiddenWindows, std::vector<int32_t>{30});
  Chooser({Cancel});  // cancelled with the device open: still open
  EXPECT_EQ(vmapi::ShowWindow(VM_WINDOW_DEVICE_DIALOG, 0, nullptr), 1);
  EXPECT_EQ(hiddenWindows, std::vector<int32_t>{30});  // the callback was cleared
}

void VM_CALL HostFrame(void *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t *) {}

// The chooser run for the host while it captures, picked or cancelled, leaves the user
// unable to stop or switch the device until the host stops capture.
TEST_F(MainChoiceTest, WindowThreeKeepsTheHostsCaptureLocked) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  ASSERT_EQ(vmapi::StartCapture(&HostFrame, nullptr), Vidmora_Ok);
  const auto enabled = [m] {
    std::vector<bool> e;
    for (plat::ToolButton *b : {m->ButPlay, m->ButPause, m->ButNext, m->ButSelectDevice}) e.push_back(b->isEnabled());
    return e;
  };
  for (DialogScript run : {DialogScript(ChooseDevice), DialogScript(Cancel)}) {
    Chooser({run});
    EXPECT_EQ(vmapi::ShowWindow(VM_WINDOW_DEVICE_DIALOG, 0, nullptr), 1);
    EXPECT_EQ(m->ViewMode, ViewLive);
    EXPECT_EQ(enabled(), std::vector<bool>(4, false));
  }
  EXPECT_EQ(vmapi::StopCapture(), Vidmora_Ok);
  EXPECT_EQ(enabled(), std::vector<bool>(4, true));
}

}  // namespace
