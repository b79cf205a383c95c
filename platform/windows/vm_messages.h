// Window messages: the synchronous send of a message to a form's handler, letting the
// messages that wait in the queue run once, and long work that lets them run meanwhile.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

class Form;

constexpr uint32_t WM_USER = 0x0400;

// One window message as its handler sees it; the handler may set Result.
struct Message {
  uint32_t Msg;
  intptr_t WParam;
  intptr_t LParam;
  intptr_t Result;
};

// Calls the form's handler for `msg` and returns its Result (0 when the form has none).
// In the form's own thread this is a direct call; from another thread the call is queued
// to the form's thread and the caller blocks until the handler has returned.
intptr_t SendMessage(Form *form, uint32_t msg, intptr_t wParam, intptr_t lParam);

// Runs the events that are waiting in this thread's queue, then returns.
void ProcessMessages();

// Runs the events that wait, user input aside (it stays queued), once, sockets looked at
// too. False once the application has been asked to quit (QCoreApplication::exit or quit),
// at once when that was before, or by one of the events it ran: such a request ends every
// event loop of the thread.
bool RunEventsUnlessQuitting();

// While the object lives, a memory commit (VirtualAlloc) lets the thread's events run before
// each of its slices (RunEventsUnlessQuitting) and stops once the application is asked to
// quit: a long commit then neither keeps the program from answering a signal nor holds up
// its end. Without an application it changes nothing.
class CommitAnswersEvents {
 public:
  CommitAnswersEvents();
  ~CommitAnswersEvents();
  CommitAnswersEvents(const CommitAnswersEvents &) = delete;
  CommitAnswersEvents &operator=(const CommitAnswersEvents &) = delete;
  // Whether it stopped a commit.
  bool Stopped() const { return stopped_; }

 private:
  bool installed_ = false;
  bool stopped_ = false;
  std::function<bool()> outer_;  // the gate it replaced
};

}  // namespace plat
