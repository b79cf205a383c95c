// Memory commits that answer events: while CommitAnswersEvents lives, the events that wait run
// before each slice of a commit, and a request to quit the application stops the commit before
// its next slice, also one made before it began or by one of the events it ran (a signal's
// notifier, whichever of Qt's event dispatchers runs); without it, or with no request, the
// block comes whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

#include "process_memory.h"
#include "vm_memory.h"
#include "vm_messages.h"

namespace {

constexpr size_t kSlice = size_t{64} << 20, kSize = kSlice * 3;  // three slices

// A quit request holds until the application's own loop runs: it runs once, so that the
// later loops of the test program run again.
void EndQuitRequest() {
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

class CommitEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetCommitHook([this](size_t) { inCommit = true; });
  }
  void TearDown() override {
    plat::SetCommitHook(nullptr);
    EndQuitRequest();
  }

  // VirtualAlloc under CommitAnswersEvents: the block (given back at once), whether it came,
  // and whether the commit was stopped; `grown`, how much the peak resident size grew
  // meanwhile (0 where it cannot be watched).
  void Commit(bool &came, bool &stopped, size_t *grown = nullptr) {
    const bool peakReset = ResetPeakResident();
    const size_t before = ResidentBytes();
    plat::CommitAnswersEvents events;
    void *block = plat::VirtualAlloc(kSize);
    if (grown) *grown = peakReset ? PeakResidentBytes() - std::min(PeakResidentBytes(), before) : 0;
    inCommit = false;
    came = block != nullptr;
    stopped = events.Stopped();
    plat::VirtualFree(block, kSize);
  }

  bool inCommit = false;
};

TEST_F(CommitEvents, WaitingEventsRunDuringTheCommit) {
  bool ranInCommit = false;
  QTimer::singleShot(0, [&] { ranInCommit = inCommit; });
  bool came = false, stopped = true;
  Commit(came, stopped);
  EXPECT_TRUE(ranInCommit);
  EXPECT_TRUE(came);
  EXPECT_FALSE(stopped);
  EXPECT_FALSE(plat::SetCommitGate(nullptr)) << "the gate is taken away with the object";
}

TEST_F(CommitEvents, AQuitRequestStopsTheCommitWhetherItCameBeforeOrDuringIt) {
  for (bool before : {false, true}) {
    if (before)
      QCoreApplication::exit(0);
    else
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    bool came = true, stopped = false;
    size_t grown = 0;
    Commit(came, stopped, &grown);
    EXPECT_FALSE(came) << before;
    EXPECT_TRUE(stopped) << before;
    EXPECT_LT(grown, kSlice / 2) << before << ": no slice is made resident";
    EndQuitRequest();
    EXPECT_TRUE(plat::RunEventsUnlessQuitting()) << "events run again once the application's loop has run";
  }
}

// A byte that waits in a pipe whose notifier asks to quit, as a program's answer to a signal
// does: the commit's first run of events takes it, and no slice is made.
TEST_F(CommitEvents, ANotifierThatAsksToQuitStopsTheCommitBeforeItsFirstSlice) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
    char byte;
    while (read(fds[0], &byte, 1) > 0) {}
    QCoreApplication::exit(0);
  });
  ASSERT_EQ(write(fds[1], "\1", 1), 1);
  bool came = true, stopped = false;
  size_t grown = 0;
  Commit(came, stopped, &grown);
  EXPECT_FALSE(came);
  EXPECT_TRUE(stopped);
  EXPECT_LT(grown, kSlice / 2) << "no slice is made resident";
  close(fds[0]);
  close(fds[1]);
}

TEST_F(CommitEvents, WithoutTheObjectNoEventRunsAndAQuitRequestStopsNothing) {
  bool ran = false;
  QObject context;  // the call still queued goes with it
  QTimer::singleShot(0, &context, [&] { ran = true; });
  QCoreApplication::exit(0);
  void *block = plat::VirtualAlloc(kSize);
  EXPECT_NE(block, nullptr);
  EXPECT_FALSE(ran);
  plat::VirtualFree(block, kSize);
  EXPECT_FALSE(plat::RunEventsUnlessQuitting());
}

}  // namespace
