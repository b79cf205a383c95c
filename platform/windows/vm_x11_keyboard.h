// The X server's keyboard, seen through the program's own connection to the server; where the
// program runs on no X server, nothing is asked.
#pragma once

#include <cstdint>

namespace plat::x11 {

// Asks the server to report a held key as presses without releases between them (`on`; by
// default it adds a release before each repeat) or back as by default; true when the server
// does as asked.
bool ReportHeldKeysAsPresses(bool on);

// The keys that were down when a window of the program got the focus.
class KeysDown {
 public:
  explicit KeysDown(const uint8_t *bits) : bits_(bits) {}
  bool Has(uint32_t code) const;  // the key of X key code `code`

 private:
  const uint8_t *bits_;  // as the server sends them: key codes 8 to 255, a bit each
};

// From the first call on, `focused` is called each time a window of the program gets the focus,
// with the keys down at that moment, before any key that comes after it; later calls replace
// `focused`. The windows shown from then on are watched.
void WatchKeysAtFocus(void (*focused)(const KeysDown &down));

}  // namespace plat::x11
