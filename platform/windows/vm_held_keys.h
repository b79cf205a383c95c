// Held dialog keys: whether a press of Enter or Escape is the keyboard repeating a key that is
// held down, so that a held key acts once in every window of the library, the message boxes
// and the other dialogs of the dialog service included.
#pragma once

class QKeyEvent;

namespace plat {

// From the first call on, the application's keys are watched (later calls do nothing), and the
// repeats of a held Enter or Escape reach no dialog of the dialog service. On X the server is
// asked to report a held key as it is: presses without releases between them.
void WatchHeldKeys();

// Whether the key press `e` repeats an Enter or Escape that is held down. The same press may be
// asked about any number of times on its way through the controls.
bool HeldDialogKey(const QKeyEvent *e);

}  // namespace plat
