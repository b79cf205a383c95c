// The sample host's first start as a new user meets it, on a real display with a window
// manager: through the first-start wizard (the device chosen in the chooser over it, the
// recording buffer dialog), then the library's main window, device chooser and recording
// buffer dialog shown by the host, each with its whole frame on the screen and the main
// window's frame at its first-start place; what is stored is where the windows were, and the
// next start puts them there again.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <optional>

#include "host_process.h"
#include "vm_inifile.h"
#include "x_windows.h"

inline void PrintTo(const QRect &r, std::ostream *os) {
  *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}

namespace {

const char *const kMainTitle = "Vidmora - ZY310VX0";

class FirstStartWindows : public HostProcess, public ::testing::Test {
 protected:
  void SetUp() override { Copy({"VidmoraTest", "Vidmora.so", "Zy310vx.so"}); }

  // Until the frame of window `id` lies whole on the screen's available area; `frame` gets
  // where it is then.
  ::testing::AssertionResult AwaitWholeOnScreen(const std::string &id, const std::string &what,
                                                QRect *frame = nullptr) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect seen;
    ::testing::AssertionResult whole = AwaitChild(pid, what + " whole on the screen", [&] {
      seen = FrameArea(id);
      return !seen.isEmpty() && area.contains(seen);
    });
    if (!whole) whole << " (its frame: " << ::testing::PrintToString(seen) << ")";
    if (frame) *frame = seen;
    return whole;
  }

  // Until the frame of window `id` is `want`.
  ::testing::AssertionResult AwaitFrame(const std::string &id, const std::string &what, const QRect &want) {
    QRect seen;
    ::testing::AssertionResult there =
        AwaitChild(pid, what + " at " + ::testing::PrintToString(want), [&] { return (seen = FrameArea(id)) == want; });
    if (!there) there << " (its frame: " << ::testing::PrintToString(seen) << ")";
    return there;
  }

  // Clicks `button` of the host's window and waits for the window titled `title`: its id.
  std::string ShowFromHost(const char *button, const char *title) {
    std::string window;
    EXPECT_TRUE(Step(std::string("clicking \"") + button + "\" of the host",
                     [&] { return Click(host, layout.centres.at(button), button); },
                     [&] { return AwaitWindow(pid, title, &window); }));
    return window;
  }

  // Closes a modal dialog of the library with Escape.
  void Dismiss(const std::string &dialog, const char *title) {
    ASSERT_TRUE(Step(std::string("Escape in \"") + title + "\"", [&] { return XDoOn(dialog, {"key", "Escape"}); },
                     [&] { return AwaitNoWindow(pid, title); }));
  }

  // Closes the host's window through the window manager; the program ends.
  void End() {
    ASSERT_TRUE(XDo({"wmctrl", "-i", "-c", host}));
    const std::optional<int> status = WaitForExit(pid);
    ASSERT_TRUE(status) << "the program did not end";
    pid = 0;
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
  }

  void AwaitHost() {
    ASSERT_TRUE(AwaitWindow(pid, kHostTitle, &host));
    ASSERT_TRUE(AwaitDrawn(pid, host));
  }

  const HostLayout layout = LayOutHost();
  std::string host;
};

TEST_F(FirstStartWindows, EveryWindowComesUpWholeOnTheScreenNowAndAtTheNextStart) {
  ASSERT_TRUE(Start(dir.path()));
  std::string wizard, chooser, storage;
  ASSERT_TRUE(AwaitWindow(pid, kWizardTitle, &wizard));
  ASSERT_TRUE(AwaitDrawn(pid, wizard));
  ASSERT_TRUE(AwaitWholeOnScreen(wizard, "the wizard"));
  const QRect text = WizardText().translated(ClientArea(wizard).topLeft());
  const QImage step1 = OnScreen(text);
  ASSERT_TRUE(Step("\"Далее >>\" at step 1", [&] { return Click(wizard, WizardNextCentre(), "ButNext"); }, [&] {
    return AwaitOnScreen(pid, "the text of step 2", text, [&](const QImage &now) { return now != step1; });
  }));
  ASSERT_TRUE(Step("\"Далее >>\" at step 2", [&] { return Click(wizard, WizardNextCentre(), "ButNext"); },
                   [&] { return AwaitWindow(pid, kChooserTitle, &chooser); }));
  ASSERT_TRUE(AwaitDrawn(pid, chooser));
  ASSERT_TRUE(AwaitWholeOnScreen(chooser, "the device chooser over the wizard"));
  ASSERT_TRUE(Step("the device chosen with Down and Enter",
                   [&] { return XDoOn(chooser, {"key", "--delay", "100", "Down", "Return"}); },
                   [&] { return AwaitNoWindow(pid, kChooserTitle); }));
  ASSERT_TRUE(Step("\"Далее >>\" at step 4", [&] { return Click(wizard, WizardNextCentre(), "ButNext"); },
                   [&] { return AwaitWindow(pid, kStorageTitle, &storage); }));
  ASSERT_TRUE(AwaitDrawn(pid, storage));
  ASSERT_TRUE(AwaitWholeOnScreen(storage, "the recording buffer dialog over the wizard"));
  ASSERT_TRUE(Step("\"ОК\" with Enter", [&] { return XDoOn(storage, {"key", "Return"}); },
                   [&] { return AwaitNoWindow(pid, kStorageTitle); }));
  ASSERT_TRUE(Step("\"Далее >>\" at step 5", [&] { return Click(wizard, WizardNextCentre(), "ButNext"); },
                   [&] { return AwaitNoWindow(pid, kWizardTitle); }));
  AwaitHost();

  // The library's main window at its first-start place and size, frame included.
  const std::string main = ShowFromHost("BitBtn1", kMainTitle);
  ASSERT_TRUE(AwaitFrame(main, "the main window", QRect(0, 0, 200, 200)));
  // Centred on that small window, the dialogs would reach past the screen's top left.
  QRect chooserFrame, storageFrame;
  chooser = ShowFromHost("BitBtn4", kChooserTitle);
  ASSERT_TRUE(AwaitWholeOnScreen(chooser, "the device chooser", &chooserFrame));
  Dismiss(chooser, kChooserTitle);
  storage = ShowFromHost("BitBtn5", kStorageTitle);
  ASSERT_TRUE(AwaitWholeOnScreen(storage, "the recording buffer dialog", &storageFrame));
  Dismiss(storage, kStorageTitle);
  End();

  const plat::TIniFile ini(dir.file("Vidmora.ini"));
  EXPECT_EQ(ini.ReadString("Device", "DeviceName", ""), "ZY310VX0");
  EXPECT_EQ(QRect(ini.ReadInteger("MainWindow", "Left", -7), ini.ReadInteger("MainWindow", "Top", -7),
                  ini.ReadInteger("MainWindow", "Width", -7), ini.ReadInteger("MainWindow", "Height", -7)),
            QRect(0, 0, 200, 200));
  EXPECT_EQ(QPoint(ini.ReadInteger("DeviceDialog", "Left", -7), ini.ReadInteger("DeviceDialog", "Top", -7)),
            chooserFrame.topLeft());
  EXPECT_EQ(QPoint(ini.ReadInteger("StorageDialog", "Left", -7), ini.ReadInteger("StorageDialog", "Top", -7)),
            storageFrame.topLeft());

  // The next start: the same places.
  ASSERT_TRUE(Start(dir.path()));
  AwaitHost();
  ASSERT_TRUE(AwaitFrame(ShowFromHost("BitBtn1", kMainTitle), "the main window again", QRect(0, 0, 200, 200)));
  chooser = ShowFromHost("BitBtn4", kChooserTitle);
  ASSERT_TRUE(AwaitFrame(chooser, "the device chooser at its stored place", chooserFrame));
  Dismiss(chooser, kChooserTitle);
  End();
}

// Places stored off the screen, past its end, and sizes larger than it come back on the
// screen: the main window as large as the screen, the dialogs within it.
TEST_F(FirstStartWindows, StoredPlacesOffTheScreenComeBackOnIt) {
  WriteFileBytes(dir.file("Vidmora.ini"),
                 "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
                 "[MainWindow]\nLeft=-1\nTop=-20\nWidth=2147483647\nHeight=2147483647\n"
                 "[DeviceDialog]\nLeft=100000\nTop=-2147483648\n"
                 "[StorageDialog]\nLeft=2147483647\nTop=2147483647\n");
  ASSERT_TRUE(Start(dir.path()));
  AwaitHost();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const std::string main = ShowFromHost("BitBtn1", kMainTitle);
  ASSERT_TRUE(AwaitFrame(main, "the main window as large as the screen", area));
  // It covers the host's window: closed through the window manager, it is hidden.
  ASSERT_TRUE(Step("closing the main window", [&] { return XDo({"wmctrl", "-i", "-c", main}); },
                   [&] { return AwaitNoWindow(pid, kMainTitle); }));
  // The dialogs from their stored places at the screen's edges open with their whole frames
  // on it, in its right-hand corners; where they were is written back.
  struct Shown {
    const char *button, *title, *section;
    QRect frame;
  } dialogs[] = {{"BitBtn4", kChooserTitle, "DeviceDialog", {}}, {"BitBtn5", kStorageTitle, "StorageDialog", {}}};
  for (Shown &d : dialogs) {
    const std::string id = ShowFromHost(d.button, d.title);
    ASSERT_TRUE(AwaitWholeOnScreen(id, d.title, &d.frame));
    Dismiss(id, d.title);
  }
  EXPECT_EQ(dialogs[0].frame.topRight(), area.topRight()) << "the chooser, stored past the right and above the top";
  EXPECT_EQ(dialogs[1].frame.bottomRight(), area.bottomRight()) << "the recording buffer dialog, stored past both";
  End();
  const plat::TIniFile ini(dir.file("Vidmora.ini"));
  for (const Shown &d : dialogs) {
    EXPECT_EQ(QPoint(ini.ReadInteger(d.section, "Left", -7), ini.ReadInteger(d.section, "Top", -7)), d.frame.topLeft())
        << d.section << "\n" << ReadFileBytes(dir.file("Vidmora.ini"));
  }
  EXPECT_EQ(QRect(ini.ReadInteger("MainWindow", "Left", -7), ini.ReadInteger("MainWindow", "Top", -7),
                  ini.ReadInteger("MainWindow", "Width", -7), ini.ReadInteger("MainWindow", "Height", -7)),
            area)
      << ReadFileBytes(dir.file("Vidmora.ini"));
}

}  // namespace
