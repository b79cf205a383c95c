// The sample host program on a real display with a window manager: with live video and the
// library's windows 0, 1 and 2 shown it ends when its window is closed through the window
// manager, on SIGTERM and on SIGINT, with the capture library closed: the settings written
// and the recording file removed. A signal while a start-up dialog is open (the first-start
// wizard, the device chooser over it, the library's message, the host's own refusal), or
// while a modal dialog of the library is open later, cancels it and ends the program the
// same way. Every click waits for what it brings before the next.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <map>

#include "host_process.h"
#include "x_windows.h"

namespace {

// The simulated device, and the library's windows placed beside the host's window (which is
// centred on the 1920 x 1200 screen: 551-1369 across, 329-891 down, frame included), so that
// none covers the host's buttons: the main window at the top left, the device setup window
// (257 x 595) below it, the histogram window (386 x 363) at the top right.
const char *const kSettings =
    "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
    "[MainWindow]\nLeft=0\nTop=0\nWidth=420\nHeight=380\n"
    "[DeviceSetupWindow]\nLeft=0\nTop=420\n"
    "[Histogram]\nLeft=1420\nTop=0\n"
    "[StorageDialog]\nDiskSpaceReserved=0\n";

// The library's windows 0, 1 and 2, and the host's buttons "Показать окно" that show them.
struct LibraryWindow {
  const char *button, *caption, *title;
};
const LibraryWindow kLibraryWindows[] = {
    {"BitBtn1", "0", "Vidmora - ZY310VX0"},
    {"BitBtn2", "1", "Настройка видеопроцессора"},
    {"BitBtn3", "2", "Гистограмма распределения уровня сигнала"},
};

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
  const HostLayout layout = LayOutHost();
  ASSERT_TRUE(Start(dir.path()));
  std::string host;
  ASSERT_TRUE(AwaitWindow(pid, kHostTitle, &host));
  ASSERT_TRUE(AwaitDrawn(pid, host));
  const QRect picture = layout.picture.translated(ClientArea(host).topLeft());
  ASSERT_TRUE(Step(
      "clicking \"Захват\"", [&] { return Click(host, layout.centres.at("Button1"), "Button1"); },
      [&] {
        return AwaitOnScreen(pid, "the live picture in the host's window", picture,
                             [&](const QImage &shot) { return PixelsOtherThan(shot, layout.background) > 0; });
      }));
  for (const LibraryWindow &w : kLibraryWindows)
    ASSERT_TRUE(Step(std::string("clicking \"Показать окно\" ") + w.caption,
                     [&] { return Click(host, layout.centres.at(w.button), w.button); },
                     [&] { return AwaitWindow(pid, w.title); }));
  EXPECT_EQ(WindowsOf(pid).size(), 4u) << "the host's window and the library's windows 0, 1 and 2";
  ASSERT_TRUE(std::filesystem::exists(dir.file("framestorage.tmp"))) << "the recording file while the program runs";

  if (GetParam().signal)
    kill(pid, GetParam().signal);
  else
    ASSERT_TRUE(XDo({"wmctrl", "-i", "-c", host}));
  const std::string within = WaitBoundNow();
  const std::optional<int> status = WaitForExit(pid);
  ASSERT_TRUE(status) << "the program did not end within " << within;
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

// A press on a control of the window that opens a dialog: it changes what a part of that
// window (`changes`, in its client area) shows, or, with none, it opens the dialog.
struct Press {
  const char *control;
  QPoint (*at)();  // where, in the window's client area
  QRect (*changes)();
};

// What start-up shows, or a modal dialog opened once it is over, and how the program ends
// once that is cancelled.
struct StartUp {
  const char *name;
  bool captureLibrary, deviceLibrary;
  const char *ini;              // nullptr: no settings files, so the first-start wizard runs
  const char *title;            // of the dialog the signal comes upon (its beginning)
  const char *opener;           // nullptr, or the window pressed in until that dialog opens
  std::vector<Press> presses;   // in the opener, one after the other
  int exitCode;
};
void PrintTo(const StartUp &s, std::ostream *os) { *os << s.name; }

const char *const kDevice = "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n";
const StartUp kStartUps[] = {
    {"Wizard", true, true, nullptr, kWizardTitle, nullptr, {}, EXIT_SUCCESS},
    // "Далее >>" once shows the next text, twice the chooser.
    {"ChooserOverWizard", true, true, nullptr, kChooserTitle, kWizardTitle,
     {{"ButNext", WizardNextCentre, WizardText}, {"ButNext", WizardNextCentre, nullptr}}, EXIT_SUCCESS},
    // The library's message, captioned with the program's name.
    {"MissingDeviceLibrary", true, false,
     "[Device]\nLibraryName=Zy999xx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n", "VidmoraTest", nullptr,
     {}, EXIT_SUCCESS},
    // The host's own "Ошибка подключения библиотеки !": the program fails as it would anyway.
    {"MissingCaptureLibrary", false, false, nullptr, "Ошибка", nullptr, {}, EXIT_FAILURE},
    // After start-up: the library's window 4, shown by the host.
    {"RecordingDialog", true, true, kDevice, "Буфер видеозаписи", kHostTitle,
     {{"BitBtn5", ShowWindowFourCentre, nullptr}}, EXIT_SUCCESS},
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
  std::string opener;
  ASSERT_TRUE(AwaitWindow(pid, first, &opener));
  // Drawn, so that what a press changes is on the screen before it.
  if (s.opener) {
    ASSERT_TRUE(AwaitDrawn(pid, opener));
  }
  for (const Press &p : s.presses) {
    const std::string action = std::string("pressing \"") + p.control + "\" in \"" + first + "\"";
    const auto press = [&] { return Click(opener, p.at(), p.control); };
    if (!p.changes) {
      ASSERT_TRUE(Step(action, press, [&] { return AwaitWindow(pid, s.title); }));
      continue;
    }
    const QRect area = p.changes().translated(ClientArea(opener).topLeft());
    const QImage before = OnScreen(area);
    ASSERT_TRUE(Step(action, press, [&] {
      return AwaitOnScreen(pid, "a change in its window", area, [&](const QImage &now) { return now != before; });
    }));
  }
  const bool recordingFile = std::filesystem::exists(temp + "/framestorage.tmp");
  EXPECT_EQ(recordingFile, s.captureLibrary) << "the recording file while the dialog is open";

  for (int number : std::get<1>(GetParam()).numbers) kill(pid, number);  // two: in a row
  const std::string within = WaitBoundNow();
  const std::optional<int> status = WaitForExit(pid);
  ASSERT_TRUE(status) << "the program did not end within " << within << "; its windows: "
                      << WindowsOf(pid).size();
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
