// SIGTERM and SIGINT end the sample host at any moment: a signal during start-up cancels its
// modal windows, those open and those still to come (message boxes rejected, forms closed as
// cancelled), and asks the application to quit, which stops start-up's memory commit; once
// start-up is over the window is closed once; a second signal changes nothing.
#include "term_signal.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <csignal>

#include "vm_form.h"
#include "vm_memory.h"
#include "wait_for.h"

namespace {

struct ClosingWindow : QWidget {
  int closes = 0;
  void closeEvent(QCloseEvent *e) override {
    ++closes;
    e->accept();
  }
};

// Until a signal comes nothing is cancelled (run first: after a signal the program ends).
TEST(TermSignal, WithoutASignalModalWindowsStayOpen) {
  ASSERT_TRUE(EndOnTermSignal());
  EXPECT_FALSE(TermSignalCame());
  plat::Form form;
  bool shownModal = false;
  const int result = form.ExecModal([&](plat::Form &f) {
    QTimer::singleShot(200, &f, [&] {
      shownModal = f.isVisible();
      f.SetModalResult(plat::mrOk);
    });
  });
  EXPECT_TRUE(shownModal);
  EXPECT_EQ(result, plat::mrOk);
}

// One run of the whole program's life, since the handlers and their pipe are the process's.
TEST(TermSignal, CancelsEveryModalWindowThenClosesTheWindowOnce) {
  ASSERT_TRUE(CatchTermSignals());
  ASSERT_TRUE(EndOnTermSignal());

  // A signal while nested modal windows of start-up are open: the inner one and the one it
  // opened over, both, are cancelled.
  plat::Form outer, inner;
  int innerResult = -1;
  const int outerResult = outer.ExecModal([&](plat::Form &) {
    innerResult = inner.ExecModal([](plat::Form &) { raise(SIGTERM); });
  });
  EXPECT_EQ(innerResult, plat::mrCancel);
  EXPECT_EQ(outerResult, plat::mrCancel);
  // Start-up is not over (the window is not named yet): a form's modal show that comes later
  // ends as cancelled, and a message box is rejected, as a message after a cancelled wizard.
  plat::Form wizard;
  EXPECT_EQ(wizard.ExecModal(), plat::mrCancel);
  QMessageBox box(QMessageBox::NoIcon, "caption", "text", QMessageBox::Ok);
  EXPECT_EQ(box.exec(), QDialog::Rejected);
  EXPECT_TRUE(TermSignalCame());
  // The signal asked the application to quit: start-up's memory commit, which lets the events
  // run between its slices, stops before its first.
  {
    constexpr size_t kBlock = (size_t{64} << 20) * 3;  // three slices
    plat::CommitAnswersEvents events;
    void *block = plat::VirtualAlloc(kBlock);
    EXPECT_EQ(block, nullptr);
    EXPECT_TRUE(events.Stopped());
    plat::VirtualFree(block, kBlock);
  }

  ClosingWindow window;
  window.show();
  ASSERT_TRUE(CloseOnTermSignal(&window));
  EXPECT_TRUE(WaitFor([&] { return window.closes == 1; }));
  window.show();
  raise(SIGINT);
  WaitFor([&] { return window.closes > 1; }, 500);
  EXPECT_EQ(window.closes, 1) << "a second signal changes nothing";
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

}  // namespace
