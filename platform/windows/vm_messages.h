// Window messages: the synchronous send of a message to a form's handler, and letting the
// messages that wait in the queue run once.
#pragma once

#include <cstdint>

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

}  // namespace plat
