// The library's dialogs in the sample host program on a real display, answered from the
// keyboard as a user types: keys go through the X server (xdotool) into the window that the
// window manager has made active. The first-start wizard, the device chooser over it and the
// recording buffer dialog go on with Enter and close with Escape, the arrow keys choose the
// device, and Enter in the buffer's folder edit takes the folder without closing the dialog.
// A key acts once for each press: held, it acts once, also in the message box that follows the
// wizard; pressed twice in quick succession, it acts twice.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QWidget>

#include "host_process.h"
#include "wait_for.h"
#include "x_windows.h"

namespace {

const char *const kWizard = kWizardTitle;
const char *const kChooser = kChooserTitle;
const char *const kStorage = kStorageTitle;
const char *const kHost = kHostTitle;
const char *const kMessage = "VidmoraTest";  // the library's messages bear the program's name

// Whether `pid` shows a window whose title begins with `title`.
bool Shows(pid_t pid, const std::string &title) {
  for (const ShownWindow &w : WindowsOf(pid))
    if (w.title.rfind(title, 0) == 0) return true;
  return false;
}

// The value of `key` in the settings file's text.
std::string IniValue(const std::string &ini, const std::string &key) {
  const size_t at = ini.find("\n" + key + "=");
  if (at == std::string::npos) return "<none>";
  const size_t from = at + key.size() + 2;
  return ini.substr(from, ini.find_first_of("\r\n", from) - from);
}

// How keys are typed: one after the other as a user types them; each held well past the
// keyboard's repeat delay (660 ms), or tapped (let go only once the window it went to has gone,
// as a user's tap may be); all at once as automated input gives them, or sent to the window
// with 25 ms between a key's release and the next press; or pressed, held until the window that
// it opens is there (and then past the repeat delay, so that it repeats there), and let go in a
// window of another program, where the focus went meanwhile.
enum class Typing { Typed, Held, Tapped, AllAtOnce, SentToWindow, LetGoElsewhere, HeldThenLetGoElsewhere };

// Keys typed into a window, and the window that then opens or goes away.
struct KeyStep {
  const char *window;
  std::vector<std::string> keys;
  const char *opens, *closes;  // nullptr: none
  Typing typing = Typing::Typed;
};

// Types `keys` into window `id` as `typing` says.
::testing::AssertionResult TypeInto(const std::string &id, const std::vector<std::string> &keys, Typing typing) {
  auto command = [&keys](std::vector<std::string> c) {
    c.insert(c.end(), keys.begin(), keys.end());
    return c;
  };
  switch (typing) {
    case Typing::Typed: return XDoOn(id, command({"key", "--delay", "100"}));
    case Typing::AllAtOnce: return XDoOn(id, command({"key", "--delay", "0"}));
    case Typing::SentToWindow: {
      // xdotool sends a key to the focused window through the X server and to any other as an
      // event: a key that opened another window was let go the second way, and the server still
      // holds it down. It is let go, as a user's key would be.
      const ::testing::AssertionResult sent = XDo(command({"xdotool", "key", "--delay", "50", "--window", id}));
      return sent ? XDo(command({"xdotool", "keyup"})) : sent;
    }
    case Typing::Held:
    case Typing::Tapped:
    case Typing::LetGoElsewhere:
    case Typing::HeldThenLetGoElsewhere: break;
  }
  const auto down = std::chrono::milliseconds(typing == Typing::Held ? 1500 : 150);
  for (const std::string &key : keys) {
    const ::testing::AssertionResult pressed = XDoOn(id, {"keydown", key});
    if (!pressed) return pressed;
    std::this_thread::sleep_for(down);
    const ::testing::AssertionResult released = XDo({"xdotool", "keyup", key});
    if (!released) return released;
  }
  return ::testing::AssertionSuccess();
}

// `key` pressed in window `id` of `pid`, held until `opens` is there (and `held` longer), and let
// go in a window of this test program, made active meanwhile.
::testing::AssertionResult LetGoElsewhere(pid_t pid, const std::string &id, const std::string &key, const char *opens,
                                          std::chrono::milliseconds held) {
  ::testing::AssertionResult done = XDoOn(id, {"keydown", key});
  if (done) done = AwaitWindow(pid, opens);
  std::this_thread::sleep_for(held);
  QWidget elsewhere;
  elsewhere.resize(200, 100);
  elsewhere.show();
  const std::string other = std::to_string(elsewhere.winId());
  if (done) done = Await("the test's window framed", [&] { return !FrameArea(other).isEmpty(); });
  if (done) return XDoOn(other, {"keyup", key});
  XDo({"xdotool", "keyup", key});  // not left down for the tests that follow
  return done;
}

struct FirstStart {
  const char *name;
  std::vector<KeyStep> steps;
  const char *deviceStored;  // the device name in the settings once the program has ended
};
void PrintTo(const FirstStart &f, std::ostream *os) { *os << f.name; }

const FirstStart kFirstStarts[] = {
    {"EnterThroughWithTheDeviceChosenByArrow",
     {
         {kWizard, {"Return"}, nullptr, nullptr},                 // step 2: a text
         {kWizard, {"Return"}, kChooser, nullptr},                // step 3: the chooser
         {kChooser, {"Down", "Return"}, nullptr, kChooser},       // the device; step 4 shows at once
         {kWizard, {"Return"}, kStorage, nullptr},                // step 5: the recording buffer
         {kStorage, {"Return"}, nullptr, kStorage},
         {kWizard, {"KP_Enter"}, kHost, kWizard},                 // step 6: done; the device opens
     },
     "ZY310VX0"},
    {"EscapeCancelsTheChooserAndThenLeavesTheWizard",
     {
         {kWizard, {"Return"}, nullptr, nullptr},
         {kWizard, {"Return"}, kChooser, nullptr},
         {kChooser, {"Down", "Escape"}, nullptr, kChooser},  // step 3 stays: nothing chosen
         {kWizard, {"Escape"}, kMessage, kWizard},           // left without a device, which the library says
         {kMessage, {"Return"}, kHost, kMessage},
     },
     ""},
    {"EscapeHeldLeavesTheWizardAndNotTheMessage",
     {
         {kWizard, {"Escape"}, kMessage, kWizard, Typing::Held},
         {kMessage, {"Return"}, kHost, kMessage},  // still there to be answered
     },
     ""},
    {"EscapeTappedInTheWizardAndInTheMessage",
     {
         {kWizard, {"Escape"}, kMessage, kWizard, Typing::Tapped},
         {kMessage, {"Escape"}, kHost, kMessage, Typing::Tapped},
     },
     ""},
    {"EscapeLetGoInAnotherProgramThenTappedInTheMessage",
     {
         {kWizard, {"Escape"}, kMessage, kWizard, Typing::LetGoElsewhere},
         {kMessage, {"Escape"}, kHost, kMessage},
     },
     ""},
    // Qt marks the key's next press as a repeat when it saw no release after the last repeat.
    {"EscapeHeldAndLetGoInAnotherProgramThenTappedInTheMessage",
     {
         {kWizard, {"Escape"}, kMessage, kWizard, Typing::HeldThenLetGoElsewhere},
         {kMessage, {"Escape"}, kHost, kMessage},
     },
     ""},
    {"EnterTwiceAtOnceGoesTwoSteps",
     {
         {kWizard, {"Return", "Return"}, kChooser, nullptr, Typing::AllAtOnce},  // step 3 at once
         {kChooser, {"Escape"}, nullptr, kChooser},
         {kWizard, {"Escape"}, kMessage, kWizard},
         {kMessage, {"Return"}, kHost, kMessage},
     },
     ""},
    {"EnterTwiceSentToTheWindowGoesTwoSteps",
     {
         {kWizard, {"Return", "Return"}, kChooser, nullptr, Typing::SentToWindow},
         {kChooser, {"Escape"}, nullptr, kChooser},
         {kWizard, {"Escape"}, kMessage, kWizard},
         {kMessage, {"Return"}, kHost, kMessage},
     },
     ""},
};

class FirstStartByKeyboard : public HostProcess, public ::testing::TestWithParam<FirstStart> {};

TEST_P(FirstStartByKeyboard, ChoosesAndStoresWhatTheKeysSay) {
  Copy({"VidmoraTest", "Vidmora.so", "Zy310vx.so"});  // no settings: the wizard runs
  ASSERT_TRUE(Start(dir.path()));
  ASSERT_TRUE(AwaitWindow(pid, kWizard));
  for (const KeyStep &s : GetParam().steps) {
    SCOPED_TRACE(std::string(s.window) + ": " + s.keys.front());
    std::string window;
    ASSERT_TRUE(AwaitWindow(pid, s.window, &window));
    ASSERT_TRUE(AwaitDrawn(pid, window));
    if (s.typing == Typing::LetGoElsewhere || s.typing == Typing::HeldThenLetGoElsewhere) {
      const auto held = std::chrono::milliseconds(s.typing == Typing::HeldThenLetGoElsewhere ? 1500 : 0);
      ASSERT_TRUE(LetGoElsewhere(pid, window, s.keys.front(), s.opens, held));
    } else {
      ASSERT_TRUE(TypeInto(window, s.keys, s.typing));
    }
    if (s.opens) {
      ASSERT_TRUE(AwaitWindow(pid, s.opens));
    }
    if (s.closes) {
      ASSERT_TRUE(AwaitNoWindow(pid, s.closes));
    }
  }
  std::string host;
  ASSERT_TRUE(AwaitWindow(pid, kHost, &host));
  ASSERT_TRUE(XDo({"wmctrl", "-i", "-c", host}));
  const std::optional<int> status = WaitForExit(pid);
  ASSERT_TRUE(status) << "the program did not end";
  pid = 0;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
  const std::string ini = ReadFileBytes(dir.file("Vidmora.ini"));
  EXPECT_EQ(IniValue(ini, "DeviceName"), GetParam().deviceStored) << ini;
}

INSTANTIATE_TEST_SUITE_P(Keys, FirstStartByKeyboard, ::testing::ValuesIn(kFirstStarts),
                         [](const ::testing::TestParamInfo<FirstStart> &info) { return std::string(info.param.name); });

// The recording buffer dialog, opened by the host's "Показать окно" 4 with the simulated
// device and the recording file in a folder of the test.
class StorageDialogByKeyboard : public HostProcess, public ::testing::Test {
 protected:
  void SetUp() override {
    Copy({"VidmoraTest", "Vidmora.so", "Zy310vx.so"});
    WriteFileBytes(dir.file("Vidmora.ini"),
                   "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
                   "[StorageDialog]\nDiskSpaceReserved=0\n");
    ASSERT_TRUE(std::filesystem::create_directory(temp));
    ASSERT_TRUE(Start(temp));
    ASSERT_TRUE(AwaitWindow(pid, kHost, &host));
    ASSERT_TRUE(AwaitDrawn(pid, host));
  }

  // Opens the dialog from the host's window: its id, once it has drawn itself.
  std::string Open() {
    std::string dialog;
    EXPECT_TRUE(Step(
        "clicking \"Показать окно\" 4", [&] { return Click(host, ShowWindowFourCentre(), "BitBtn5"); },
        [&] { return AwaitWindow(pid, kStorage, &dialog); }));
    if (!dialog.empty()) {
      EXPECT_TRUE(AwaitDrawn(pid, dialog));
    }
    return dialog;
  }

  void TearDown() override {
    if (pid <= 0) return;
    EXPECT_TRUE(XDo({"wmctrl", "-i", "-c", host}));
    const std::optional<int> status = WaitForExit(pid);
    ASSERT_TRUE(status) << "the program did not end";
    pid = 0;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
  }

  const std::string temp = dir.file("tmp");
  std::string host;
};

TEST_F(StorageDialogByKeyboard, EnterAndEscapeCloseIt) {
  for (const char *key : {"Return", "Escape", "KP_Enter"}) {
    SCOPED_TRACE(key);
    const std::string dialog = Open();
    ASSERT_FALSE(dialog.empty()) << "the dialog did not open";
    ASSERT_TRUE(XDoOn(dialog, {"key", key}));
    ASSERT_TRUE(AwaitNoWindow(pid, kStorage));
  }
}

TEST_F(StorageDialogByKeyboard, EnterInTheFolderEditTakesTheFolderAndLeavesItOpen) {
  const std::string other = temp + "/other";
  ASSERT_TRUE(std::filesystem::create_directory(other));
  const std::string dialog = Open();
  ASSERT_FALSE(dialog.empty()) << "the dialog did not open";
  ASSERT_TRUE(std::filesystem::exists(temp + "/framestorage.tmp"));
  // From the allocation list to the folder edit; its text replaced by the other folder.
  ASSERT_TRUE(XDoOn(dialog, {"key", "Tab", "ctrl+a"}));
  ASSERT_TRUE(XDoOn(dialog, {"type", "--delay", "20", other}));
  ASSERT_TRUE(XDoOn(dialog, {"key", "Return"}));
  EXPECT_TRUE(AwaitChild(pid, "the recording file in the other folder",
                         [&] { return std::filesystem::exists(other + "/framestorage.tmp"); }));
  // Had Enter closed the dialog as well, the window manager would drop it meanwhile.
  EXPECT_FALSE(WaitFor([&] { return !Shows(pid, kStorage); }, 1000)) << "Enter in the folder edit closed the dialog";
  ASSERT_TRUE(XDoOn(dialog, {"key", "Escape"}));
  EXPECT_TRUE(AwaitNoWindow(pid, kStorage));
}

}  // namespace
