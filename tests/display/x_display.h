// A real X display of a test program's own: an X server (Xvfb) on a display number that the
// server picks itself, so that programs run side by side never meet, with a window manager
// (openbox) that frames, places and closes windows as on a desktop; and the X tools (xdotool,
// wmctrl) that act on it as a user would.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "wait_for.h"

class XDisplay {
 public:
  // Starts the server and the manager and waits until the manager has taken the screen.
  // Both end with the test program, also when it is killed.
  XDisplay(int width, int height);
  // Ends the manager, then the server.
  ~XDisplay();
  XDisplay(const XDisplay &) = delete;
  XDisplay &operator=(const XDisplay &) = delete;

  bool Ready() const { return error_.empty(); }
  // Why the display could not be started.
  const std::string &Error() const { return error_; }
  // ":N", for DISPLAY.
  const std::string &Name() const { return name_; }

 private:
  std::string name_, error_;
  pid_t server_ = 0, manager_ = 0;
};

// Runs an X tool with DISPLAY as it is now and waits for it (at most `timeout_ms`), running
// the test's own events meanwhile so that its windows can answer the window manager. The
// tool's standard output, or nothing when it failed or did not finish in time.
std::optional<std::string> RunXTool(const std::vector<std::string> &args, int timeout_ms = kWaitBoundMs);
