// Ending the program from outside as if the user closed its window: SIGINT and SIGTERM
// close a window in the event loop, so the program shuts down and saves its settings.
#pragma once

class QWidget;

// Installs the handlers; the first of the two signals closes `window`. False when the
// handlers cannot be installed (the signals then keep their default action).
bool CloseOnTermSignal(QWidget *window);
