// The one cycle of the settings window's track bars and numeric edits: apply the value to
// the device through its setter, read the device's value back and show it.
#pragma once

#include <QLineEdit>
#include <QSlider>

#include "setup_controls.h"
#include "zy_proxy.h"

namespace setupval {

// A device setting: Set<Name>(value) and <Name>() of the proxy.
using SetFn = VmBool(VM_CALL *)(int32_t);
using GetFn = int32_t(VM_CALL *)();
struct Setting {
  SetFn zyproxy::TZy5nnDevice::*set;
  GetFn zyproxy::TZy5nnDevice::*get;
};

// Track bar moved: its position goes to the device; the edit shows what the device kept.
inline void ApplyBar(zyproxy::TZy5nnDevice &d, Setting s, const QSlider &bar, QLineEdit &edit) {
  (d.*s.set)(bar.value());
  edit.setText(QString::number((d.*s.get)()));
}

// Edit taken (Enter or leaving it): a valid integer goes to the device as typed; then the
// edit and the bar show the device's value (moving the bar runs its handler).
inline void ApplyEdit(zyproxy::TZy5nnDevice &d, Setting s, QLineEdit &edit, QSlider &bar) {
  if (auto v = setupctl::ReadInt(edit)) (d.*s.set)(*v);
  const int32_t kept = (d.*s.get)();
  edit.setText(QString::number(kept));
  bar.setValue(kept);
}

// Key press of such an edit: Enter takes the value and is swallowed; other keys pass.
template <class Apply>
void OnEnter(int &key, Apply apply) {
  if (key != 13) return;
  key = 0;
  apply();
}

}  // namespace setupval
