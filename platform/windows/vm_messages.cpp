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

// One pass over what waits, after a look whether a quit was asked before and before a look
// whether one of its events asked for it (a signal's notifier). Not a loop ended by a queued
// call: that call may end it before Qt's own dispatcher looks at the sockets at all.
bool RunEventsUnlessQuitting() {
  if (QuitAsked()) return false;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return !QuitAsked();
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
