// The X server's keyboard through Xlib, on the display connection that Qt's X platform opened.
#include "vm_x11_keyboard.h"

#include <QGuiApplication>

// Xlib's macros (KeyPress, Bool, None...) clash with Qt's names: its headers come last.
#include <X11/XKBlib.h>

namespace plat::x11 {

namespace {
Display *QtDisplay() {
  auto *x = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x ? x->display() : nullptr;
}
}  // namespace

bool ReportHeldKeysAsPresses(bool on) {
  Display *display = QtDisplay();
  if (!display) return false;
  Bool supported = False;
  return XkbSetDetectableAutoRepeat(display, on ? True : False, &supported) && supported;
}

bool KeyDown(uint32_t code) {
  Display *display = QtDisplay();
  if (!display || code > 255) return true;
  char keys[32] = {};
  XQueryKeymap(display, keys);
  return keys[code / 8] & (1 << (code % 8));
}

}  // namespace plat::x11
