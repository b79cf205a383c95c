// Waiting on the event loop in tests: runs events until a condition holds or time is up.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

template <class Pred>
bool WaitFor(Pred done, int timeout_ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < timeout_ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}
