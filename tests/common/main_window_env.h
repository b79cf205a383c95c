// The capture library's main window in a test program: settings as in a fresh process with
// the settings files in a folder of the test, and the window closed and freed as the
// library's close does it. For the capture tests, which link the library's core.
#pragma once

#include "main_form.h"
#include "test_files.h"
#include "tv_standards.h"
#include "vm_cfg.h"

// Settings that name the simulated device.
inline constexpr char kZyDevice[] =
    "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n";

// The settings files go to `folder`; the settings record and store start empty, with the
// handlers a loaded library has registered.
inline void FreshMainWindowSettings(const std::string &folder) {
  SetModulePath(folder + "/Vidmora.so");
  MainConfig = TMainConfig{};
  MainConfigTexts = TConfigTexts();
  CfgStore() = TCfgStore();
  RegisterCfgBlock(kTvSignalsBlockName, LoadStandards, SaveStandards);
}
inline void FreshMainWindowSettings(const TempDir &dir) { FreshMainWindowSettings(dir.path()); }

// A main window created as in a fresh process whose settings name the simulated device;
// the caller checks that the device opened.
inline TMain *StartWithSimulatedDevice(const TempDir &dir) {
  FreshMainWindowSettings(dir);
  WriteFileBytes(dir.file("Vidmora.ini"), kZyDevice);
  return plat::CreateForm<TMain>(0);
}

// Closing is allowed, then the window is freed (shutdown); the module path is the library's again.
inline void FreeMainWindow() {
  if (Main) {
    Main->CloseMode = 2;
    Main->Close();
    plat::FreeForm(Main);
  }
  SetModulePath("");
}
