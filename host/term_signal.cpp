// SIGINT/SIGTERM reach the event loop through a pipe: the handler only writes one byte,
// which is all a signal handler may safely do. A byte written before the application
// listens waits in the pipe. The modal windows are found through Qt itself, since a library
// shows its dialogs through a platform layer of its own, not this program's.
#include "term_signal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};
// How often, once a signal came, modal windows are looked for: one may open when another
// was cancelled (a message after a cancelled wizard).
constexpr int kCancelInterval_ms = 10;
// More nested modal windows than any start-up opens; guards against one that stays open.
constexpr int kMaxNested = 32;

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(pipeFds[1], &byte, 1);
}

// Takes every waiting byte; true when there was one.
bool TakeSignals() {
  bool any = false;
  char byte;
  while (::read(pipeFds[0], &byte, 1) > 0) any = true;
  return any;
}

// Cancels the open modal windows, the topmost first; one that refuses stays for the next try.
void CancelModalWindows() {
  for (int i = 0; i < kMaxNested; ++i) {
    QWidget *top = QApplication::activeModalWidget();
    if (!top) return;
    if (auto *dialog = qobject_cast<QDialog *>(top))
      dialog->reject();
    else
      top->close();
    if (QApplication::activeModalWidget() == top) return;
  }
}

// The program's end after a signal: modal windows cancelled while they come, then the
// window closed.
class Ending : public QObject {
 public:
  explicit Ending(QObject *parent) : QObject(parent) {
    auto *notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
      if (TakeSignals()) Begin();
    });
    timer_.setInterval(kCancelInterval_ms);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
  }

  bool Came() {
    if (!came_ && TakeSignals()) Begin();
    return came_;
  }

  void SetWindow(QWidget *window) {
    window_ = window;
    if (came_) Step();
  }

 private:
  void Begin() {
    if (came_) return;
    came_ = true;
    // While start-up runs (no window yet) the application is asked to quit too: before the
    // application's own loop runs this still marks the thread's loops to end, so it ends at
    // once the loops that start-up waits in (the events the library's memory commit runs
    // between its slices among them), and every modal window still to come returns at once,
    // as cancelled. A commit under way when the signal came stops on the signal itself.
    if (!window_) QCoreApplication::exit(0);
    timer_.start();
    Step();
  }

  void Step() {
    CancelModalWindows();
    // A nested loop still running belongs to a window that returns to its caller first.
    if (window_ && !closed_ && !QApplication::activeModalWidget() && QThread::currentThread()->loopLevel() <= 1) {
      closed_ = true;
      window_->close();
    }
  }

  QTimer timer_;
  QPointer<QWidget> window_;
  bool came_ = false;
  bool closed_ = false;
};

Ending *ending = nullptr;

}  // namespace

bool CatchTermSignals() {
  if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

bool EndOnTermSignal() {
  if (ending) return true;
  if (!qApp || (pipeFds[0] < 0 && !CatchTermSignals())) return false;
  ending = new Ending(qApp);
  QObject::connect(ending, &QObject::destroyed, [] { ending = nullptr; });
  return true;
}

bool TermSignalCame() { return ending && ending->Came(); }

bool CloseOnTermSignal(QWidget *window) {
  if (!EndOnTermSignal()) return false;
  ending->SetWindow(window);
  return true;
}
