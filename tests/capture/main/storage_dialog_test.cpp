// The recording buffer dialog on a real recording buffer in a temporary folder: allocation,
// packing and folder changes reaching the buffer, the capacity, time and drive figures
// shown, closing it from the keyboard, and the main window's ways of opening it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <limits>

#include "disk_box.h"
#include "frame_storage.h"
#include "main_form.h"
#include "recording_dialogs.h"
#include "storage_dialog_form.h"
#include "test_env.h"
#include "typed_keys.h"
#include "vidmora_api_impl.h"
#include "vm_cfg.h"
#include "vm_controls.h"
#include "vm_disk.h"
#include "vm_memory.h"
#include "zy_proxy.h"

// QString in failure messages as text.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Binary units: 1048576 is 2^20 and 1073741824 is 2^30 bytes. The disk and memory figures below
// are built from them, so 12 * kGiB is 12884901888 bytes; the int64_t casts keep products like
// that signed where the rows want them.
constexpr uint64_t kMiB = 1048576, kGiB = 1073741824;

// Times are rounded to the nearest millisecond, and the carry goes up through seconds and minutes:
// 59.9996 s becomes 00:01:00.000 and 0.0004 s becomes zero. Hours get no upper width: 268435455 *
// 0.04 = 10737418.2 s, which is 2982 h and 2218.2 s, so 36 min 58.2 s. That is 10737418200 ms,
// beyond what a 32-bit count holds. Negative, NaN and infinite times all show zero.
TEST(TimeToText, HoursMinutesSecondsMilliseconds) {
  const struct {
    double seconds;
    const char *text;
  } rows[] = {
      {0.04, "00:00:00.040"},     {3725.5, "01:02:05.500"},   {360000, "100:00:00.000"},
      {0, "00:00:00.000"},        {59.9996, "00:01:00.000"},  {0.0004, "00:00:00.000"},
      {86399.999, "23:59:59.999"},
      // Beyond 2^31 ms: a buffer of 268 million small frames at 25 frames a second.
      {268435455 * 0.04, "2982:36:58.200"},
      {-5, "00:00:00.000"},       {std::nan(""), "00:00:00.000"},
      {std::numeric_limits<double>::infinity(), "00:00:00.000"},
  };
  // The input is streamed after a failure so that each failing row can be told apart.
  for (const auto &r : rows) EXPECT_EQ(TimeToText(r.seconds), QString(r.text)) << r.seconds;
}

// The drive frame alone, fed by its events.
class DiskBoxTest : public ::testing::Test {
 protected:
  // The override is cleared after every test so that figures set by one test never reach the next.
  void TearDown() override { plat::SetDiskFiguresOverride(nullptr); }
  // Precondition: a label with that object name exists in the frame. The result is dereferenced
  // without a check.
  QString Text(const char *name) const { return box_.findChild<QLabel *>(name)->text(); }
  QString Caption() const { return box_.findChild<QGroupBox *>("GroupBox")->title(); }
  QProgressBar *Gauge() const { return box_.findChild<QProgressBar *>("Gauge"); }

  // A frame with no parent, built fresh for each test by the fixture.
  TDiskBox box_{nullptr};
};

TEST_F(DiskBoxTest, FiguresAndUnitFollowTheSize) {
  // Each row feeds a size and a free figure through the events, then checks the unit, the three
  // figures, the unit labels and the gauge. 10240 bytes stays in bytes, while 10241 moves to
  // kilobytes: 10241 / 1024 = 10.00098 shows as 10.001, three decimals right-aligned in eight
  // characters. One free byte shows as 0.001.
  const struct {
    int64_t size, freeBytes;
    // The expected SizeUnit: 0 for bytes, 1 for kilobytes, 2 for megabytes and 3 for gigabytes; -1
    // where the figures show as plain zeros.
    int64_t unit;
    const char *sizeText, *freeText, *usedText, *unitText;
    // The used share in percent, rounded: 10140 / 10240 is 99.02, giving 99, and 10240 / 10241
    // rounds up to 100. With nothing free, or with no figures, it is 100.
    int gauge;
  } rows[] = {
      {10240, 100, 0, "10240", "100", "10140", "байт", 99},
      {10241, 1, 1, "  10.001", "   0.001", "  10.000", "Кбайт", 100},
      {12 * int64_t(kGiB), 3 * int64_t(kGiB), 3, "  12.000", "   3.000", "   9.000", "Гбайт", 75},
      {64 * int64_t(kMiB), 32 * int64_t(kMiB), 2, "  64.000", "  32.000", "  32.000", "Мбайт", 50},
      // A large size chooses its unit even with nothing free.
      {20 * int64_t(kMiB), 0, 2, "  20.000", "   0.000", "  20.000", "Мбайт", 100},
      // Small or missing figures show zeros in bytes.
      {5000, 0, -1, "0", "0", "0", "байт", 100},
      {0, 5000, -1, "0", "0", "0", "байт", 100},
      {0, 0, -1, "0", "0", "0", "байт", 100},
  };
  // The handlers capture the row by reference. They are only called from the ReInit inside this
  // iteration, which reads both figures again.
  for (const auto &r : rows) {
    box_.OnGetSize = [&] { return r.size; };
    box_.OnGetFree = [&] { return r.freeBytes; };
    box_.ReInit();
    EXPECT_EQ(box_.SizeUnit, r.unit) << r.size;
    EXPECT_EQ(Text("Size"), QString(r.sizeText)) << r.size;
    EXPECT_EQ(Text("Free"), QString(r.freeText)) << r.size;
    EXPECT_EQ(Text("Used"), QString(r.usedText)) << r.size;
    // All three unit labels carry the same unit text as the size.
    for (const char *unit : {"Label4", "Label5", "Label6"}) EXPECT_EQ(Text(unit), QString(r.unitText)) << r.size;
    EXPECT_EQ(Gauge()->value(), r.gauge) << r.size;
    // The tooltip repeats the gauge's percentage in its text.
    EXPECT_EQ(Gauge()->toolTip(), QString("Диск заполнен на %1%").arg(r.gauge)) << r.size;
  }
}

// No events are set here, so the figures come only from the overridden drive query: 3 GiB free of
// 12 GiB. That shows a size of 12.000 and a gauge of 75, since 9 GiB of 12 GiB is used.
TEST_F(DiskBoxTest, CaptionNamesTheDriveAndTheDriveGivesFiguresWithoutEvents) {
  const plat::DiskFigures disk{3 * kGiB, 12 * kGiB};
  plat::SetDiskFiguresOverride(&disk);
  TempDir dir;
  box_.SetPath(dir.path());
  // The temporary folder exists, so its mount point must be found. The frame's Drive is expected
  // to hold that same string.
  const std::string mount = plat::MountPoint(dir.path());
  ASSERT_FALSE(mount.empty());
  EXPECT_EQ(box_.Drive, mount);
  EXPECT_EQ(Caption(), " Диск " + QString::fromStdString(mount) + " ");
  EXPECT_EQ(Text("Size"), "  12.000");
  EXPECT_EQ(Gauge()->value(), 75);

  box_.SetPath("");
  EXPECT_EQ(Caption(), " Диск ?: ");
  EXPECT_EQ(Text("Size"), "0");  // no drive to ask

  // The memory marker switches the frame to the memory drive, whose caption names no mount point.
  box_.SetPath(DiskBoxMemoryMarker);
  EXPECT_TRUE(box_.MemoryDrive);
  EXPECT_EQ(Caption(), " Диск в памяти ");
  EXPECT_EQ(Text("Size"), "0");  // the memory's figures come from the events only
}

// The root maps to itself, and an empty or missing path maps to an empty string.
TEST(MountPoint, TheFileSystemRootAboveAFolder) {
  EXPECT_EQ(plat::MountPoint("/"), "/");
  EXPECT_EQ(plat::MountPoint(""), "");
  EXPECT_EQ(plat::MountPoint("/no/such/folder"), "");
  TempDir dir;
  // The trailing "/" lets a mount point that ends in a slash, as "/" does, match as a prefix of
  // the folder itself.
  const std::string real = std::filesystem::canonical(dir.path()).string() + "/";
  const std::string mount = plat::MountPoint(dir.path());
  // The mount point may be the root or a file system of the temporary folder's own. Either way it
  // must be a prefix of the canonical path.
  EXPECT_EQ(real.compare(0, mount.size(), mount), 0) << mount << " above " << real;
}

// The dialog on a recording buffer in a temporary folder, with the disk and memory figures
// set by the test.
class StorageDialogTest : public ::testing::Test {
 protected:
  // Default figures are 3 GiB free of 12 GiB on disk and 16 MiB available of 64 MiB in memory.
  // They are set before the buffer gets its folder and before the dialog is created, so everything
  // read afterwards sees them.
  void SetUp() override {
    SetDisk(3 * kGiB, 12 * kGiB);
    SetMemory(16 * kMiB, 64 * kMiB);
    storage_.SetTempDir(dir_.path());
    dialog_ = plat::CreateForm<TStorageDialog>(nullptr);
  }
  // The dialog is freed before the overrides are cleared, so it never reads the real system
  // figures while it still exists.
  void TearDown() override {
    plat::FreeForm(dialog_);
    plat::SetDiskFiguresOverride(nullptr);
    plat::SetMemoryFiguresOverride(nullptr);
  }
  void SetDisk(uint64_t freeBytes, uint64_t totalBytes) {
    const plat::DiskFigures disk{freeBytes, totalBytes};
    plat::SetDiskFiguresOverride(&disk);
  }
  void SetMemory(uint64_t availBytes, uint64_t totalBytes) {
    const plat::MemoryFigures memory{availBytes, totalBytes};
    plat::SetMemoryFiguresOverride(&memory);
  }
  QString Text(const char *name) const { return dialog_->findChild<QLabel *>(name)->text(); }
  // The drive frame has label names of its own (its Label4 is not the dialog's).
  QString DiskText(const char *name) const { return dialog_->DiskBox->findChild<QLabel *>(name)->text(); }
  QString Caption() const { return dialog_->DiskBox->findChild<QGroupBox *>("GroupBox")->title(); }
  QString Folder() const { return QString::fromStdString(storage_.GetTempDir()); }
  // Each frame is FrameSize bytes of 0x5A. Every AddFrame must succeed, so the buffer must already
  // have an allocation with room left.
  void AddFrames(int n) {
    const std::vector<uint8_t> frame(storage_.F.FrameSize, 0x5A);
    for (int i = 0; i < n; ++i) ASSERT_TRUE(storage_.AddFrame(frame.data()));
  }
  // As a user's pick in the list: the item becomes current, then the list reports it.
  void Choose(int index) {
    // setCurrentIndex alone does not emit activated, because Qt emits activated only on user
    // interaction. The signal is therefore emitted by hand after the index changes, in the same
    // order a real pick produces.
    dialog_->BoxAllocation->setCurrentIndex(index);
    emit dialog_->BoxAllocation->activated(index);
  }
  void PressEnter() {
    // The key press is delivered straight to the folder edit and synchronously, so the dialog's
    // handling has finished when this returns.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog_->EditDir, &enter);
  }
  void LeaveEdit() {
    // A tab-reason focus-out counts as leaving the edit. A focus-out for window deactivation is
    // treated differently, as the OtherKeys test shows.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog_->EditDir, &out);
  }

  TempDir dir_;
  TFrameStorage storage_;
  RecordingDialogs dialogs_;
  TStorageDialog *dialog_ = nullptr;
};

TEST_F(StorageDialogTest, ExecuteShowsTheDiskBufferModally) {
  // The 1 GiB reserve comes off the 3 GiB free, leaving the 2 GiB that St1 shows.
  storage_.F.DiskReserve = 1 * kGiB;
  storage_.SetAllocation(StorageFile);
  // The script runs while the dialog is shown modally. Button1 closes it with mrOk, and that ends
  // Execute.
  dialogs_.scripts["StorageDialog"] = [](plat::Form &f) {
    EXPECT_TRUE(f.isVisible());
    f.findChild<QPushButton *>("Button1")->click();
    EXPECT_EQ(f.ModalResult(), plat::mrOk);
  };
  dialog_->Execute(&storage_, 0.04);
  EXPECT_EQ(dialogs_.modalForms, std::vector<QString>{"StorageDialog"});
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(dialog_->Storage, &storage_);
  // Two allocation choices are offered: index 0 is the disk file and index 1 is memory, matching
  // the indices Choose uses below.
  EXPECT_EQ(dialog_->BoxAllocation->count(), 2);
  EXPECT_EQ(dialog_->BoxAllocation->itemText(0), "На жестком диске");
  EXPECT_EQ(dialog_->BoxAllocation->itemText(1), "Оперативная память");
  EXPECT_EQ(dialog_->BoxAllocation->currentIndex(), 0);
  EXPECT_EQ(dialog_->EditDir->text(), Folder());
  EXPECT_TRUE(dialog_->EditDir->isEnabled());
  EXPECT_TRUE(dialog_->ButDir->isEnabled());
  EXPECT_FALSE(dialog_->ChBoxPackMode->isChecked());
  // 2 GiB for frames of 16 x 16 bytes.
  EXPECT_EQ(Text("St1"), "2048.00");
  // 2147483648 bytes divided by 256-byte frames gives 8388608 frames.
  EXPECT_EQ(Text("St2"), "8388608");
  // 8388608 frames * 0.04 s = 335544.32 s. That is 93 h (334800 s), plus 744.32 s, which is 12 min
  // 24.32 s.
  EXPECT_EQ(Text("St3"), "93:12:24.320");
  EXPECT_EQ(Caption(), " Диск " + QString::fromStdString(plat::MountPoint(dir_.path())) + " ");
  EXPECT_EQ(DiskText("Size"), "  12.000");
  EXPECT_EQ(DiskText("Free"), "   3.000");
  EXPECT_EQ(DiskText("Used"), "   9.000");
  EXPECT_EQ(DiskText("Label4"), "Гбайт");
}

TEST_F(StorageDialogTest, CapacityInMegabytesAndTheEstimateFromTheFrameTime) {
  // 1610612736 bytes is 1.5 GiB free, shown as 1536.00 MB in St1. The whole free figure is used
  // here.
  SetDisk(1610612736, 12 * kGiB);
  // 768 * 576 = 442368 bytes per frame at the default depth.
  storage_.SetWidth(768);
  storage_.SetHeight(576);
  storage_.SetAllocation(StorageFile);
  dialog_->Execute(&storage_, 0.025);
  EXPECT_EQ(Text("St1"), "1536.00");
  EXPECT_EQ(Text("St2"), "3640");  // 1,610,612,736 div 442,368
  // 3640 frames * 0.025 s = 91 s. Running it again with 0.04 s gives 145.6 s, that is 2 min 25.6
  // s.
  EXPECT_EQ(Text("St3"), "00:01:31.000");
  dialog_->Execute(&storage_, 0.04);
  EXPECT_EQ(Text("St3"), "00:02:25.600");
}

TEST_F(StorageDialogTest, NoStorageShowsNothing) {
  // With no storage bound, Execute returns without any modal show.
  dialog_->Execute(nullptr, 0.04);
  EXPECT_TRUE(dialogs_.modalForms.empty());
  EXPECT_EQ(dialog_->Storage, nullptr);
  // Handlers without a bound storage change nothing and do not fail.
  Choose(1);
  dialog_->ChBoxPackModeClick();
  PressEnter();
  // The buffer never got an allocation in this test, so it is still StorageNone after all the
  // handlers ran.
  EXPECT_EQ(storage_.F.Allocation, StorageNone);
}

TEST_F(StorageDialogTest, SwitchingToMemoryAndBackDropsTheFrames) {
  storage_.SetAllocation(StorageFile);
  // The file name is kept so the test can check that the file is removed when the buffer moves to
  // memory, and created again when it moves back.
  const std::string file = storage_.F.FileName;
  dialog_->Execute(&storage_, 0.04);
  AddFrames(2);
  Choose(1);
  EXPECT_EQ(storage_.F.Allocation, StorageMemory);
  EXPECT_EQ(storage_.F.Count, 0u);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(dialog_->EditDir->isEnabled());
  EXPECT_FALSE(dialog_->ButDir->isEnabled());
  // 16 MiB of available memory as megabytes. 16777216 / 256 gives the 65536 frames shown in St2.
  EXPECT_EQ(Text("St1"), "  16.00");
  EXPECT_EQ(Text("St2"), "65536");
  EXPECT_EQ(Caption(), " Диск в памяти ");
  // The buffer's memory figures: all of it, and what is available plus what it holds.
  EXPECT_EQ(DiskText("Size"), "  64.000");
  EXPECT_EQ(DiskText("Free"), "  32.000");
  EXPECT_EQ(DiskText("Used"), "  32.000");
  EXPECT_EQ(DiskText("Label5"), "Мбайт");

  AddFrames(1);
  Choose(1);  // the same allocation again: nothing changes
  // The frame added after the switch survives, which proves the repeated choice did not
  // reallocate.
  EXPECT_EQ(storage_.F.Count, 1u);
  Choose(0);
  EXPECT_EQ(storage_.F.Allocation, StorageFile);
  EXPECT_EQ(storage_.F.Count, 0u);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(dialog_->EditDir->isEnabled());
  EXPECT_EQ(DiskText("Size"), "  12.000");
}

// Memory mode commits its whole block before the choice returns: the wait cursor is over the
// windows while the pages are made resident, and gone afterwards. A disk file shows none.
TEST_F(StorageDialogTest, TheWaitCursorShowsWhileMemoryModeCommitsItsBlock) {
  // Each commit is recorded with its block size and whether the application's override cursor was
  // the wait cursor at that moment.
  std::vector<std::pair<size_t, bool>> commits;  // block size, wait cursor shown
  plat::SetCommitHook([&](size_t sizeBytes) {
    const QCursor *cursor = QApplication::overrideCursor();
    commits.emplace_back(sizeBytes, cursor && cursor->shape() == Qt::WaitCursor);
  });
  storage_.SetAllocation(StorageFile);
  dialog_->Execute(&storage_, 0.04);
  Choose(1);
  // Exactly one commit is expected, and it is the whole 16 MiB available.
  EXPECT_EQ(commits, (std::vector<std::pair<size_t, bool>>{{16 * kMiB, true}}));
  // The override cursor is removed again before Choose returns.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  Choose(0);
  EXPECT_EQ(storage_.F.Allocation, StorageFile);
  // Switching back to the disk file commits nothing.
  EXPECT_EQ(commits.size(), 1u);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  plat::SetCommitHook(nullptr);
}

// SIGTERM caught by a handler of the program's own, which counts it, while the object lives.
class CaughtSigterm {
 public:
  // The previous action is saved and restored by the destructor. The lambda has no captures, so it
  // converts to a plain handler pointer. The flags are value-initialized to zero.
  CaughtSigterm() {
    struct sigaction own {};
    own.sa_handler = [](int) { ++count; };
    sigemptyset(&own.sa_mask);
    sigaction(SIGTERM, &own, &saved_);
    // The count is reset after the handler is installed, so each object starts at zero.
    count = 0;
  }
  ~CaughtSigterm() { sigaction(SIGTERM, &saved_, nullptr); }
  // The counter is static because a signal handler cannot reach an object. It is shared by every
  // CaughtSigterm.
  static inline std::atomic<int> count{0};

 private:
  struct sigaction saved_ {};
};

// A caught SIGTERM while the choice of memory commits the block (capture may run, so no event
// runs meanwhile) reaches the program's handler at once and stops the commit before the next
// slice: the buffer is left without allocation, and the dialog notes the stop. The same choice
// without a signal takes the block.
TEST_F(StorageDialogTest, ACaughtSignalStopsTheMemoryCommitWithoutRunningEvents) {
  // The 12345 bytes past 3 * 64 MiB give a fourth, partial slice, which the expected gate count of
  // 4 checks.
  SetMemory(3 * 64 * kMiB + 12345, kGiB);  // four slices
  storage_.SetAllocation(StorageFile);
  dialog_->Execute(&storage_, 0.04);
  // The run with a signal comes first, then the run without one. Choose(0) at the end of each pass
  // puts the buffer back on the disk file.
  for (bool signal : {true, false}) {
    CaughtSigterm caught;
    int slices = 0;
    // The gate counts the slices it lets through and lets every slice go on.
    plat::SetCommitGate([&] {
      ++slices;
      return true;
    });
    bool ran = false;
    // The queued call is owned by this object. It is dropped when the object goes at the end of
    // the pass, so it cannot set a later pass's flag.
    QObject context;  // the call still queued goes with it
    plat::SetCommitHook([&](size_t) {
      // This zero-delay call runs only if events are processed before Choose returns, so ran
      // becoming true would show that the commit ran events.
      QTimer::singleShot(0, &context, [&] { ran = true; });
      // raise delivers the signal synchronously, so the handler's count is already 1 when the
      // commit goes on.
      if (signal) raise(SIGTERM);
    });
    Choose(1);
    plat::SetCommitHook(nullptr);
    plat::SetCommitGate(nullptr);
    EXPECT_EQ(CaughtSigterm::count, signal ? 1 : 0);
    // With the signal, not one slice reaches the gate, so the stop comes before the first slice.
    EXPECT_EQ(slices, signal ? 0 : 4) << signal;
    EXPECT_EQ(storage_.F.Allocation, signal ? StorageNone : StorageMemory) << signal;
    EXPECT_EQ(dialog_->CommitStopped, signal);
    // After a stop St2 shows 0; without a stop it shows the buffer's capacity.
    EXPECT_EQ(Text("St2"), signal ? "0" : QString::number(storage_.F.Capacity)) << signal;
    EXPECT_FALSE(ran) << "an event ran during the commit";
    Choose(0);
  }
}

TEST_F(StorageDialogTest, AFailedAllocationShowsNoSelectionAndZeros) {
  // With no memory available, the memory choice cannot allocate.
  SetMemory(0, 64 * kMiB);
  storage_.SetAllocation(StorageFile);
  dialog_->Execute(&storage_, 0.04);
  Choose(1);
  EXPECT_EQ(storage_.F.Allocation, StorageNone);
  // The failure is reported through exactly one message box, which RecordingDialogs records.
  EXPECT_EQ(dialogs_.texts(), std::vector<QString>{"Недостаточно памяти для буфера видеозаписи !"});
  dialog_->Execute(&storage_, 0.04);
  // Opening the dialog again selects no item, because the buffer has no allocation.
  EXPECT_EQ(dialog_->BoxAllocation->currentIndex(), -1);
  EXPECT_EQ(Text("St1"), "   0.00");
  EXPECT_EQ(Text("St2"), "0");
  EXPECT_EQ(Text("St3"), "00:00:00.000");
  EXPECT_FALSE(dialog_->EditDir->isEnabled());
  for (const char *name : {"Size", "Free", "Used"}) EXPECT_EQ(DiskText(name), "0") << name;
  EXPECT_EQ(DiskText("Label4"), "байт");
}

TEST_F(StorageDialogTest, PackingReachesTheBufferAndDropsTheFrames) {
  // At 10 bits, unpacked samples take two bytes each: 768 * 576 * 2 = 884736. Packed, they take 10
  // bits each: 768 * 576 * 10 / 8 = 552960.
  storage_.SetWidth(768);
  storage_.SetHeight(576);
  storage_.SetBits(10);
  storage_.SetAllocation(StorageFile);
  dialog_->Execute(&storage_, 0.04);
  AddFrames(1);
  EXPECT_EQ(storage_.F.FrameSize, 884736u);
  dialog_->ChBoxPackMode->click();
  EXPECT_TRUE(storage_.F.Packed);
  EXPECT_EQ(storage_.F.Count, 0u);
  EXPECT_EQ(storage_.F.FrameSize, 552960u);
  EXPECT_EQ(Text("St2"), QString::number(storage_.F.Capacity));
  dialog_->Execute(&storage_, 0.04);
  EXPECT_TRUE(dialog_->ChBoxPackMode->isChecked());
  dialog_->ChBoxPackMode->click();
  EXPECT_FALSE(storage_.F.Packed);
  EXPECT_EQ(storage_.F.FrameSize, 884736u);
}

// Enter and leaving the edit take a typed folder the same way.
TEST_F(StorageDialogTest, TypedFolderTakenWhenItExistsElseTheOldTextComesBack) {
  // Each pass resets the folder and the allocation, because the previous pass moved the buffer to
  // another folder.
  for (bool byEnter : {true, false}) {
    SCOPED_TRACE(byEnter ? "Enter" : "leaving the edit");
    TempDir other;
    storage_.SetTempDir(dir_.path());
    storage_.SetAllocation(StorageFile);
    dialog_->Execute(&storage_, 0.04);
    const std::string oldFile = storage_.F.FileName;
    AddFrames(1);

    // A folder that does not exist is refused. The frames and file stay as they were, and the edit
    // shows the old folder again, with its trailing slash.
    dialog_->EditDir->setText(QString::fromStdString(other.path() + "/missing"));
    byEnter ? PressEnter() : LeaveEdit();
    EXPECT_EQ(storage_.F.FileName, oldFile);
    EXPECT_EQ(storage_.F.Count, 1u);
    EXPECT_EQ(dialog_->EditDir->text(), QString::fromStdString(dir_.path() + "/"));

    dialog_->EditDir->setText(QString::fromStdString(other.path()));  // no trailing "/"
    // An existing folder is taken. A new file is made there, the old one is removed, and the
    // recorded frames are dropped.
    byEnter ? PressEnter() : LeaveEdit();
    EXPECT_EQ(storage_.F.FileName, other.file(StorageFileName));
    EXPECT_EQ(storage_.F.Count, 0u);
    EXPECT_TRUE(std::filesystem::exists(other.file(StorageFileName)));
    EXPECT_FALSE(std::filesystem::exists(oldFile));
    EXPECT_EQ(dialog_->EditDir->text(), QString::fromStdString(other.path() + "/"));
    EXPECT_EQ(dialog_->EditDir->toolTip(), dialog_->EditDir->text());
    // The allocation is released so that the next pass starts from no allocation.
    storage_.SetAllocation(StorageNone);
  }
}

// Enter, leaving the edit, and the same folder typed without its trailing slash are all treated as
// the current folder, so the three frames stay.
TEST_F(StorageDialogTest, ConfirmingTheCurrentFolderKeepsTheRecordedFrames) {
  storage_.SetAllocation(StorageFile);
  dialog_->Execute(&storage_, 0.04);
  AddFrames(3);
  PressEnter();
  LeaveEdit();
  dialog_->EditDir->setText(QString::fromStdString(dir_.path()));
  PressEnter();
  EXPECT_EQ(storage_.F.Count, 3u);
  EXPECT_EQ(dialog_->EditDir->text(), Folder());
}

TEST_F(StorageDialogTest, OtherKeysAndWindowDeactivationTakeNothing) {
  TempDir other;
  storage_.SetAllocation(StorageFile);
  dialog_->Execute(&storage_, 0.04);
  dialog_->EditDir->setText(QString::fromStdString(other.path()));
  // An ordinary key press does not take the typed text.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(dialog_->EditDir, &key);
  // A focus-out caused by window deactivation does not take the typed folder either, unlike a
  // tab-reason focus-out.
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(dialog_->EditDir, &away);
  EXPECT_EQ(storage_.GetTempDir(), dir_.path() + "/");
}

TEST_F(StorageDialogTest, FolderBrowserStartsAtAnExistingTypedFolder) {
  TempDir other;
  storage_.SetAllocation(StorageFile);
  dialog_->Execute(&storage_, 0.04);

  // An empty answer stands for a cancelled browser. The folder must not change.
  dialogs_.folderAnswer.reset();  // cancelled
  dialog_->ButDir->click();
  ASSERT_EQ(dialogs_.folderAsked.size(), 1u);
  EXPECT_EQ(dialogs_.folderAsked[0].title, "Выбор папки для сохранения видеозаписи");
  EXPECT_EQ(dialogs_.folderAsked[0].start, Folder());
  EXPECT_EQ(storage_.GetTempDir(), dir_.path() + "/");

  // When the typed folder does not exist, the browser starts from an empty path rather than the
  // current folder.
  dialog_->EditDir->setText("/no/such/folder");
  dialogs_.folderAnswer = QString::fromStdString(other.path());
  dialog_->ButDir->click();
  EXPECT_EQ(dialogs_.folderAsked[1].start, "");
  EXPECT_EQ(storage_.F.FileName, other.file(StorageFileName));
  EXPECT_EQ(dialog_->EditDir->text(), QString::fromStdString(other.path() + "/"));

  // A chosen folder that is gone by now is not taken.
  dialogs_.folderAnswer = QString::fromStdString(other.path() + "/gone");
  // The browser's answer is checked again before it is taken; a folder missing by then changes
  // neither the file nor the edit.
  dialog_->ButDir->click();
  EXPECT_EQ(storage_.F.FileName, other.file(StorageFileName));
  EXPECT_EQ(dialog_->EditDir->text(), QString::fromStdString(other.path() + "/"));
}

TEST_F(StorageDialogTest, MemoryModeFolderChangeKeepsTheBlock) {
  TempDir other;
  storage_.SetAllocation(StorageMemory);
  dialog_->Execute(&storage_, 0.04);
  EXPECT_EQ(dialog_->BoxAllocation->currentIndex(), 1);
  AddFrames(1);
  // In memory mode a folder change only records the new folder. The block, its one frame and the
  // memory caption all stay.
  dialog_->SetDir(other.path());
  EXPECT_EQ(storage_.GetTempDir(), other.path() + "/");
  EXPECT_EQ(storage_.F.Count, 1u);
  EXPECT_EQ(Caption(), " Диск в памяти ");
}

TEST_F(StorageDialogTest, EnterIsOkAndEscapeClosesTheDialogFromEveryControl) {
  storage_.SetAllocation(StorageFile);
  // Two frames are recorded before each close, so the count shows that neither OK nor Cancel
  // touches the buffer.
  AddFrames(2);
  const struct {
    const char *focus;
    Qt::Key key;
    int result;
  } rows[] = {
      {"BoxAllocation", Qt::Key_Return, plat::mrOk},   {"ChBoxPackMode", Qt::Key_Return, plat::mrOk},
      {"Button1", Qt::Key_Return, plat::mrOk},         {"BoxAllocation", Qt::Key_Escape, plat::mrCancel},
      {"EditDir", Qt::Key_Escape, plat::mrCancel},     {"Button1", Qt::Key_Escape, plat::mrCancel},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.focus) + (r.key == Qt::Key_Escape ? " Escape" : " Enter"));
    int result = -1;
    // The script captures the row by reference. It runs inside this iteration's Execute, so the
    // row is still valid then.
    dialogs_.scripts["StorageDialog"] = [&](plat::Form &f) {
      f.findChild<QWidget *>(r.focus)->setFocus(Qt::TabFocusReason);
      TypeKey(f, r.key);
      result = f.ModalResult();
    };
    dialog_->Execute(&storage_, 0.04);
    EXPECT_EQ(result, r.result);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(storage_.F.Allocation, StorageFile);
    EXPECT_EQ(storage_.F.Count, 2u) << "closing changes nothing";
  }
}

// Enter takes the typed folder and goes no further, also with key preview on, as the main
// window has it for its windows.
TEST_F(StorageDialogTest, EnterInTheFolderEditTakesTheFolderAndLeavesTheDialogOpen) {
  for (bool keyPreview : {false, true}) {
    SCOPED_TRACE(keyPreview ? "key preview" : "no key preview");
    TempDir other;
    storage_.SetTempDir(dir_.path());
    storage_.SetAllocation(StorageFile);
    // The same sequence runs without and then with key preview; neither may let Enter close the
    // dialog.
    dialog_->SetKeyPreview(keyPreview);
    dialogs_.scripts["StorageDialog"] = [&](plat::Form &f) {
      dialog_->EditDir->setFocus(Qt::TabFocusReason);
      dialog_->EditDir->setText(QString::fromStdString(other.path()));
      TypeKey(f, Qt::Key_Return);
      EXPECT_EQ(storage_.GetTempDir(), other.path() + "/");
      dialog_->EditDir->setText(QString::fromStdString(other.path() + "/missing"));
      // The keypad Enter, with a missing folder, brings back the folder taken just before.
      TypeKey(f, Qt::Key_Enter, Qt::KeypadModifier);
      EXPECT_EQ(dialog_->EditDir->text(), QString::fromStdString(other.path() + "/"));
      // No modal result has been set, so the dialog is still open.
      EXPECT_EQ(f.ModalResult(), plat::mrNone);
      EXPECT_TRUE(f.isVisible());
      // Escape is the only way the script ends the modal show.
      TypeKey(f, Qt::Key_Escape);
      EXPECT_FALSE(f.isVisible());
    };
    dialog_->Execute(&storage_, 0.04);
    EXPECT_EQ(storage_.F.FileName, other.file(StorageFileName));
    storage_.SetAllocation(StorageNone);
  }
}

// The main window opens the dialog for the device's current frame; the settings files and
// the recording file go to the test's folder.
class MainStorageDialogTest : public InOwnTempFolder {
 protected:
  void SetUp() override {
    // Pointing the module path into the temporary folder makes the library read its settings from
    // there. The global configuration and the settings store are reset, so state from earlier
    // tests does not carry over.
    SetModulePath(dir_.file("Vidmora.so"));
    MainConfig = TMainConfig{};
    CfgStore() = TCfgStore();
  }
  void TearDown() override {
    if (Main) vmapi::CloseDevice();
    SetModulePath("");
  }
  void Open(const std::string &ini) {
    // Every opened settings file gets DiskSpaceReserved=0 after the caller's text.
    WriteFileBytes(dir_.file("Vidmora.ini"), ini + "[StorageDialog]\nDiskSpaceReserved=0\n");
    vmapi::OpenDevice(0);
    ASSERT_NE(Main, nullptr);
  }

  RecordingDialogs dialogs_;
};

// Each call of the hide callback is recorded as index * 10 + reserved.
std::vector<int32_t> hidden;
// Pushing a single encoded number keeps the check to one vector comparison, and it holds while the
// reserved value stays below 10.
void VM_CALL Hidden(int32_t index, int32_t reserved) { hidden.push_back(index * 10 + reserved); }

TEST_F(MainStorageDialogTest, RecSetupButtonSizesTheBufferToTheDeviceFrame) {
  Open("[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n");
  ASSERT_NE(Main->DeviceProxy, nullptr);
  zyproxy::TZy5nnDevice &d = *Main->DeviceProxy;
  Main->ButRecSetup->click();
  EXPECT_EQ(dialogs_.modalForms, std::vector<QString>{"StorageDialog"});
  const TFrameStorageFields &f = Main->FrameStorage->F;
  // The buffer takes the device's width rounded down to a multiple of 8, its height rounded down
  // to an even number, and its ADC bit depth.
  EXPECT_EQ(f.Width, d.Width() / 8 * 8);
  EXPECT_EQ(f.Height, d.Height() / 2 * 2);
  EXPECT_EQ(f.Bits, d.ADCBits());
  // The buffer's default width is 16, so a different width shows that sizing happened.
  EXPECT_NE(f.Width, 16);
  EXPECT_EQ(Main->StorageDialog->Storage, Main->FrameStorage.get());
  EXPECT_DOUBLE_EQ(Main->StorageDialog->FrameTime, double(d.TimeCapture()));

  hidden.clear();
  // Opening the dialog through the exports with a callback shows it modally a second time.
  EXPECT_EQ(vmapi::ShowWindow(VM_WINDOW_STORAGE_DIALOG, 0, &Hidden), Vidmora_Ok);
  EXPECT_EQ(dialogs_.modalForms.size(), 2u);
  // 40 stands for window 4 with reserved 0. The callback is called once, after the modal show
  // ends.
  EXPECT_EQ(hidden, std::vector<int32_t>{40});  // the modal show ended
}

TEST_F(MainStorageDialogTest, RecSetupButtonOnTheSameDeviceFrameKeepsTheFrames) {
  Open("[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n");
  ASSERT_NE(Main->DeviceProxy, nullptr);
  EXPECT_EQ(Main->ButRecSetup->toolTip(), "Настройка буфера видеозаписи");
  Main->ButRecSetup->click();  // sized to the device frame
  TFrameStorage &storage = *Main->FrameStorage;
  ASSERT_GT(storage.F.Capacity, 2u);
  std::vector<uint8_t> frame(storage.F.FrameSize);
  // Two frames are filled with 0x40 and 0x41, so reading frame 0 back shows that the first frame
  // survived in order.
  for (uint8_t i = 0; i < 2; ++i) {
    std::fill(frame.begin(), frame.end(), uint8_t(0x40 + i));
    ASSERT_TRUE(storage.AddFrame(frame.data()));
  }
  // The second click sizes the buffer to the same frame again and must keep what it holds.
  Main->ButRecSetup->click();
  EXPECT_EQ(dialogs_.modalForms.size(), 2u);
  EXPECT_EQ(storage.F.Count, 2u);
  std::vector<uint8_t> back(frame.size());
  ASSERT_TRUE(storage.GetFrame(back.data(), 0));
  EXPECT_EQ(back, std::vector<uint8_t>(frame.size(), 0x40));
}

TEST_F(MainStorageDialogTest, WindowFourWithoutADeviceKeepsTheBufferFrame) {
  Open("");
  ASSERT_EQ(Main->DeviceProxy, nullptr);
  EXPECT_EQ(vmapi::ShowWindow(VM_WINDOW_STORAGE_DIALOG, 0, nullptr), Vidmora_Ok);
  EXPECT_EQ(dialogs_.modalForms, std::vector<QString>{"StorageDialog"});
  EXPECT_EQ(Main->FrameStorage->F.Width, 16);
  // Without a device, the dialog gets a frame time of 0.025 s and the buffer keeps its 16-wide
  // frame.
  EXPECT_EQ(Main->StorageDialog->FrameTime, 0.025);
}

// A caught signal that stops the dialog's memory commit ends the program (the host's answer
// to it): memory mode stays the stored choice, as after start-up's stopped commit.
TEST_F(MainStorageDialogTest, ASignalDuringTheDialogsMemoryCommitKeepsMemoryModeStored) {
  Open("");
  // 4 MiB plus 3 * 64 MiB of available memory is set for the commit to face.
  const plat::MemoryFigures figures{4 * kMiB + 3 * 64 * kMiB, kGiB};
  plat::SetMemoryFiguresOverride(&figures);
  CaughtSigterm caught;
  // Every commit raises SIGTERM, which CaughtSigterm's handler counts instead of letting it end
  // the test program.
  plat::SetCommitHook([](size_t) { raise(SIGTERM); });
  dialogs_.scripts["StorageDialog"] = [](plat::Form &f) {
    auto *box = f.findChild<QComboBox *>("BoxAllocation");
    box->setCurrentIndex(1);
    emit box->activated(1);
  };
  EXPECT_EQ(vmapi::ShowWindow(VM_WINDOW_STORAGE_DIALOG, 0, nullptr), Vidmora_Ok);
  plat::SetCommitHook(nullptr);
  plat::SetMemoryFiguresOverride(nullptr);
  EXPECT_EQ(CaughtSigterm::count, 1);
  EXPECT_EQ(Main->FrameStorage->F.Allocation, StorageNone);
  vmapi::CloseDevice();
  const std::string ini = ReadFileBytes(dir_.file("Vidmora.ini"));
  // After the close, the settings still record Allocation=2, even though the buffer ended with no
  // allocation.
  EXPECT_NE(ini.find("Allocation=2\n"), std::string::npos) << ini;
}

TEST_F(MainStorageDialogTest, AboutButtonShowsTheAboutBox) {
  Open("");
  // The about button opens its own modal form, recorded by the name AboutBox.
  Main->ButAbout->click();
  EXPECT_EQ(dialogs_.modalForms, std::vector<QString>{"AboutBox"});
}

}  // namespace
