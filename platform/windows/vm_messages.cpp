// Synchronous message send, queue processing and commits that answer events, over the Qt
// event loop.
#include "vm_messages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include "vm_form.h"
#include "vm_memory.h"

namespace plat {

intptr_t SendMessage(Form *form, uint32_t msg, intptr_t wParam, intptr_t lParam) {
  if (!form) return 0;
  Message m{msg, wParam, lParam, 0};
  if (QThread::currentThread() == form->thread())
    form->DispatchMessage(m);
  else
    QMetaObject::invokeMethod(
        form, [form, &m] { form->DispatchMessage(m); }, Qt::BlockingQueuedConnection);
  return m.Result;
}

void ProcessMessages() { QCoreApplication::processEvents(); }

namespace {
// Whether the application has been asked to quit: a loop then returns before it runs any
// event (Qt marks the thread's loops to end, also before its own loop runs).
bool QuitAsked() {
  QEventLoop probe;
  QTimer::singleShot(0, &probe, [&] { probe.exit(0); });
  return probe.exec(QEventLoop::ExcludeUserInputEvents) == -1;
}
}  // namespace

// A loop of its own, ended by a call queued behind the waiting events: a quit request ends it
// before that call runs, and makes it return at once when the request came earlier. A request
// made by an event of the same pass (a signal's notifier) may come after that call: the probe
// afterwards sees it.
bool RunEventsUnlessQuitting() {
  QEventLoop loop;
  bool ran = false;
  QTimer::singleShot(0, &loop, [&] {
    ran = true;
    loop.exit();
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return ran && !QuitAsked();
}

CommitAnswersEvents::CommitAnswersEvents() : installed_(QCoreApplication::instance() != nullptr) {
  if (!installed_) return;
  outer_ = SetCommitGate([this] {
    if (stopped_ || !RunEventsUnlessQuitting()) stopped_ = true;
    return !stopped_;
  });
}

CommitAnswersEvents::~CommitAnswersEvents() {
  if (installed_) SetCommitGate(std::move(outer_));
}

}  // namespace plat
