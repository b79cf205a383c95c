// Synchronous message send and queue processing over the Qt event loop.
#include "vm_messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "vm_form.h"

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

}  // namespace plat
