// One run of the sample host's life (a program of its own, since the signal handling is the
// process's): SIGTERM comes while the capture library's recording buffer dialog, opened from
// the host's window, takes its memory block. The commit stops, the dialog is cancelled and the
// window closes, so the program ends with its settings written and memory mode stored.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>
#include <unistd.h>

#include "form1.h"
#include "memory_cgroup.h"
#include "process_memory.h"
#include "term_signal.h"
#include "test_files.h"
#include "test_paths.h"
#include "vidmo_def.h"
#include "vm_memory.h"
#include "wait_for.h"

namespace {

constexpr uint64_t kMiB = 1048576, kBlock = 768 * kMiB;
// Beside the block, what the libraries and windows of the test take meanwhile, and the room
// the library leaves: in memory (a memory cgroup counts what is used in it from its start on)
// or in address space.
constexpr uint64_t kMemoryBeside = plat::kProgramRoomBytes + 128 * kMiB,
                   kAddressBeside = plat::kProgramAddressRoomBytes + 256 * kMiB;

// The library's dialog, once it is shown: its allocation list.
QComboBox *ShownAllocationList() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == "StorageDialog" && w->isVisible()) return w->findChild<QComboBox *>("BoxAllocation");
  return nullptr;
}

// The block, some hundreds of MiB, is sized by a limit of the test's own, whatever other
// programs take meanwhile: a memory cgroup that the test process joins for the test, else an
// address-space limit.
TEST(TermSignalInTheStorageDialog, EndsTheProgramDuringTheMemoryCommit) {
  std::optional<TestMemoryCgroup> group(std::in_place, kBlock + kMemoryBeside);
  std::optional<AddressSpaceLimit> limit;
  if (group->Why().empty()) {
    ASSERT_TRUE(group->Join()) << "cannot enter " << group->Dir();
  } else {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << group->Why() << ", and the address sanitizer maps terabytes of shadow memory";
#endif
    group.reset();
    limit.emplace(kBlock + kAddressBeside);
    ASSERT_TRUE(limit->Set()) << "no address-space limit";
  }
  TempDir dir;
  for (const char *file : {"Vidmora.so", "Zy310vx.so"}) std::filesystem::copy_file(BinPath(file), dir.file(file));
  // A disk buffer at start-up; memory mode, when chosen, leaves the reserve free.
  WriteFileBytes(dir.file("Vidmora.ini"),
                 "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n"
                 "[StorageDialog]\nDiskSpaceReserved=0\nMemorySpaceReserved=4\n");
  ASSERT_TRUE(EndOnTermSignal());
  int32_t capacity = -1;
  {
    TForm1 form(dir.file("Vidmora.so"));
    ASSERT_TRUE(form.Connected());
    ASSERT_TRUE(CloseOnTermSignal(&form));
    form.show();
    form.findChild<QPushButton *>("Button1")->click();  // live frames come meanwhile

    // The signal, from another thread, once the commit has made some of the block resident.
    const uint64_t before = ResidentBytes();
    std::atomic<bool> done{false};
    std::thread sender([&] {
      while (!done && ResidentBytes() < before + 2 * 64 * kMiB) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!done) kill(getpid(), SIGTERM);
    });
    QTimer choose;  // memory mode, chosen once the dialog shows
    QObject::connect(&choose, &QTimer::timeout, [&] {
      if (QComboBox *list = ShownAllocationList()) {
        choose.stop();
        list->setCurrentIndex(1);
        emit list->activated(1);
      }
    });
    choose.start(10);
    QTimer::singleShot(0, &form, [&] { form.findChild<QPushButton *>("BitBtn5")->click(); });
    const std::string within = WaitBoundNow();
    QTimer::singleShot(TestDeadline::Cut(kWaitBoundMs), [] { QCoreApplication::exit(1); });
    const int ended = QCoreApplication::exec();
    done = true;
    sender.join();
    EXPECT_EQ(ended, 0) << "the window did not close within " << within;
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ShownAllocationList(), nullptr) << "the dialog is still open";
    capacity = Vidmora_GetCapacity();
  }
  EXPECT_EQ(capacity, 0) << "the commit went on to its end";
  const std::string ini = ReadFileBytes(dir.file("Vidmora.ini"));
  EXPECT_NE(ini.find("[MainWindow]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Allocation=2\n"), std::string::npos) << ini;
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

}  // namespace
