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

bool (*isWatched)(WId) = nullptr;
void (*onFocus)(const KeysDown *) = nullptr;

// Asks the server for the keymap event with each focus of `window`.
void AskForKeymap(xcb_window_t window) {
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

// Each watched window that the server maps is asked for the keymap event; only watched windows
// get one, so each keymap event is a watched window's focus.
class FocusWatch : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
    if (type != "xcb_generic_event_t") return false;
    const auto *e = static_cast<const xcb_generic_event_t *>(message);
    switch (e->response_type & 0x7f) {
      case XCB_MAP_NOTIFY: {
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(e);
        if (map->event == map->window && isWatched && isWatched(map->window)) AskForKeymap(map->window);
        break;
      }
      case XCB_FOCUS_IN:
        // The keys of an earlier focus say nothing of this one's, whether a keymap event
        // follows or not.
        if (onFocus && isWatched && isWatched(reinterpret_cast<const xcb_focus_in_event_t *>(e)->event))
          onFocus(nullptr);
        break;
      case XCB_KEYMAP_NOTIFY:
        if (onFocus) {
          const KeysDown down(reinterpret_cast<const xcb_keymap_notify_event_t *>(e)->keys);
          onFocus(&down);
        }
        break;
    }
    return false;
  }
};

// Destroyed when the library is unloaded or the program ends, which ends its filter.
FocusWatch watch;
bool watching = false;

}  // namespace

bool OnX() { return QtX11() && QtX11()->connection(); }

int RepeatDelay() {
  QNativeInterface::QX11Application *x = QtX11();
  Display *display = x ? x->display() : nullptr;
  unsigned delay = 0, interval = 0;
  if (!display || !XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval)) return 0;
  return static_cast<int>(delay);
}

bool KeysDown::Has(uint32_t code) const {
  return code >= 8 && code <= 255 && (bits_[code / 8 - 1] >> (code % 8)) & 1;
}

void WatchKeysAtFocus(bool (*watched)(WId window), void (*focused)(const KeysDown *down)) {
  isWatched = watched;
  onFocus = focused;
  if (watching || !OnX()) return;
  qApp->installNativeEventFilter(&watch);
  watching = true;
}

void StopWatchingKeysAtFocus() {
  if (watching && qApp) qApp->removeNativeEventFilter(&watch);
  watching = false;
  isWatched = nullptr;
  onFocus = nullptr;
}

void WatchKeysAtFocusOf(WId window) {
  if (watching && window) AskForKeymap(static_cast<xcb_window_t>(window));
}

void SeeEventForTest(const void *event) {
  watch.nativeEventFilter("xcb_generic_event_t", const_cast<void *>(event), nullptr);
}

}  // namespace plat::x11
