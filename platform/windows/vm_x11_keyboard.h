// The X server's keyboard, seen through the program's own connection to the server; where the
// program runs on no X server, nothing is asked.
#pragma once

#include <cstdint>

namespace plat::x11 {

// Asks the server to report a held key as presses without releases between them (`on`; by
// default it adds a release before each repeat) or back as by default; true when the server
// does as asked.
bool ReportHeldKeysAsPresses(bool on);

// Whether the key of X key code `code` is down now; true when the server cannot be asked.
bool KeyDown(uint32_t code);

}  // namespace plat::x11
