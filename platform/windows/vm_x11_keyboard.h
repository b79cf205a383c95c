// The X server's keyboard, seen through the program's own connection to the server: the keys
// down when a window gets the focus, and how soon the keyboard repeats a held key. Nothing of
// the connection's keyboard settings is changed; where the program runs on no X server,
// nothing is asked.
#pragma once

#include <qwindowdefs.h>
#include <cstdint>

namespace plat::x11 {

// Whether the program's windows are on an X server.
bool OnX();

// How long the keyboard waits after a key goes down before it repeats the key, in ms; 0 where
// the server does not say.
int RepeatDelay();

// The keys that were down when a window of the program got the focus.
class KeysDown {
 public:
  explicit KeysDown(const uint8_t *bits) : bits_(bits) {}
  bool Has(uint32_t code) const;  // the key of X key code `code`

 private:
  const uint8_t *bits_;  // as the server sends them: key codes 8 to 255, a bit each
};

// From the first call until StopWatchingKeysAtFocus: `focused` is called each time a window
// for which `watched` answers yes (asked by its native id as it is mapped and focused) gets the
// focus, before any key that comes after it: first with nullptr, then with the keys down at
// that moment once the server reports them (it does not for a focus that came before the
// window asked for them). Later calls replace both. No other window's events are changed.
void WatchKeysAtFocus(bool (*watched)(WId window), void (*focused)(const KeysDown *down));
void StopWatchingKeysAtFocus();

// The window `window`, made (mapped or not), is watched from now on as well.
void WatchKeysAtFocusOf(WId window);

// For tests: `event` (an xcb_generic_event_t) as if the program's connection had carried it.
void SeeEventForTest(const void *event);

}  // namespace plat::x11
