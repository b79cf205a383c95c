// The sample host program on a real display with a window manager: with live video and the
// library's windows 0, 1 and 2 shown it ends when its window is closed through the window
// manager, on SIGTERM and on SIGINT, within seconds, with the capture library closed: the
// settings written and the recording file removed. A signal while a start-up dialog is open
// (the first-start wizard, the device chooser over it, the library's message, the host's own
// refusal), or while a modal dialog of the library is open later, cancels it and ends the
// program the same way.
#include <gtest/gtest.h>

#include "host_process.h"
#include "wizard_form.h"

namespace {

// The simulated device, and the library's windows placed beside the host's window (which
// is centred on the 1920 x 1200 screen), so that every click on the host's buttons reaches them.
const char *const kSettings =
    "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
    "[MainWindow]\nLeft=0\nTop=0\nWidth=420\nHeight=380\n"
    "[DeviceSetupWindow]\nLeft=0\nTop=420\n"
    "[Histogram]\nLeft=1420\nTop=0\n"
    "[StorageDialog]\nDiskSpaceReserved=0\n";

// The buttons pressed: "Захват", then "Показать окно" 0, 1 and 2.
const char *const kClicks[] = {"Button1", "BitBtn1", "BitBtn2", "BitBtn3"};

// Where the wizard's "Далее >>" is in its client area.
QPoint WizardNextCentre() {
  TStartForm wizard(nullptr);
  return wizard.ButNext->mapTo(&wizard, wizard.ButNext->rect().center());
}

struct Ending {
  const char *name;
  int signal;  // 0: the window is closed through the window manager
};
void PrintTo(const Ending &e, std::ostream *os) { *os << e.name; }

class HostEnding : public HostProcess, public ::testing::TestWithParam<Ending> {
 protected:
  void SetUp() override {
    Copy({"VidmoraTest", "Vidmora.so", "Zy310vx.so"});
    WriteFileBytes(dir.file("Vidmora.ini"), kSettings);
  }
};

TEST_P(HostEnding, EndsWithTheLibrarysWindowsShownAndClosesTheLibrary) {
  const std::map<std::string, QPoint> centres = ButtonCentres(kClicks);
  ASSERT_EQ(centres.size(), std::size(kClicks));
  ASSERT_TRUE(Start(dir.path()));
  const std::optional<std::string> found = RunXTool(
      {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid), "--name", "Vidmora\\.so"}, 20000);
  ASSERT_TRUE(found) << "the host's window did not appear";
  const std::string window = found->substr(0, found->find('\n'));
  for (const char *name : kClicks) {
    const QPoint at = centres.at(name);
    ASSERT_TRUE(RunXTool({"xdotool", "mousemove", "--window", window, std::to_string(at.x()), std::to_string(at.y()),
                          "click", "1"}))
        << name;
  }
  QElapsedTimer shown;
  shown.start();
  while (ShownWindows(pid) < 4 && shown.elapsed() < 20000) WaitForExit(pid, 100);
  ASSERT_EQ(ShownWindows(pid), 4) << "the host's window and the library's windows 0, 1 and 2";
  ASSERT_TRUE(std::filesystem::exists(dir.file("framestorage.tmp"))) << "the recording file while the program runs";

  if (GetParam().signal)
    kill(pid, GetParam().signal);
  else
    ASSERT_TRUE(RunXTool({"wmctrl", "-i", "-c", window}));
  const std::optional<int> status = WaitForExit(pid, 10000);
  ASSERT_TRUE(status) << "the program did not end";
  pid = 0;
  ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  const std::string ini = ReadFileBytes(dir.file("Vidmora.ini"));
  EXPECT_NE(ini.find("PageIndexIn="), std::string::npos) << "the library's settings are written\n" << ini;
  EXPECT_TRUE(std::filesystem::exists(dir.file("Vidmora.sav")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("framestorage.tmp"))) << "the recording file is removed";
}

INSTANTIATE_TEST_SUITE_P(Endings, HostEnding,
                         ::testing::Values(Ending{"WindowManagerClose", 0}, Ending{"Sigterm", SIGTERM},
                                           Ending{"Sigint", SIGINT}),
                         [](const ::testing::TestParamInfo<Ending> &info) { return std::string(info.param.name); });

// What start-up shows, or a modal dialog opened once it is over, and how the program ends
// once that is cancelled.
struct StartUp {
  const char *name;
  bool captureLibrary, deviceLibrary;
  const char *ini;            // nullptr: no settings files, so the first-start wizard runs
  const char *title;          // of the dialog the signal comes upon (its beginning)
  const char *opener;         // nullptr, or the window pressed in until that dialog opens
  QPoint (*pressAt)();        // where
  int presses;
  int exitCode;
};
void PrintTo(const StartUp &s, std::ostream *os) { *os << s.name; }

const char *const kWizardTitle = "Мастер подготовки программы к первому запуску";
const char *const kDevice = "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n";
const StartUp kStartUps[] = {
    {"Wizard", true, true, nullptr, kWizardTitle, nullptr, nullptr, 0, EXIT_SUCCESS},
    // "Далее >>" once shows a text, twice the chooser.
    {"ChooserOverWizard", true, true, nullptr, "Выбор видеопроцессора", kWizardTitle, WizardNextCentre, 2,
     EXIT_SUCCESS},
    // The library's message, captioned with the program's name.
    {"MissingDeviceLibrary", true, false,
     "[Device]\nLibraryName=Zy999xx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n", "VidmoraTest", nullptr,
     nullptr, 0, EXIT_SUCCESS},
    // The host's own "Ошибка подключения библиотеки !": the program fails as it would anyway.
    {"MissingCaptureLibrary", false, false, nullptr, "Ошибка", nullptr, nullptr, 0, EXIT_FAILURE},
    // After start-up: the library's window 4, shown by the host.
    {"RecordingDialog", true, true, kDevice, "Буфер видеозаписи", "Пример использования библиотеки",
     ShowWindowFourCentre, 1, EXIT_SUCCESS},
};

// The signals sent, one after the other.
struct Signals {
  const char *name;
  std::vector<int> numbers;
};
void PrintTo(const Signals &s, std::ostream *os) { *os << s.name; }
const Signals kSignals[] = {{"Sigterm", {SIGTERM}}, {"Sigint", {SIGINT}}, {"SigtermThenSigint", {SIGTERM, SIGINT}}};

class HostStartUpSignal : public HostProcess, public ::testing::TestWithParam<std::tuple<StartUp, Signals>> {};

TEST_P(HostStartUpSignal, CancelsTheDialogAndEndsAsTheProgramDoes) {
  const StartUp &s = std::get<0>(GetParam());
  Copy({"VidmoraTest"});
  if (s.captureLibrary) Copy({"Vidmora.so"});
  if (s.deviceLibrary) Copy({"Zy310vx.so"});
  if (s.ini) WriteFileBytes(dir.file("Vidmora.ini"), s.ini);
  const std::string temp = dir.file("tmp");
  ASSERT_TRUE(std::filesystem::create_directory(temp));
  ASSERT_TRUE(Start(temp));

  const std::string first = s.opener ? s.opener : s.title;
  const std::optional<std::string> shown = AwaitWindow(pid, first);
  ASSERT_TRUE(shown) << "no window \"" << first << "\"";
  if (s.opener) {  // once it is mapped, so that the presses reach it
    ASSERT_TRUE(RunXTool({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid), "--name",
                          "."}));
    const QPoint at = s.pressAt();
    for (int press = 0; press < s.presses; ++press)
      ASSERT_TRUE(RunXTool({"xdotool", "mousemove", "--window", *shown, std::to_string(at.x()),
                            std::to_string(at.y()), "click", "1"}));
    ASSERT_TRUE(AwaitWindow(pid, s.title)) << "\"" << s.title << "\" did not open";
  }
  const bool recordingFile = std::filesystem::exists(temp + "/framestorage.tmp");
  EXPECT_EQ(recordingFile, s.captureLibrary) << "the recording file while the dialog is open";

  for (int number : std::get<1>(GetParam()).numbers) kill(pid, number);  // two: in a row
  const std::optional<int> status = WaitForExit(pid, 10000);
  ASSERT_TRUE(status) << "the program did not end; its windows: " << ShownWindows(pid);
  pid = 0;
  ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
  EXPECT_EQ(WEXITSTATUS(*status), s.exitCode);
  const std::string ini = ReadFileBytes(dir.file("Vidmora.ini"));
  EXPECT_EQ(ini.find("[MainWindow]") != std::string::npos, s.captureLibrary) << "the library's settings\n" << ini;
  EXPECT_EQ(std::filesystem::exists(dir.file("Vidmora.sav")), s.captureLibrary);
  EXPECT_FALSE(std::filesystem::exists(temp + "/framestorage.tmp")) << "the recording file is removed";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, HostStartUpSignal, ::testing::Combine(::testing::ValuesIn(kStartUps),
                                                                        ::testing::ValuesIn(kSignals)),
                         [](const ::testing::TestParamInfo<std::tuple<StartUp, Signals>> &info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
