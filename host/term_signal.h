// Ending the program from outside as if the user closed its window: SIGINT and SIGTERM
// close a window in the event loop, so the program shuts down and saves its settings.
#pragma once

class QWidget;

// Installs the handlers, from program start on: a signal is only noted until a window takes
// it, so one that comes during start-up does not kill the program half made. False when the
// handlers cannot be installed (the signals then keep their default action).
bool CatchTermSignals();

// The first noted signal, also one that came before this call, closes `window` in the event
// loop. Installs the handlers when CatchTermSignals has not; false when that fails.
bool CloseOnTermSignal(QWidget *window);
