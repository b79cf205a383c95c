// VidmoraTest: the sample host program. Its window loads the capture library at start-up;
// closing the window, or SIGINT/SIGTERM, ends the program and closes the library.
#include <QApplication>
#include <cstdlib>

#include "form1.h"
#include "term_signal.h"

int main(int argc, char **argv) {
  CatchTermSignals();  // a signal during start-up closes the window once the loop runs
  QApplication app(argc, argv);
  TForm1 form;
  if (!form.Connected()) return EXIT_FAILURE;  // the refusal message has been shown
  CloseOnTermSignal(&form);
  form.show();
  return app.exec();
}
