// The main window in-process: start-up and shutdown with settings files in a temporary
// folder, device opening through the proxy (the real Zy310vx and test device libraries),
// the frame callback, recording, hidden windows and the view modes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <cstdlib>
#include <map>
#include <functional>
#include <sstream>
#include <string_view>

#include "device_dialog_form.h"
#include "device_setup_form.h"
#include "frame_storage.h"
#include "histogram_form.h"
#include "image_box.h"
#include "main_form.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "wait_for.h"
#include "storage_dialog_form.h"
#include "test_env.h"
#include "test_files.h"
#include "vidmora_api_impl.h"
#include "vm_cfg.h"
#include "vm_controls.h"
#include "vm_inifile.h"
#include "vm_memory.h"
#include "vm_strings.h"
#include "zy_proxy.h"

namespace {

// What the host's frame callback saw; the callback has no user data, so this is global.
struct HostFrames {
  // Counts every call, so a test can wait for a number of frames beyond those already seen.
  int calls = 0;
  int32_t keep = -1;  // what the callback leaves in Keep
  // The last call's frame size, bit depth and recording status; recStatus starts at -1 so a test
  // can tell that no call has happened yet.
  int32_t width = 0, height = 0, bits = 0, recStatus = -1;
} host;

// Stores the size, bits and recording status the main window passes on, and writes Keep only when
// a test has set host.keep, so -1 leaves whatever the main window put there.
void VM_CALL HostFrameCallback(void *, int32_t w, int32_t h, int32_t bits, int32_t, int32_t rec, int32_t *keep) {
  ++host.calls;
  host.width = w, host.height = h, host.bits = bits, host.recStatus = rec;
  if (host.keep != -1) *keep = host.keep;
}

// Entries of the window-hidden callback, in the order the windows reported them.
std::vector<int32_t> hiddenWindows;
// Packs both arguments into one number as index * 10 + reserved: window 3 with reserved 0 logs 30,
// and the main window, index 0, logs 0.
void VM_CALL WindowHidden(int32_t index, int32_t reserved) { hiddenWindows.push_back(index * 10 + reserved); }

// Checksums of the frames the host's callbacks saw, in order; each simulated frame differs
// from the one before, its texts move every tick.
struct FrameLog {
  // frames holds the checksums from the frame callback, draws those from the draw callback; the
  // pause test compares the two to tell which frame is on the screen.
  std::vector<size_t> frames, draws;
} frameLog;
// Hashes exactly the frame's bytes, with bits rounded up to whole bytes per pixel: 8 bits give 1
// byte and 10 bits give 2, so a 768 x 576 frame of 8 bits hashes 442368 bytes.
size_t Checksum(const void *data, int32_t w, int32_t h, int32_t bits) {
  const size_t n = size_t(w) * size_t(h) * size_t((bits + 7) / 8);
  return std::hash<std::string_view>{}(std::string_view(static_cast<const char *>(data), n));
}
// Frame callback: logs the checksum of each frame handed to the host.
void VM_CALL LogFrame(void *data, int32_t w, int32_t h, int32_t bits, int32_t, int32_t, int32_t *) {
  frameLog.frames.push_back(Checksum(data, w, h, bits));
}
// Draw callback: logs the checksum of each frame drawn, so a redrawn still frame repeats the last
// entry.
void VM_CALL LogDraw(void *data, int32_t w, int32_t h, int32_t bits, int32_t, int32_t, int32_t *) {
  frameLog.draws.push_back(Checksum(data, w, h, bits));
}

// The settings files and the recording file go to the test's folder.
class MainFormTest : public InOwnTempFolder {
 protected:
  // Global state outlives each test, so every test starts from a fresh process's state; the module
  // path puts Vidmora.ini and the stored configuration in the test's folder.
  void SetUp() override {
    SetModulePath(dir_.file("Vidmora.so"));
    // MainConfig is global and Stop writes into it, so without this a test would start with the
    // previous test's settings.
    MainConfig = TMainConfig{};  // as in a fresh process
    MainConfigTexts = TConfigTexts();
    CfgStore() = TCfgStore();
    // The callback records and the hidden-window log are globals as well, because the callbacks
    // carry no user data.
    host = HostFrames{};
    frameLog = FrameLog{};
    hiddenWindows.clear();
  }
  // A test that ended with the window still up is stopped here, and the memory figures go back to
  // the real ones for later tests.
  void TearDown() override {
    if (Main) Stop();
    SetModulePath("");
    plat::SetMemoryFiguresOverride(nullptr);
  }

  // Writes the settings file the main window reads at start; an empty text leaves a file with no
  // keys.
  void WriteIni(const std::string &text) { WriteFileBytes(dir_.file("Vidmora.ini"), text); }
  std::string Ini() const { return ReadFileBytes(dir_.file("Vidmora.ini")); }

  // showWizard 0 asks for no wizard; the choice tests show that 1 runs it only while no device
  // name is stored.
  TMain *Start(int32_t showWizard = 0) { return plat::CreateForm<TMain>(showWizard); }
  // As the capture library's close does: closing is allowed, then the window is freed.
  void Stop() {
    // With CloseMode 1, which a fresh start has, Close only hides the window; 2 must be set first
    // or the window would not be freed below.
    Main->CloseMode = 2;
    Main->Close();
    plat::FreeForm(Main);
  }

  // Recording set up as the host's start of recording does it, with the statuses
  // marked so that every written entry shows.
  static void StartRecording(TMain *m) {
    // Requires an open device: the storage takes its frame width, height and bits from it after
    // Reset empties it.
    zyproxy::TZy5nnDevice &d = *m->DeviceProxy;
    m->FrameStorage->Reset();
    m->FrameStorage->SetWidth(d.Width());
    m->FrameStorage->SetHeight(d.Height());
    m->FrameStorage->SetBits(d.ADCBits());
    // Capacity + 2 entries all at 0xEE, so the entries recording writes show as changed and the
    // two past the capacity show they were left alone; with capacity 3 that is five entries.
    m->FrameStatuses.assign(m->FrameStorage->F.Capacity + 2, 0xEE);
    // Set last, once the storage is sized, because frames arriving while recording are stored.
    m->RecStatus = VM_REC_RECORDING;
  }

  RecordingDialogs dialogs_;
};

// Keys of the INI file by section, in file order.
std::vector<std::string> IniKeys(const std::string &text) {
  // Each key is prefixed by its whole section line, brackets included, so the key LibraryName
  // under [Device] comes back as "[Device]LibraryName"; keys before any section get no prefix.
  std::vector<std::string> keys;
  std::istringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    // Lines without '=' that are not section lines, such as blank ones, add nothing.
    if (!line.empty() && line[0] == '[') section = line;
    else if (auto eq = line.find('='); eq != std::string::npos) keys.push_back(section + line.substr(0, eq));
  }
  return keys;
}

// Checks ClampFormPosition's two results: whether the position counts as stored, and the position
// brought into the screen's limits.
TEST(ClampFormPosition, NeverStoredAndScreenLimits) {
  // The upper limits are the screen's size less 20 on each axis, as the 100000 row expects.
  const int32_t sw = plat::ScreenWidth(), sh = plat::ScreenHeight();
  struct Row {
    int32_t left, top;
    bool stored;
    int32_t wantLeft, wantTop;
  } rows[] = {{-1, 5, false, 0, 5},       {5, -1, false, 5, 0},      {-7, 3, true, 0, 3},
              {100000, 100000, true, sw - 20, sh - 20}, {10, 10, true, 10, 10}, {-1, -1, false, 0, 0}};
  // -1 on both axes marks a position never stored: it becomes 0 and the result is false; -7 counts
  // as stored yet still becomes 0.
  for (const Row &r : rows) {
    int32_t l = r.left, t = r.top;
    EXPECT_EQ(ClampFormPosition(l, t), r.stored) << r.left << "," << r.top;
    EXPECT_EQ(l, r.wantLeft);
    EXPECT_EQ(t, r.wantTop);
  }
}

// No settings files at all: the empty device names are refused with a message and the window comes
// up hidden, without a device.
TEST_F(MainFormTest, FirstStartWithoutFilesComesUpWithoutADevice) {
  TMain *m = Start();
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>{"Не правильное имя устройства или библиотеки !"});
  EXPECT_EQ(m->DeviceProxy, nullptr);
  EXPECT_EQ(m->ViewMode, ViewPicture);
  EXPECT_FALSE(m->ButPlay->isEnabled());
  EXPECT_FALSE(m->ButRecSetup->isEnabled());
  EXPECT_FALSE(m->isVisible());
  // CloseMode 1: closing only hides the window until Stop sets 2.
  EXPECT_EQ(m->CloseMode, 1);
  // The picture shown without video is 512 x 256.
  EXPECT_EQ(m->NoVideoBitmap->Width(), 512);
  EXPECT_EQ(m->NoVideoBitmap->Height(), 256);
  EXPECT_EQ(m->StZoom->text(), "100%");
  EXPECT_EQ(m->CopyBox->BufferSize(), 2097152u);
  // Without a device that delivers frames in place, frames are drawn from the copy box.
  EXPECT_EQ(m->FrameBox, m->CopyBox.get());
  // The main timer runs from the start, the player timer only once a picture or still frame is
  // shown.
  EXPECT_TRUE(m->Timer->Enabled());
  EXPECT_FALSE(m->PlayerTimer->Enabled());
  // Shutdown writes the INI file and the configuration store checked below.
  Stop();

  // Every key the first shutdown writes, in the order written, sections included.
  const std::vector<std::string> want = {
      "[Device]LibraryName", "[Device]DeviceName", "[Device]FirmwareName", "[MainWindow]Left",
      "[MainWindow]Top", "[MainWindow]Width", "[MainWindow]Height", "[DeviceSetupWindow]Left",
      "[DeviceSetupWindow]Top", "[DeviceSetupWindow]PageIndexIn", "[DeviceSetupWindow]PageIndexOut",
      "[DeviceSetupWindow]PageActive", "[Histogram]Left", "[Histogram]Top", "[DeviceDialog]Left",
      "[DeviceDialog]Top", "[StorageDialog]Allocation", "[StorageDialog]TempDir",
      "[StorageDialog]TempFileName", "[StorageDialog]MemorySpaceReserved",
      "[StorageDialog]DiskSpaceReserved", "[StorageDialog]Left", "[StorageDialog]Top"};
  EXPECT_EQ(IniKeys(Ini()), want);
  // MemorySpaceReserved and DiskSpaceReserved are written as 4 and 1024 when nothing was stored.
  EXPECT_NE(Ini().find("MemorySpaceReserved=4\n"), std::string::npos);
  EXPECT_NE(Ini().find("DiskSpaceReserved=1024\n"), std::string::npos);
  // The block must read back at exactly 1500 bytes; a block of 1499 bytes is ignored at start, as
  // a later test shows.
  EXPECT_TRUE(ReadCfgBlock("MainCfgBlock", &MainConfig, 1500)) << "the store holds the whole record";
}

// A stored Zy310 choice opens at start, without a message, and the caption ends with the device
// name.
TEST_F(MainFormTest, StoredDeviceOpensWithItsCaption) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  EXPECT_TRUE(dialogs_.messages.empty());
  ASSERT_NE(m->DeviceProxy, nullptr);
  EXPECT_EQ(m->windowTitle(), "Vidmora - ZY310VX0");
  EXPECT_EQ(m->ViewMode, ViewIdle);
  EXPECT_TRUE(m->ButPlay->isEnabled());
  // The wanted capture mode 1 is also the mode the proxy reports, so it was passed to the device.
  EXPECT_EQ(m->WantedCaptureMode, 1);
  EXPECT_EQ(m->DeviceProxy->CaptureMode(), 1);
  EXPECT_TRUE(m->DeviceSetup->WinChanged);
  EXPECT_EQ(GetText255(MainConfig.DeviceName), "ZY310VX0");
}

// Each of the three names empty in turn: the open is refused before the open device is closed, so
// it stays open and idle.
TEST_F(MainFormTest, EmptyNameIsRefusedBeforeTheOpenDeviceIsTouched) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  zyproxy::TZy5nnDevice *open = m->DeviceProxy;
  ASSERT_NE(open, nullptr);
  for (auto names : {std::array<std::string, 3>{"", "ZY310VX0", "BASE_FIRMWARE"},
                     std::array<std::string, 3>{"Zy310vx.so", "", "BASE_FIRMWARE"},
                     std::array<std::string, 3>{"Zy310vx.so", "ZY310VX0", ""}}) {
    // Returns false at once for an empty library, device or firmware name.
    EXPECT_FALSE(m->OpenDevice(names[0], names[1], names[2]));
    EXPECT_EQ(m->DeviceProxy, open);
    EXPECT_EQ(m->ViewMode, ViewIdle);
  }
  // One message of the bad-name kind per refused open.
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>(3, LoadStr(SBadDeviceName)));
}

// Each failing library closes the device that was open and shows the message for its kind of
// failure, from a missing file to the three stages of an open the test libraries fail at.
TEST_F(MainFormTest, EachOpenFailureClosesTheOpenDeviceWithItsMessage) {
  struct Row {
    const char *library;
    StringId message;
  } rows[] = {{"no_such_library.so", SLibraryBindError}, {"fixdev_v0204ffff.so", SLibraryBindError},
              {"fixdev_nooutvar.so", SLibraryBindError}, {"fixdev_open1.so", SDriverLinkError},
              {"fixdev_open2.so", SDmaConfigError},      {"fixdev_open3.so", SFirmwareLoadError}};
  WriteIni(kZyDevice);
  TMain *m = Start();
  for (const Row &r : rows) {
    // A failed open leaves no device, so each row reopens the Zy310 first; without it the row
    // would not test closing an open device.
    ASSERT_TRUE(m->OpenDevice("Zy310vx.so", "ZY310VX0", "BASE_FIRMWARE")) << r.library;
    // Cleared so that only the failing open's message is compared.
    dialogs_.messages.clear();
    EXPECT_FALSE(m->OpenDevice(r.library, "FIXDEV0", "FIXFIRMWARE"));
    EXPECT_EQ(dialogs_.texts(), std::vector<QString>{LoadStr(r.message)}) << r.library;
    EXPECT_EQ(m->DeviceProxy, nullptr);
    EXPECT_EQ(m->ViewMode, ViewPicture);
    EXPECT_FALSE(m->ButPlay->isEnabled());
    // MainConfig keeps the names of the last open that succeeded.
    EXPECT_EQ(GetText255(MainConfig.LibraryName), "Zy310vx.so") << "the names of a failed open are not kept";
    // Executing the settings window with no device leaves it hidden, which shows it dropped the
    // closed device.
    m->DeviceSetup->Execute();
    EXPECT_FALSE(m->DeviceSetup->isVisible()) << "the settings window let go of the closed device";
  }
  // A test library that opens does take over, with its device name in the caption.
  EXPECT_TRUE(m->OpenDevice("fixdev_ok.so", "FIXDEV0", "FIXFIRMWARE"));
  EXPECT_EQ(m->windowTitle(), "Vidmora - FIXDEV0");
}

// The device's configuration block is applied at start only when its stored size is the size the
// device asks for.
TEST_F(MainFormTest, ConfigurationBlockIsAppliedOnlyAtItsSize) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  // Brightness is held in the device's block, the line order in one of the five settings kept
  // apart from it.
  m->DeviceProxy->SetBrightness(77);
  m->DeviceProxy->SetInverseOrderLines(1);
  ASSERT_TRUE(VM_BOOL(m->DeviceProxy->InverseOrderLines()));
  Stop();  // saves "ZYxxxDevCfg" and the five settings

  m = Start();
  EXPECT_EQ(m->DeviceProxy->Brightness(), 77);
  // The size the device expects for its block, read so the test can store one 4 bytes shorter.
  const int32_t size = m->DeviceProxy->GetCfgBlockSize();
  Stop();

  std::vector<uint8_t> block(static_cast<size_t>(size));
  // The block is rewritten 4 bytes short and saved to the settings file, so the next start reads a
  // block of the wrong size.
  ASSERT_TRUE(ReadCfgBlock("ZYxxxDevCfg", block.data(), size));
  ASSERT_TRUE(WriteCfgBlock("ZYxxxDevCfg", block.data(), size - 4));
  ASSERT_TRUE(SaveCfgFile());
  m = Start();
  // 128 is the brightness a fresh device has, so the shorter block was ignored as a whole.
  EXPECT_EQ(m->DeviceProxy->Brightness(), 128) << "a block of another size leaves the defaults";
  EXPECT_TRUE(VM_BOOL(m->DeviceProxy->InverseOrderLines())) << "the five kept settings still apply";
}

// Keep set to 0 by the host makes the main window store no frame, while the host still gets every
// frame with its size and recording status.
TEST_F(MainFormTest, FramesReachTheHostAndKeepZeroStoresNothing) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  m->FrameCallback = &HostFrameCallback;
  StartRecording(m);
  // Set after recording is started and before capture runs, so the very first frame is already
  // refused.
  host.keep = 0;
  m->ButPlayClick();
  ASSERT_TRUE(WaitFor([] { return host.calls >= 3; }));
  // Three frames reached the host while recording, yet the storage holds none.
  EXPECT_EQ(m->FrameStorage->F.Count, 0u);
  EXPECT_EQ(host.width, m->DeviceProxy->Width());
  EXPECT_EQ(host.height, m->DeviceProxy->Height());
  EXPECT_EQ(host.bits, m->DeviceProxy->ADCBits());
  EXPECT_EQ(host.recStatus, VM_REC_RECORDING);

  // -1 leaves Keep as the main window set it, so frames would be stored again were recording not
  // paused.
  host.keep = -1;
  // Paused: frames still reach the host, marked paused, and none are stored.
  m->RecStatus = VM_REC_PAUSED;
  const int seen = host.calls;
  ASSERT_TRUE(WaitFor([&] { return host.calls >= seen + 3; }));
  EXPECT_EQ(m->FrameStorage->F.Count, 0u) << "paused recording stores nothing";
  EXPECT_EQ(host.recStatus, VM_REC_PAUSED);

  // Back to recording with the default Keep, the storage fills again.
  m->RecStatus = VM_REC_RECORDING;
  ASSERT_TRUE(WaitFor([&] { return m->FrameStorage->F.Count >= 2; }));
}

// Recording stops by itself when the storage is full: each stored frame gets one status entry, and
// entries past the stored frames are untouched.
TEST_F(MainFormTest, AFullBufferEndsRecordingWithOneStatusPerFrame) {
  WriteIni(std::string(kZyDevice) + "[StorageDialog]\nAllocation=2\nMemorySpaceReserved=4\n");
  // 768 x 576 frames; the free memory is the 4 MiB reserve plus three such frames plus 100 bytes,
  // which leaves room for 3 frames and not a fourth.
  const uint64_t frameBytes = 768 * 576;
  const plat::MemoryFigures figures{4 * 1048576 + 3 * frameBytes + 100, 1ull << 32};
  plat::SetMemoryFiguresOverride(&figures);
  TMain *m = Start();
  // Checks the frame size the figure above rests on.
  ASSERT_EQ(m->DeviceProxy->Width() * m->DeviceProxy->Height(), static_cast<int32_t>(frameBytes));
  m->FrameCallback = &HostFrameCallback;
  StartRecording(m);
  ASSERT_EQ(m->FrameStorage->F.Capacity, 3u);
  m->ButPlayClick();
  // The recording status changes on its own once the third frame fills the storage.
  ASSERT_TRUE(WaitFor([&] { return m->RecStatus == VM_REC_STOPPED; }));
  EXPECT_EQ(m->FrameStorage->F.Count, 3u);
  // Three statuses written as 0 for the three frames, the two spare entries still 0xEE, so nothing
  // past the capacity was written.
  EXPECT_EQ(m->FrameStatuses, (std::vector<uint8_t>{0, 0, 0, 0xEE, 0xEE}));
  // After the stop the host keeps getting frames marked stopped, and the storage count stays at 3.
  const int seen = host.calls;
  ASSERT_TRUE(WaitFor([&] { return host.calls >= seen + 2; }));
  EXPECT_EQ(host.recStatus, VM_REC_STOPPED);
  EXPECT_EQ(m->FrameStorage->F.Count, 3u);
}

// The start notice, when one is shown: its text.
QString ShownNotice() {
  // Looks through the top-level widgets for a visible one named StartNotice and returns its Text
  // label; an empty string when none is shown.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == "StartNotice" && w->isVisible()) return w->findChild<QLabel *>("Text")->text();
  return {};
}

// Counts the shows of a start notice while it lives.
struct NoticeShows : QObject {
  // Installed on the application, so Show events of every object pass through it; removing it on
  // destruction keeps a dead filter out of later tests.
  NoticeShows() { qApp->installEventFilter(this); }
  ~NoticeShows() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject *watched, QEvent *e) override {
    // Counts shows by object name; returning false lets each event go on to its widget.
    if (e->type() == QEvent::Show && watched->objectName() == "StartNotice") ++count;
    return false;
  }
  int count = 0;
};

// Memory mode at start-up takes its whole block while the main window is created, before any
// window of the program shows: a notice says so meanwhile, with the wait cursor over it, and
// both are gone once the window stands. A disk buffer shows no notice.
TEST_F(MainFormTest, MemoryModeAtStartUpShowsANoticeAndTheWaitCursorWhileItCommits) {
  WriteIni(std::string(kZyDevice) + "[StorageDialog]\nAllocation=2\nMemorySpaceReserved=4\n");
  // The free memory is the 4 MiB reserve plus 8 MiB, so the block committed is 8 << 20 bytes, the
  // size the hook checks.
  const plat::MemoryFigures figures{4 * 1048576 + (8 << 20), 1ull << 32};
  plat::SetMemoryFiguresOverride(&figures);
  std::vector<bool> waitShown;
  QString notice;
  // The hook runs during the commit, so it sees the cursor and notice as they are while the block
  // is taken.
  plat::SetCommitHook([&](size_t sizeBytes) {
    const QCursor *cursor = QApplication::overrideCursor();
    // True only for a commit of the expected size under the wait cursor; a commit of another size
    // or without the cursor records false.
    waitShown.push_back(sizeBytes == (8 << 20) && cursor && cursor->shape() == Qt::WaitCursor);
    notice = ShownNotice();
  });
  TMain *m = Start();
  // Cleared at once so later commits in this test, or another, do not call into the locals of this
  // scope.
  plat::SetCommitHook(nullptr);
  EXPECT_EQ(m->FrameStorage->F.Allocation, StorageMemory);
  EXPECT_EQ(waitShown, std::vector<bool>{true});
  EXPECT_EQ(notice, "Выделение оперативной памяти для буфера видеозаписи…");
  // Once the window is created the wait cursor and the notice are both gone.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(ShownNotice(), "");
  Stop();

  // Only the device stored this time: the buffer goes to a file and the counter sees no notice
  // shown.
  WriteIni(kZyDevice);
  NoticeShows shows;
  m = Start();
  EXPECT_EQ(m->FrameStorage->F.Allocation, StorageFile);
  EXPECT_EQ(shows.count, 0);
}

// A memory block that cannot be had at start-up (here the reserve exceeds what is left)
// leaves the buffer without capacity, and the open returns without a word, as an unattended
// host needs: no message box and, with no commit to wait for, no notice. The settings then
// keep no memory mode, so the next start takes the buffer file.
TEST_F(MainFormTest, AMemoryBlockThatCannotBeHadAtStartUpLeavesNoCapacityWithoutAWord) {
  // The reserve of 64 MiB is more than the 32 MiB left, so no memory block can be had.
  WriteIni(std::string(kZyDevice) + "[StorageDialog]\nAllocation=2\nMemorySpaceReserved=64\n");
  const plat::MemoryFigures figures{32 << 20, 1ull << 32};
  plat::SetMemoryFiguresOverride(&figures);
  NoticeShows shows;
  // Opening through the capture library's entry point creates the main window as a host would, and
  // succeeds despite the missing block.
  ASSERT_EQ(vmapi::OpenDevice(0), Vidmora_Ok);
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>{});
  EXPECT_EQ(shows.count, 0);
  EXPECT_EQ(Main->FrameStorage->F.Allocation, StorageNone);
  // Without a block the capacity is 0, so capture still starts while recording is refused.
  EXPECT_EQ(vmapi::GetCapacity(), 0);
  ASSERT_EQ(vmapi::StartCapture(&HostFrameCallback, nullptr), Vidmora_Ok);
  EXPECT_EQ(vmapi::StartRec(), Vidmora_NoCapacity);
  vmapi::CloseDevice();
  // The close stores Allocation=0, so memory mode is not kept.
  EXPECT_NE(Ini().find("Allocation=0\n"), std::string::npos) << Ini();
  dialogs_.messages.clear();
  // The second open reads that setting and takes the buffer file, again with no message.
  ASSERT_EQ(vmapi::OpenDevice(0), Vidmora_Ok);
  EXPECT_EQ(Main->FrameStorage->F.Allocation, StorageFile);
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>{});
  vmapi::CloseDevice();
}

// A request to quit the application while start-up commits the memory block (a signal to
// the host) stops the commit: the window comes up without a recording buffer, and memory mode
// stays the stored choice.
TEST_F(MainFormTest, AQuitRequestStopsStartUpsCommitAndMemoryModeStaysStored) {
  WriteIni(std::string(kZyDevice) + "[StorageDialog]\nAllocation=2\nMemorySpaceReserved=4\n");
  // The 256 MiB block gives the commit something to stop; the hook queues the quit request on its
  // first call.
  const plat::MemoryFigures figures{4 * 1048576 + (256 << 20), 1ull << 32};
  plat::SetMemoryFiguresOverride(&figures);
  // A zero-delay timer posts the exit, so the request arrives through the event loop rather than
  // from inside the hook.
  plat::SetCommitHook([](size_t) { QTimer::singleShot(0, [] { QCoreApplication::exit(0); }); });
  TMain *m = Start();
  plat::SetCommitHook(nullptr);
  // The stopped commit leaves the storage with no allocation and no capacity.
  EXPECT_EQ(m->FrameStorage->F.Allocation, StorageNone);
  EXPECT_EQ(m->FrameStorage->F.Capacity, 0u);
  Stop();
  // Memory mode is still what shutdown stores, so the next start tries the block again.
  EXPECT_NE(Ini().find("Allocation=2\n"), std::string::npos) << Ini();
  // The request holds until the application's own loop runs.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  // exec returns at once through the exit queued just above, so the test does not block here.
  QCoreApplication::exec();
}

// The window was never shown: frames reach the host and the storage while nothing is drawn.
TEST_F(MainFormTest, HiddenWindowsGetFramesButDrawNothing) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  m->FrameCallback = &HostFrameCallback;
  StartRecording(m);
  m->ButPlayClick();
  ASSERT_TRUE(WaitFor([&] { return host.calls >= 3 && m->FrameStorage->F.Count >= 3; }));
  // No frame was drawn while hidden.
  EXPECT_EQ(m->FramesDrawn, 0u);
  EXPECT_FALSE(m->WinBox->Restored()) << "no frame message was sent";

  m->show();  // the host drives capture, so showing starts nothing new
  EXPECT_EQ(m->ViewMode, ViewLive);
  // Once shown, frames are drawn from the capture the host already runs.
  ASSERT_TRUE(WaitFor([&] { return m->FramesDrawn >= 2; }));
  EXPECT_TRUE(m->WinBox->Restored());
}

// A device that delivers frames in place, in front of the simulated one.
struct InPlaceDevice {
  // The device's own frame buffer, sized in the test to the main window's device buffer.
  std::vector<uint8_t> buffer;
  int captures = 0;
  const void *captureDest = &captures;  // anything but nil until a capture
  // The frame pointer the host callback last received.
  const void *hostData = nullptr;
} inPlace;
// Reports sequence mode, so the main window takes frames from the device's buffer instead of
// copying them.
VmBool VM_CALL InPlaceSequenceMode() { return 1; }
void *VM_CALL InPlaceBufferPtr() { return inPlace.buffer.data(); }
// Counts the capture, records its destination and reports success.
VmBool VM_CALL InPlaceCapture(void *dest, VmBool) { return ++inPlace.captures, inPlace.captureDest = dest, 1; }
// Records which buffer the host was handed, so the test can tell a copy from the device's own
// buffer.
void VM_CALL InPlaceHost(void *data, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t *) {
  inPlace.hostData = data;
}

TEST_F(MainFormTest, AFrameDeliveredInPlaceIsShownFromTheDevicesBuffer) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  zyproxy::TZy5nnDevice &d = *m->DeviceProxy;
  inPlace = InPlaceDevice{};
  // Filled with zeros and at least one byte per pixel, as the assertion below checks.
  inPlace.buffer.assign(size_t(m->DeviceBufferSize), 0);
  ASSERT_GE(inPlace.buffer.size(), size_t(d.Width()) * size_t(d.Height()));
  // The proxy's function pointers are replaced, so these fakes stand in front of the simulated
  // device.
  d.DmaSequenceMode = &InPlaceSequenceMode;
  d.DmaBufferPtr = &InPlaceBufferPtr;
  d.CaptureFrame = &InPlaceCapture;
  m->FrameCallback = &InPlaceHost;
  uint8_t proceed = 0;
  // Calls the frame handler directly, as the device callback would, with status 0.
  FrameReady(0, 0, &proceed);
  // With frames in place the frame box switches to the DMA box, sized like the device's frame.
  EXPECT_EQ(m->FrameBox, m->DmaBox.get());
  EXPECT_EQ(inPlace.hostData, inPlace.buffer.data()) << "no copy";
  EXPECT_EQ(inPlace.captures, 1);
  // A nil destination: the capture only updates the statistics and copies nothing.
  EXPECT_EQ(inPlace.captureDest, nullptr) << "the capture only updates the statistics";
  EXPECT_EQ(m->DmaBox->Width(), d.Width());
  EXPECT_EQ(m->DmaBox->Height(), d.Height());
  EXPECT_EQ(m->DmaBox->Inverse(), 0);

  // The device's buffer goes with the device: the copy box is the frame again.
  ASSERT_TRUE(m->OpenDevice("Zy310vx.so", "ZY310VX0", "BASE_FIRMWARE"));
  // Opening a device again drops the device buffer, and frames come from the copy box once more.
  EXPECT_EQ(m->FrameBox, m->CopyBox.get());
}

// With the histogram window shown, frames are counted into it even though the main window stays
// hidden.
TEST_F(MainFormTest, TheShownHistogramIsFedWhileTheMainWindowIsHidden) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  m->ButHistClick(m->ButHist);
  ASSERT_TRUE(m->HistogramShown);
  m->ButPlayClick();
  // One frame's pixel count, which the sum of all bins must reach.
  const uint64_t pixels = uint64_t(m->DeviceProxy->Width()) * uint64_t(m->DeviceProxy->Height());
  const auto counted = [&] {
    uint64_t sum = 0;
    for (uint32_t i = 0; i < m->Histogram->BinCount; ++i) sum += m->Histogram->DataBuf[i];
    return sum;
  };
  // Waits until the histogram has 256 bins and holds exactly one frame's pixels, so every pixel of
  // a frame was counted once.
  ASSERT_TRUE(WaitFor([&] { return m->Histogram->BinCount == 256 && counted() == pixels; }));
  EXPECT_FALSE(m->MainShown);
  EXPECT_EQ(m->FramesDrawn, 0u) << "nothing is drawn in the hidden main window";
}

// Showing with a device starts live view; pause turns it into a still frame, and single frames
// keep it still.
TEST_F(MainFormTest, ShowingRunsLiveAndSingleFramesEndInStill) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  m->show();
  EXPECT_EQ(m->ViewMode, ViewLive);
  EXPECT_TRUE(m->ButPlay->Down());
  EXPECT_FALSE(m->ButNext->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return m->FramesDrawn >= 2; }));

  // Pause leaves a still frame, enables the single-frame button and starts the player timer that
  // redraws it.
  m->ButPauseClick();
  EXPECT_EQ(m->ViewMode, ViewStill);
  EXPECT_TRUE(m->ButPause->Down());
  EXPECT_TRUE(m->ButNext->isEnabled());
  EXPECT_TRUE(m->PlayerTimer->Enabled());
  // One single frame requested; ContinueFlag is back at 0 once it is taken.
  m->ButNextClick();
  EXPECT_EQ(m->ContinueFlag, 0);
  const uint32_t drawn = m->FramesDrawn;
  // Four more draws prove the still frame keeps being redrawn by the timer.
  ASSERT_TRUE(WaitFor([&] { return m->FramesDrawn >= drawn + 4; })) << "the still frame is redrawn";
  EXPECT_EQ(m->ViewMode, ViewStill);

  // Hidden, the view stays still, and pressing Play while hidden draws nothing.
  m->hide();
  EXPECT_EQ(m->ViewMode, ViewStill);
  m->ButPlayClick();
  const uint32_t hiddenDrawn = m->FramesDrawn;
  // A predicate that is never true makes WaitFor just wait 150 ms.
  WaitFor([] { return false; }, 150);
  EXPECT_EQ(m->FramesDrawn, hiddenDrawn);
}

// The user pauses the shown live picture and asks for single frames, while the host's
// callbacks look on: paused, nothing new arrives; each request brings exactly one new
// frame, which is shown and redrawn, and then the picture stands.
TEST_F(MainFormTest, PauseHoldsThePictureAndEachSingleFrameRequestBringsOne) {
  WriteIni(kZyDevice);
  TMain *m = Start();
  // Both callbacks log checksums, so the test can compare what reached the host with what was
  // drawn.
  m->FrameCallback = &LogFrame;
  m->DrawCallback = &LogDraw;
  m->show();
  m->ButPlay->click();
  ASSERT_TRUE(WaitFor([&] { return frameLog.frames.size() >= 2 && m->FramesDrawn >= 2; }));
  // Checks for 300 ms that no frame reaches the host while draws go on, each the same as the last
  // draw before, and that the canvas is unchanged; returns the canvas for the next comparison.
  const auto stillFor = [&](const char *when) -> QImage {
    const size_t frames = frameLog.frames.size(), draws = frameLog.draws.size();
    const QImage shown = m->Paint->Canvas().copy();
    WaitFor([] { return false; }, 300);  // live frames would come here
    EXPECT_EQ(frameLog.frames.size(), frames) << when << ": no frame reaches the host";
    EXPECT_GT(frameLog.draws.size(), draws) << when << ": the still frame is redrawn";
    for (size_t i = draws; i < frameLog.draws.size(); ++i)
      EXPECT_EQ(frameLog.draws[i], frameLog.draws[draws - 1]) << when << ": the same frame each time";
    EXPECT_EQ(m->Paint->Canvas(), shown) << when << ": the picture stands";
    EXPECT_EQ(m->ViewMode, ViewStill);
    return shown;
  };

  m->ButPause->click();
  ASSERT_TRUE(m->ButNext->isEnabled());
  // Waits until the last drawn frame is the last frame the host got, so the pause has settled
  // before the picture is measured.
  ASSERT_TRUE(WaitFor([&] { return !frameLog.draws.empty() && frameLog.draws.back() == frameLog.frames.back(); }));
  QImage before = stillFor("paused");
  // Two requests in a row, each compared with the picture before it.
  for (int request = 0; request < 2; ++request) {
    const size_t frames = frameLog.frames.size();
    m->ButNext->click();
    ASSERT_TRUE(WaitFor([&] { return frameLog.frames.size() > frames; }));
    ASSERT_TRUE(WaitFor([&] { return frameLog.draws.back() == frameLog.frames.back(); }));
    const QImage after = stillFor("after a single frame");
    // Exactly one frame per request, differing from the frame before because every simulated frame
    // differs.
    EXPECT_EQ(frameLog.frames.size(), frames + 1) << "exactly one frame per request";
    EXPECT_NE(frameLog.frames.back(), frameLog.frames[frames - 1]) << "a new frame";
    EXPECT_NE(after, before) << "the new frame is shown";
    before = after;
  }

  // Hiding the window stops the single frames as well.
  const size_t frames = frameLog.frames.size();
  m->hide();
  WaitFor([] { return false; }, 150);
  EXPECT_EQ(frameLog.frames.size(), frames) << "nothing comes once the window is hidden";
}

// Without a device, showing the window shows the no-video picture, and closing hides it and
// reports the main window.
TEST_F(MainFormTest, ShowingWithoutADeviceShowsThePicture) {
  TMain *m = Start();
  m->Close();  // closing only hides: nothing to hide yet
  EXPECT_EQ(m->CloseMode, 1);
  m->show();
  EXPECT_EQ(m->ViewMode, ViewPicture);
  EXPECT_TRUE(m->PlayerTimer->Enabled());
  // The frame box shows the 512-pixel-wide picture.
  EXPECT_EQ(m->FrameBox->Width(), 512);
  ASSERT_TRUE(WaitFor([&] { return m->FramesDrawn >= 2; }));
  // Index 0 is the main window, so its hide logs 0.
  m->WindowCallbacks[VM_WINDOW_MAIN] = &WindowHidden;
  m->Close();
  EXPECT_FALSE(m->isVisible());
  EXPECT_EQ(hiddenWindows, std::vector<int32_t>{0});
}

// Each of the four child windows reports its hide once; a second hide of a hidden window adds
// nothing.
TEST_F(MainFormTest, HidingEachChildWindowReportsItOnce) {
  TMain *m = Start();
  m->WindowCallbacks.fill(&WindowHidden);
  // In the order of the expected entries 10, 20, 30 and 40, that is windows 1 to 4.
  plat::Form *windows[] = {m->DeviceSetup, m->Histogram, m->DeviceDialog, m->StorageDialog};
  for (plat::Form *w : windows) {
    w->show();
    w->hide();
    w->hide();
  }
  EXPECT_EQ(hiddenWindows, (std::vector<int32_t>{10, 20, 30, 40}));
  // Without a callback for the histogram, its show and close by button change its state and log
  // nothing.
  m->WindowCallbacks[VM_WINDOW_HISTOGRAM] = nullptr;
  m->ButHistClick(m->ButHist);
  EXPECT_TRUE(m->HistogramShown);
  EXPECT_TRUE(m->ButHist->Down());
  m->Histogram->Close();
  EXPECT_FALSE(m->HistogramShown);
  EXPECT_FALSE(m->ButHist->Down());
  EXPECT_EQ(hiddenWindows.size(), 4u);
}

TEST_F(MainFormTest, CtrlWInARegisteredWindowCopiesItToTheClipboard) {
  TMain *m = Start();
  // Seven registered forms.
  ASSERT_EQ(m->FormRegistry.size(), 7u);
  m->DeviceSetup->show();
  int ownKeys = 0;
  // Counts key presses that reach this entry's own key handler, the one the settings window's
  // Ctrl+Shift+W reaches below.
  m->FormRegistry[2].OldKeyDown = [&](plat::Form *, int &, plat::ShiftState) { ++ownKeys; };
  QApplication::clipboard()->clear();
  QKeyEvent ctrlW(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, "w");
  // Sent to a child check box: the window handles the key, and the settings window becomes the
  // active form.
  QApplication::sendEvent(m->DeviceSetup->ChBoxAutoAlign, &ctrlW);
  EXPECT_EQ(m->ActiveForm, m->DeviceSetup);
  // Offscreen nothing can read the screen: the picture is the client area, at its own size.
  EXPECT_EQ(QApplication::clipboard()->image().size(), m->DeviceSetup->size());
  // Ctrl+W itself is taken and not passed on to the window's handler.
  EXPECT_EQ(ownKeys, 0);
  QKeyEvent ctrlShiftW(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, "W");
  QApplication::sendEvent(m->DeviceSetup->ChBoxAutoAlign, &ctrlShiftW);
  EXPECT_EQ(ownKeys, 1) << "other modifiers go on to the window's own handler";
}

// Settings stored in the INI file and in the configuration store both carry over a restart.
TEST_F(MainFormTest, TwoPairsCarryTheSettingsOver) {
  // MemorySpaceReserved is in MiB: 5000 * 1048576 gives the 5242880000 bytes checked below.
  WriteIni(std::string(kZyDevice) + "[StorageDialog]\nMemorySpaceReserved=5000\n[DeviceDialog]\nLeft=50\nTop=60\n");
  TMain *m = Start();
  EXPECT_EQ(m->FrameStorage->F.MemoryReserve, 5242880000ull);
  EXPECT_EQ(m->DeviceDialog->Left(), 50);
  // The new bounds and page index are stored by Stop and read back at the next start.
  m->SetBounds(30, 40, 640, 480);
  m->DeviceSetup->PageControlIn->setCurrentIndex(1);
  Stop();

  m = Start();
  ASSERT_NE(m->DeviceProxy, nullptr);
  EXPECT_EQ(m->Left(), 30);
  EXPECT_EQ(m->Top(), 40);
  EXPECT_EQ(m->Width(), 640);
  EXPECT_EQ(m->DeviceSetup->PageControlIn->currentIndex(), 1);
  EXPECT_EQ(m->FrameStorage->F.MemoryReserve, 5242880000ull);
  Stop();
  // Written back in MiB, unchanged.
  EXPECT_NE(Ini().find("MemorySpaceReserved=5000\n"), std::string::npos);
}

// A recording folder and device names of any bytes are used as they stand: the recording
// file is made in that folder, and the INI file written at shutdown names the same bytes.
TEST_F(MainFormTest, TextsOfAnyBytesAreUsedAndWrittenAsTheyStand) {
  const struct Row {
    const char *name;
    std::string bytes;
  } rows[] = {
      {"code page 1251", "\xC7\xE0\xEF\xE8\xF1\xFC"},
      {"invalid UTF-8", "\xFF\xFE\x80\xC0\xAF"},
      {"control bytes", "a\x01\x1F\x7F" "b"},
      {"UTF-8", "Запись"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // The folder is named by the row's bytes; the recording file inside it is framestorage.tmp.
    const std::string folder = dir_.file(r.bytes), file = folder + "/framestorage.tmp";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // The same bytes name the library, device and firmware, so the device open fails and the names
    // are still written.
    WriteIni("[Device]\nLibraryName=" + r.bytes + ".so\nDeviceName=" + r.bytes + "\nFirmwareName=" + r.bytes +
             "\n[StorageDialog]\nTempDir=" + folder + "\n");
    TMain *m = Start();
    EXPECT_EQ(m->FrameStorage->F.FileName, file);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    Stop();
    const std::string ini = Ini();
    // TempDir is written with a trailing slash, the file name apart from it.
    for (const std::string &line : {"LibraryName=" + r.bytes + ".so\n", "DeviceName=" + r.bytes + "\n",
                                    "FirmwareName=" + r.bytes + "\n", "TempDir=" + folder + "/\n",
                                    std::string("TempFileName=framestorage.tmp\n")})
      EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
  }
}

TEST_F(MainFormTest, StoredDialogPositionsAreLimitedOrLeftCentred) {
  // The device dialog was never stored; the storage dialog's place is out of range on both axes.
  WriteIni("[DeviceDialog]\nLeft=-1\nTop=-1\n[StorageDialog]\nLeft=100000\nTop=-40\n");
  TMain *m = Start();
  // At start the stored place is clamped to the screen width less 20 and to 0 at the top.
  EXPECT_EQ(m->StorageDialog->Left(), plat::ScreenWidth() - 20);
  EXPECT_EQ(m->StorageDialog->Top(), 0);
  m->SetBounds(200, 150, 400, 300);
  m->show();
  m->DeviceDialog->show();
  // A never-stored dialog is centred on the main window, within a pixel for the halving.
  EXPECT_NEAR(m->DeviceDialog->Left() + m->DeviceDialog->Width() / 2, m->Left() + m->Width() / 2, 1)
      << "never stored: centred on the main window";
  m->StorageDialog->show();
  EXPECT_EQ(m->StorageDialog->Left(), plat::AvailableArea().right() + 1 - m->StorageDialog->Width())
      << "shown, the stored place is moved in until the whole window is on the screen";
}

// Stored geometry at the ends of the 32-bit range and past the screen: every window comes up
// on the screen, the main window at least its minimum and at most the screen's size, and
// what shutdown writes is where the windows were.
TEST_F(MainFormTest, StoredGeometryIsBroughtOntoTheScreen) {
  // Every window gets the same stored geometry, rows taking the 32-bit ends, zero and negative
  // sizes, and places past the screen.
  const int32_t sw = plat::ScreenWidth(), sh = plat::ScreenHeight(), kMax = INT32_MAX, kMin = INT32_MIN;
  const QRect area = plat::AvailableArea();
  struct Row {
    int32_t left, top, width, height;
  } rows[] = {{kMax, kMax, kMax, kMax},       {kMin, kMin, kMin, kMin},      {kMax - 150, kMax - 150, 200, 200},
              {kMin, kMax, 0, 0},              {sw + 3, sh + 3, 300, 300},    {-3, -3, -200, -200},
              {sw - 25, sh - 25, 400, 400},    {10, 20, sw * 2, sh * 2},      {kMax, 0, kMax - 1, 1}};
  const char *const sections[] = {"MainWindow", "DeviceSetupWindow", "Histogram", "DeviceDialog", "StorageDialog"};
  for (const Row &r : rows) {
    SCOPED_TRACE(std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.width) + " x " +
                 std::to_string(r.height));
    // Stop writes into MainConfig, so each row starts from defaults.
    MainConfig = TMainConfig{};
    std::string ini = kZyDevice;
    for (const char *section : sections)
      ini += std::string("[") + section + "]\nLeft=" + std::to_string(r.left) + "\nTop=" + std::to_string(r.top) +
             "\nWidth=" + std::to_string(r.width) + "\nHeight=" + std::to_string(r.height) + "\n";
    WriteIni(ini);
    TMain *m = Start();
    ASSERT_NE(m->DeviceProxy, nullptr);
    EXPECT_GE(m->Left(), 0);
    EXPECT_LE(m->Left(), sw - 20);
    EXPECT_GE(m->Top(), 0);
    EXPECT_LE(m->Top(), sh - 20);
    EXPECT_GE(m->Width(), m->MinFormWidth);
    // The maximum uses the minimum size when the screen is smaller than it.
    EXPECT_LE(m->Width(), std::max(m->MinFormWidth, area.width()));
    EXPECT_GE(m->Height(), m->MinFormHeight);
    EXPECT_LE(m->Height(), std::max(m->MinFormHeight, area.height()));
    plat::Form *const windows[] = {m, m->DeviceSetup, m->Histogram, m->DeviceDialog, m->StorageDialog};
    // Only the main, settings and histogram windows are shown here; the dialogs' stored places are
    // only checked as written.
    for (plat::Form *w : {windows[0], windows[1], windows[2]}) {
      w->show();
      // Runs the events of the show before the frame geometry is read.
      QApplication::processEvents();
      EXPECT_TRUE(area.contains(w->frameGeometry())) << w->objectName().toStdString() << " is not whole on the screen";
    }
    std::vector<QRect> had;
    // Where each window was before shutdown, which is what the INI file must hold afterwards.
    for (plat::Form *w : windows) had.emplace_back(w->Left(), w->Top(), w->Width(), w->Height());
    Stop();
    const plat::TIniFile written(dir_.file("Vidmora.ini"));
    for (size_t i = 0; i < std::size(sections); ++i) {
      SCOPED_TRACE(sections[i]);
      // -7 as the default makes a missing key fail.
      EXPECT_EQ(written.ReadInteger(sections[i], "Left", -7), had[i].x());
      EXPECT_EQ(written.ReadInteger(sections[i], "Top", -7), had[i].y());
    }
    EXPECT_EQ(written.ReadInteger("MainWindow", "Width", -7), had[0].width());
    EXPECT_EQ(written.ReadInteger("MainWindow", "Height", -7), had[0].height());
  }
}

// The dialogs' positions written at shutdown: a dialog that was neither placed nor shown in
// the run keeps what was stored (also "never stored"); a shown or placed one stores where it is.
TEST_F(MainFormTest, OnlyDialogsPlacedInTheRunStoreTheirPosition) {
  struct Case {
    const char *stored;  // "Left=...\nTop=...\n" of both dialogs, or nothing
    bool show;
    const char *written;  // "" : where the dialog is
  };
  // Never stored stays -1 either way; a stored 30, 40 is kept although the main window is
  // elsewhere; a shown dialog writes its place.
  const Case cases[] = {
      {"", false, "Left=-1\nTop=-1\n"},
      {"Left=-1\nTop=-1\n", false, "Left=-1\nTop=-1\n"},
      {"Left=30\nTop=40\n", false, "Left=30\nTop=40\n"},
      {"", true, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.stored) + (c.show ? " shown" : ""));
    MainConfig = TMainConfig{};
    WriteIni(std::string("[MainWindow]\nLeft=200\nTop=150\nWidth=400\nHeight=300\n[DeviceDialog]\n") + c.stored +
             "[StorageDialog]\n" + c.stored);
    TMain *m = Start();
    m->show();
    std::string where[2];
    plat::Form *dialogs[] = {m->DeviceDialog, m->StorageDialog};
    for (int i = 0; i < 2; ++i) {
      // A show followed by a hide is enough for the place to count as set in this run.
      if (c.show) dialogs[i]->show(), dialogs[i]->hide();
      where[i] = "Left=" + std::to_string(dialogs[i]->Left()) + "\nTop=" + std::to_string(dialogs[i]->Top()) + "\n";
    }
    Stop();
    const std::string ini = Ini();
    for (int i = 0; i < 2; ++i) {
      const std::string section = i == 0 ? "[DeviceDialog]\n" : "[StorageDialog]\n";
      // Each key is searched only after its own section header, so the two dialogs' keys do not
      // mix.
      const size_t at = ini.find(section);
      ASSERT_NE(at, std::string::npos) << ini;
      const std::string expected = *c.written ? c.written : where[i];
      EXPECT_NE(ini.find(expected, at), std::string::npos) << section << "expected " << expected << "in\n" << ini;
    }
    if (c.show) {
      EXPECT_NE(where[0], "Left=0\nTop=0\n") << "centred on the main window, not in the corner";
    }
  }
}

TEST_F(MainFormTest, ABlockOfTheWrongSizeIsIgnoredAndZoomStartsAt100) {
  TMainConfig stored{};
  stored.ShowStrobe = 1;
  stored.ZoomIndex = 6;
  SetCfgFileName(dir_.file("Vidmora.sav"));
  // One byte short of the 1500 the block must have.
  ASSERT_TRUE(WriteCfgBlock("MainCfgBlock", &stored, 1499));
  ASSERT_TRUE(SaveCfgFile());
  TMain *m = Start();
  EXPECT_FALSE(m->PmShowStrobe->isChecked());
  // With the block ignored, ConfigReserved stays at 1.
  EXPECT_EQ(MainConfig.ConfigReserved, 1);
  Stop();

  ASSERT_TRUE(WriteCfgBlock("MainCfgBlock", &stored, 1500));
  ASSERT_TRUE(SaveCfgFile());
  m = Start();
  EXPECT_TRUE(m->PmShowStrobe->isChecked());
  // The block is applied, yet zoom starts at 100%, index 3, not at the stored 6.
  EXPECT_EQ(m->ZoomLevel, 3);
  EXPECT_EQ(m->StZoom->text(), "100%");
  EXPECT_EQ(MainConfig.ZoomIndex, 3);
}

TEST_F(MainFormTest, WindowItemsStayStoredUnlessAFrameWasDrawn) {
  // Left 5000 is beyond any frame, so a drawn frame's box would refuse the item.
  const TWindowItem outside{100, 50, 5000, 20, 255, 1};  // does not fit any frame
  WriteIni(kZyDevice);
  // Set after SetUp's reset and before start, so the window starts with this item.
  MainConfig.WindowItems[0] = outside;
  TMain *m = Start();
  m->FrameCallback = &HostFrameCallback;
  m->ButPlayClick();
  ASSERT_TRUE(WaitFor([] { return host.calls >= 2; }));
  Stop();
  // The window stayed hidden and drew nothing, so the item is stored unchanged.
  EXPECT_EQ(std::memcmp(&MainConfig.WindowItems[0], &outside, sizeof outside), 0);

  m = Start();
  m->show();
  ASSERT_TRUE(WaitFor([&] { return m->FramesDrawn >= 1; }));
  Stop();
  // After a drawn frame the item no longer holds left 5000.
  EXPECT_NE(MainConfig.WindowItems[0].Left, 5000) << "the drawn frame's box refused the item";
}

}  // namespace
