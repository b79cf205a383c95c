// The block "MainCfgBlock" (the input cut or padded to its 1500 bytes) in the settings
// store, through a whole start-up and shutdown of the main window with the simulated
// device named in the INI file, as a fresh process of a host runs them.
#include "fuzz_env.h"
#include "main_form.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "vm_dynlib.h"

FUZZ_WITHOUT_LEAK_CHECKS()

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  StartFuzzApplication();
  FuzzDir();
  // Held for the whole run: the device library's coverage counters must stay mapped when
  // the main window unloads it, since libFuzzer clears them before every input.
  FuzzCheck(plat::LoadLibrary("Zy310vx.so") != nullptr, "the device library loads");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const TempDir &dir = FuzzDir();
  const std::string block = Fitted(InputBytes(data, size), kMainCfgBlockSize);
  {
    TCfgStore file;
    file.SetFileName(dir.file("Vidmora.sav"));
    file.WriteBlock(kMainCfgBlockName, block.data(), kMainCfgBlockSize);
    FuzzCheck(file.SaveFile(), "the settings store is written");
  }
  RecordingDialogs dialogs;
  StartWithSimulatedDevice(dir);
  FuzzCheck(Main && Main->DeviceProxy, "the simulated device opens");
  QCoreApplication::processEvents();
  FreeMainWindow();
  return 0;
}
