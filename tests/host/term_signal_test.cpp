// SIGTERM and SIGINT end the sample host as closing its window does: each closes the window
// in the event loop, also a signal that came during start-up, before the window listened.
#include "term_signal.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QWidget>
#include <csignal>

#include "wait_for.h"

namespace {

struct ClosingWindow : QWidget {
  int closes = 0;
  void closeEvent(QCloseEvent *e) override {
    ++closes;
    e->accept();
  }
};

TEST(TermSignal, ASignalDuringStartUpClosesTheWindowOnceTheLoopRuns) {
  ASSERT_TRUE(CatchTermSignals());
  raise(SIGTERM);  // only noted: the program goes on
  ClosingWindow window;
  window.show();
  ASSERT_TRUE(CloseOnTermSignal(&window));
  EXPECT_TRUE(WaitFor([&] { return window.closes == 1; }));
  window.show();
  raise(SIGINT);
  EXPECT_TRUE(WaitFor([&] { return window.closes == 2; }));
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

}  // namespace
