// The calls on the stack that a close must not free under, and what waits for them.
#include "call_scope.h"

#include <QCoreApplication>
#include <QPointer>
#include <vector>

#include "vm_form.h"
#include "zy_proxy.h"

namespace callscope {
namespace {

void ReleaseProxy(zyproxy::TZy5nnDevice *proxy) {
  proxy->UnloadDeviceLibrary();
  delete proxy;
}

struct TWaiting {
  int calls = 0, deliveries = 0;
  std::vector<QPointer<plat::Form>> forms;  // shut down, in the order they were freed
  std::vector<zyproxy::TZy5nnDevice *> proxies;

  TWaiting() = default;
  TWaiting(const TWaiting &) = delete;
  TWaiting &operator=(const TWaiting &) = delete;
  // The library is unloaded: nothing of it runs any more. Windows need the application;
  // without one they are left to the process's end.
  ~TWaiting() {
    for (zyproxy::TZy5nnDevice *p : proxies) ReleaseProxy(p);
    if (QCoreApplication::instance())
      for (QPointer<plat::Form> &f : forms) plat::FreeForm(f.data());
  }
} w;

}  // namespace

TScope::TScope(TCall kind) : kind_(kind) {
  ++w.calls;
  if (kind_ == TCall::Delivery) ++w.deliveries;
}

TScope::~TScope() {
  --w.calls;
  if (kind_ == TCall::Delivery) --w.deliveries;
}

void FreeForm(plat::Form *form) {
  if (!form) return;
  if (w.calls == 0) return plat::FreeForm(form);
  // A modal show of the window ends; the window is shut down and hidden, and stays as an
  // empty shell for the calls that still run in it.
  if (form->InModalShow()) form->SetModalResult(plat::mrCancel);
  form->FireDestroy();
  form->hide();
  w.forms.emplace_back(form);
}

void FreeProxy(zyproxy::TZy5nnDevice *proxy) {
  if (!proxy) return;
  if (w.deliveries == 0) return ReleaseProxy(proxy);
  w.proxies.push_back(proxy);
}

bool FreeWaitingDevices() {
  if (w.deliveries == 0) {
    std::vector<zyproxy::TZy5nnDevice *> proxies;
    proxies.swap(w.proxies);
    for (zyproxy::TZy5nnDevice *p : proxies) ReleaseProxy(p);
  }
  return w.proxies.empty();
}

bool FreeWaiting() {
  const bool devicesGone = FreeWaitingDevices();
  if (w.calls == 0) {
    std::vector<QPointer<plat::Form>> forms;
    forms.swap(w.forms);
    for (QPointer<plat::Form> &f : forms) plat::FreeForm(f.data());  // a child may have gone with its owner
  }
  return devicesGone;
}

}  // namespace callscope
