// VidmoraTest: the sample host program. Its window loads the capture library at start-up;
// closing the window, or SIGINT/SIGTERM at any moment, ends the program and closes the
// library.
#include <QApplication>
#include <cstdlib>

#include "form1.h"
#include "term_signal.h"

int main(int argc, char **argv) {
  CatchTermSignals();
  QApplication app(argc, argv);
  EndOnTermSignal();  // before start-up opens its dialogs: a signal cancels them
  TForm1 form;
  if (!form.Connected()) return EXIT_FAILURE;  // the refusal message has been shown
  if (TermSignalCame()) return EXIT_SUCCESS;   // the library closes with the window, unshown
  CloseOnTermSignal(&form);
  form.show();
  return app.exec();
}
