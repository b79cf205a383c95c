// The library's modal dialogs in the sample host program on a real display, on the roads
// where the order of window events decides: the device chooser opened from the host while
// the device settings window is shown (the chooser closes that window first), each modal
// dialog opened again after it, and the first-start wizard's chooser answered by keys typed
// from the keyboard and by keys sent to its window as X events; a key held down while a dialog
// opens. Every dialog must show when it is asked for, and a key must act once, in the window
// it went to.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host_process.h"
#include "x_windows.h"

namespace {

const char *const kSettingsTitle = "Настройка видеопроцессора";
const char *const kDeviceStored =
    "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
    "[StorageDialog]\nDiskSpaceReserved=0\n";

// The value of `key` in the settings file's text.
std::string IniValue(const std::string &ini, const std::string &key) {
  const size_t at = ini.find("\n" + key + "=");
  if (at == std::string::npos) return "<none>";
  const size_t from = at + key.size() + 2;
  return ini.substr(from, ini.find_first_of("\r\n", from) - from);
}

class ModalShows : public HostProcess, public ::testing::Test {
 protected:
  // Starts the program with `ini` as its settings (none: the wizard runs).
  void StartWith(const char *ini) {
    Copy({"VidmoraTest", "Vidmora.so", "Zy310vx.so"});
    if (ini) WriteFileBytes(dir.file("Vidmora.ini"), ini);
    ASSERT_TRUE(std::filesystem::create_directory(temp));
    ASSERT_TRUE(Start(temp));
  }

  void AwaitHost() {
    ASSERT_TRUE(AwaitWindow(pid, kHostTitle, &host));
    ASSERT_TRUE(AwaitDrawn(pid, host));
  }

  // Clicks `button` of the host's window and waits for the window titled `title`: its id,
  // once it has drawn itself.
  std::string ShowFromHost(const char *button, const char *title) {
    std::string window;
    EXPECT_TRUE(Step(std::string("clicking \"") + button + "\" of the host",
                     [&] { return Click(host, layout.centres.at(button), button); },
                     [&] { return AwaitWindow(pid, title, &window); }));
    if (!window.empty()) {
      EXPECT_TRUE(AwaitDrawn(pid, window));
    }
    return window;
  }

  // Closes a modal dialog with Escape.
  void Dismiss(const std::string &dialog, const char *title) {
    ASSERT_TRUE(Step(std::string("Escape in \"") + title + "\"", [&] { return XDoOn(dialog, {"key", "Escape"}); },
                     [&] { return AwaitNoWindow(pid, title); }));
  }

  // Closes the host's window; the program ends well, and its settings are returned.
  std::string End() {
    EXPECT_TRUE(XDo({"wmctrl", "-i", "-c", host}));
    const std::optional<int> status = WaitForExit(pid);
    EXPECT_TRUE(status) << "the program did not end";
    if (!status) return {};
    pid = 0;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    return ReadFileBytes(dir.file("Vidmora.ini"));
  }

  const std::string temp = dir.file("tmp");
  const HostLayout layout = LayOutHost();
  std::string host;
};

// "Показать окно" 1 (the settings window), then 3: the chooser closes the settings window
// and shows itself; from then on 3 and 4 show their dialogs every time, with the settings
// window asked for again in between or not.
TEST_F(ModalShows, TheChooserAfterTheSettingsWindowAndEveryModalDialogAfterIt) {
  StartWith(kDeviceStored);
  AwaitHost();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round != 2) {
      ASSERT_FALSE(ShowFromHost("BitBtn2", kSettingsTitle).empty()) << "the settings window did not show";
    }
    std::string chooser = ShowFromHost("BitBtn4", kChooserTitle);
    ASSERT_FALSE(chooser.empty()) << "the chooser did not show";
    EXPECT_TRUE(AwaitNoWindow(pid, kSettingsTitle)) << "the chooser leaves the settings window shown";
    Dismiss(chooser, kChooserTitle);
    const std::string storage = ShowFromHost("BitBtn5", kStorageTitle);
    ASSERT_FALSE(storage.empty()) << "the recording buffer dialog did not show";
    Dismiss(storage, kStorageTitle);
  }
  EXPECT_EQ(IniValue(End(), "DeviceName"), "ZY310VX0");
}

// A key held down while the chooser or the recording buffer dialog opens (one that a busy
// machine or a lost release leaves down looks the same): the keyboard repeats it into the
// dialog, which stays open until it is answered; the key acted once, in the host.
TEST_F(ModalShows, DialogsStayOpenWhileAKeyIsHeld) {
  StartWith(kDeviceStored);
  AwaitHost();
  const struct {
    const char *button, *title;
  } dialogs[] = {{"BitBtn4", kChooserTitle}, {"BitBtn5", kStorageTitle}};
  for (const auto &d : dialogs)
    for (const char *key : {"Return", "Escape"}) {
      SCOPED_TRACE(std::string(d.title) + ", " + key + " held");
      ASSERT_TRUE(XDo({"xdotool", "keydown", key}));
      const std::string dialog = ShowFromHost(d.button, d.title);
      // Held well past the keyboard's repeat delay (660 ms), as a user may hold it.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      ASSERT_TRUE(XDo({"xdotool", "keyup", key}));
      ASSERT_FALSE(dialog.empty());
      std::string still;
      ASSERT_TRUE(AwaitWindow(pid, d.title, &still)) << "the held key's repeats closed the dialog";
      EXPECT_EQ(still, dialog);
      Dismiss(dialog, d.title);
    }
  EXPECT_EQ(IniValue(End(), "DeviceName"), "ZY310VX0");
}

// How keys reach a window: typed (through the X server into the window that the window
// manager made active) or sent to the window itself as X events, as a program may send them.
enum class KeyRoad { Typed, SentToWindow };

struct WizardKeys {
  const char *name;
  KeyRoad road;
};
void PrintTo(const WizardKeys &w, std::ostream *os) { *os << w.name; }

class WizardByKeys : public ModalShows, public ::testing::WithParamInterface<WizardKeys> {
 protected:
  // `key` to window `id` on the road of the case, one key a command.
  ::testing::AssertionResult Key(const std::string &id, const char *key) {
    if (GetParam().road == KeyRoad::Typed) return XDoOn(id, {"key", key});
    return SendKey(id, key);
  }

  // Clicks "Далее >>" of the wizard and waits for what it must bring.
  template <class Awaited>
  ::testing::AssertionResult Next(const std::string &wizard, const std::string &step, Awaited awaited) {
    return Step("\"Далее >>\" at " + step, [&] { return Click(wizard, WizardNextCentre(), "ButNext"); }, awaited);
  }
};

// Down and Enter in the chooser choose the device and close the chooser, and act nowhere
// else: the wizard stays at its step 4 until "Далее >>" is clicked, and the recording buffer
// dialog opens then and stays until it is answered.
TEST_P(WizardByKeys, ChoosingTheDeviceActsOnlyInTheChooser) {
  StartWith(nullptr);
  std::string wizard, chooser, storage;
  ASSERT_TRUE(AwaitWindow(pid, kWizardTitle, &wizard));
  ASSERT_TRUE(AwaitDrawn(pid, wizard));
  const QRect text = WizardText().translated(ClientArea(wizard).topLeft());
  const QImage step1 = OnScreen(text);
  ASSERT_TRUE(Next(wizard, "step 1", [&] {
    return AwaitOnScreen(pid, "the text of step 2", text, [&](const QImage &now) { return now != step1; });
  }));
  ASSERT_TRUE(Next(wizard, "step 2", [&] { return AwaitWindow(pid, kChooserTitle, &chooser); }));
  ASSERT_TRUE(AwaitDrawn(pid, chooser));
  // The chooser opens with nothing chosen: Enter alone would leave it open.
  ASSERT_TRUE(Key(chooser, "Down"));
  ASSERT_TRUE(Step("Enter in the chooser", [&] { return Key(chooser, "Return"); },
                   [&] { return AwaitNoWindow(pid, kChooserTitle); }));
  ASSERT_TRUE(Next(wizard, "step 4", [&] { return AwaitWindow(pid, kStorageTitle, &storage); }))
      << "the wizard did not wait at step 4";
  ASSERT_TRUE(AwaitDrawn(pid, storage));
  ASSERT_TRUE(Step("Enter in the recording buffer dialog", [&] { return Key(storage, "Return"); },
                   [&] { return AwaitNoWindow(pid, kStorageTitle); }));
  ASSERT_TRUE(Next(wizard, "step 5", [&] { return AwaitNoWindow(pid, kWizardTitle); }));
  AwaitHost();
  EXPECT_EQ(IniValue(End(), "DeviceName"), "ZY310VX0");
}

const WizardKeys kWizardKeys[] = {{"Typed", KeyRoad::Typed}, {"SentToTheWindow", KeyRoad::SentToWindow}};

INSTANTIATE_TEST_SUITE_P(Roads, WizardByKeys, ::testing::ValuesIn(kWizardKeys),
                         [](const ::testing::TestParamInfo<WizardKeys> &info) { return std::string(info.param.name); });

}  // namespace
