// SIGINT/SIGTERM reach the event loop through a pipe: the handler only writes one byte,
// which is all a signal handler may safely do. A byte written before the window listens
// waits in the pipe.
#include "term_signal.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int pipeFds[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(pipeFds[1], &byte, 1);
}
}  // namespace

bool CatchTermSignals() {
  if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

bool CloseOnTermSignal(QWidget *window) {
  if (!CatchTermSignals()) return false;
  auto *notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window = QPointer<QWidget>(window)] {
    char byte;
    while (::read(pipeFds[0], &byte, 1) > 0) {
    }
    if (window) window->close();
  });
  return true;
}
