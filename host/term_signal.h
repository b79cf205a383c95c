// Ending the program from outside at any moment: after SIGINT or SIGTERM every modal window
// of the process is cancelled, as the user would cancel it, and the program's window is
// closed, so the program goes on to its normal end and saves its settings.
#pragma once

class QWidget;

// Installs the handlers; the first line of main. A signal is only noted until the
// application takes it, so one that comes during start-up does not kill the program half
// made. False when the handlers cannot be installed (the signals then keep their default
// action).
bool CatchTermSignals();

// Once the application exists, and before anything can open a modal window: from the first
// signal on (one noted earlier included) every modal window of the process, of this
// program or of a library it loaded, is cancelled as soon as it is open: a dialog or
// message box is rejected, any other window is closed. A signal that comes before
// CloseOnTermSignal names the window (during start-up) also asks the application to quit,
// which ends the event loops that start-up waits in. Later signals change nothing.
// Installs the handlers when CatchTermSignals has not; false when that fails.
bool EndOnTermSignal();

// Whether a signal has come, one that waits still unseen included: start-up asks it when it
// is over, to end at once.
bool TermSignalCame();

// The window whose closing ends the program, once start-up is over: after a signal it is
// closed once, when no modal window remains and the event loop runs at its top level.
// False when EndOnTermSignal fails.
bool CloseOnTermSignal(QWidget *window);
