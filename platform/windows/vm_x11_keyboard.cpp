// The X server's keyboard through Xlib and XCB, on the display connection that Qt's X platform
// opened. The keys down at a focus come with the focus itself (a keymap event that the server
// sends right after it, for windows that ask for it), so no key pressed meanwhile is among them.
#include "vm_x11_keyboard.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <cstdlib>

// Xlib's macros (KeyPress, Bool, None...) clash with Qt's names: its headers come last.
#include <xcb/xcb.h>
#include <X11/XKBlib.h>

namespace plat::x11 {

namespace {

QNativeInterface::QX11Application *QtX11() {
  return qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

void (*onFocus)(const KeysDown &) = nullptr;

// Each window of the program that the server maps is asked for the keymap event as well.
class FocusWatch : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
    if (type != "xcb_generic_event_t") return false;
    const auto *e = static_cast<const xcb_generic_event_t *>(message);
    switch (e->response_type & 0x7f) {
      case XCB_MAP_NOTIFY: {
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(e);
        if (map->event == map->window) AskForKeymap(map->window);
        break;
      }
      case XCB_KEYMAP_NOTIFY:
        if (onFocus) onFocus(KeysDown(reinterpret_cast<const xcb_keymap_notify_event_t *>(e)->keys));
        break;
    }
    return false;
  }

 private:
  static void AskForKeymap(xcb_window_t window) {
    QNativeInterface::QX11Application *x = QtX11();
    xcb_connection_t *c = x ? x->connection() : nullptr;
    if (!c) return;
    xcb_get_window_attributes_reply_t *a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!a) return;  // gone meanwhile
    const uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_KEYMAP_STATE;
    std::free(a);
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
  }
};

}  // namespace

bool ReportHeldKeysAsPresses(bool on) {
  QNativeInterface::QX11Application *x = QtX11();
  Display *display = x ? x->display() : nullptr;
  if (!display) return false;
  Bool supported = False;
  return XkbSetDetectableAutoRepeat(display, on ? True : False, &supported) && supported;
}

bool KeysDown::Has(uint32_t code) const {
  return code >= 8 && code <= 255 && (bits_[code / 8 - 1] >> (code % 8)) & 1;
}

void WatchKeysAtFocus(void (*focused)(const KeysDown &down)) {
  // Destroyed when the library is unloaded or the program ends, which ends its filter.
  static FocusWatch watch;
  if (!onFocus && QtX11()) qApp->installNativeEventFilter(&watch);
  onFocus = focused;
}

}  // namespace plat::x11
