// The block "MainCfgBlock" (the input's first 1500 bytes, padded with zeros) in the settings
// store and the windows' and dialogs' places in the INI file (the 48 bytes behind it: twelve
// little-endian int32 values, as many as the input holds), through a whole start-up and
// shutdown of the main window with the simulated device named in the INI file, as a fresh
// process of a host runs them; the main window, the device settings and the histogram
// window are shown in between, so that their placing on the screen runs too.
#include <cstring>

#include "device_setup_form.h"
#include "fuzz_env.h"
#include "histogram_form.h"
#include "main_form.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "vm_dynlib.h"

FUZZ_APPLICATION_ASAN_OPTIONS()

namespace {

const char *const kPlaceKeys[][2] = {
    {"MainWindow", "Left"},        {"MainWindow", "Top"},        {"MainWindow", "Width"},
    {"MainWindow", "Height"},      {"DeviceSetupWindow", "Left"}, {"DeviceSetupWindow", "Top"},
    {"Histogram", "Left"},         {"Histogram", "Top"},          {"DeviceDialog", "Left"},
    {"DeviceDialog", "Top"},       {"StorageDialog", "Left"},     {"StorageDialog", "Top"}};

// The INI file: the simulated device, then each place the input holds, in its own section.
std::string IniWithPlaces(const std::string &places) {
  std::string ini = kZyDevice;
  for (size_t i = 0; i < std::size(kPlaceKeys) && (i + 1) * 4 <= places.size(); ++i) {
    int32_t value;
    std::memcpy(&value, places.data() + i * 4, 4);
    ini += std::string("[") + kPlaceKeys[i][0] + "]\n" + kPlaceKeys[i][1] + "=" + std::to_string(value) + "\n";
  }
  return ini;
}

}  // namespace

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
  const std::string input = InputBytes(data, size);
  const std::string block = Fitted(input.substr(0, kMainCfgBlockSize), kMainCfgBlockSize);
  {
    TCfgStore file;
    file.SetFileName(dir.file("Vidmora.sav"));
    file.WriteBlock(kMainCfgBlockName, block.data(), kMainCfgBlockSize);
    FuzzCheck(file.SaveFile(), "the settings store is written");
  }
  RecordingDialogs dialogs;
  FreshMainWindowSettings(dir);
  const std::string places = input.size() > kMainCfgBlockSize ? input.substr(kMainCfgBlockSize) : "";
  WriteFileBytes(dir.file("Vidmora.ini"), IniWithPlaces(places));
  plat::CreateForm<TMain>(0);
  FuzzCheck(Main && Main->DeviceProxy, "the simulated device opens");
  for (plat::Form *w : std::initializer_list<plat::Form *>{Main, Main->DeviceSetup, Main->Histogram}) w->show();
  QCoreApplication::processEvents();
  FreeMainWindow();
  return 0;
}
