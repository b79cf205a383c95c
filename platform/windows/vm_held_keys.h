// Held dialog keys in the library's own windows: whether a press of Enter or Escape is the
// keyboard repeating a key that is held down, so that a held key acts once in the library's
// forms and in the dialogs of its dialog service, the message boxes included. The host's own
// windows get their keys as Qt gives them, and the keyboard's settings stay as they are.
#pragma once

#include <optional>

class QKeyEvent;
class QWidget;

namespace plat {

// From now until `window` (a top-level widget) is destroyed, the repeats of a held Enter or
// Escape reach none of its controls. Keys are watched while at least one such window exists.
void WatchHeldKeysIn(QWidget *window);

// Whether the key press `e` in one of those windows repeats an Enter or Escape that is held
// down; a release is taken note of (and is no repeat). The same press may be asked about any
// number of times on its way through the controls.
bool HeldDialogKey(const QKeyEvent *e);

// How the keyboard repeats a held key, as the window system reports it: on X as a release and
// a press of one moment (which Qt marks as a repeat when it reads the two together), and not
// before `delayMs` since the key went down; elsewhere by Qt's repeat mark alone.
struct KeyRepeats {
  bool pairsOfOneMoment = false;
  int delayMs = 0;
};

// For tests: the keyboard taken to repeat as `repeats` says, in place of the window system's
// (nullopt: the window system's again).
void SetKeyRepeatsForTest(std::optional<KeyRepeats> repeats);

}  // namespace plat
