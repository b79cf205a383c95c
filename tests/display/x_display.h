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
  // Starts the server and the manager and waits until the manager has started up, so that
  // it manages every window shown from then on. Both end with the test program, also when
  // it is killed. DISPLAY names this display from then on (and the one before once it ends).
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
  pid_t ServerPid() const { return server_; }
  pid_t ManagerPid() const { return manager_; }
  // The display started last that has not ended; nullptr when none.
  static const XDisplay *Current();

 private:
  std::string name_, error_;
  pid_t server_ = 0, manager_ = 0;
  const XDisplay *previous_ = nullptr;  // Current() before this one
};

// A program run by RunTool, as it ended.
struct ToolRun {
  std::string output, errors;  // what it wrote on its standard output and standard error
  std::string ended;           // "exit code 0", "signal 11", "killed: still running after 5 s", "not started"
  long long elapsed_ms = 0;
  bool Succeeded() const { return ended == "exit code 0"; }
};

// Runs a program with DISPLAY as it is now and waits for it (at most `timeout_ms`, then kills
// it), running the test's own events meanwhile so that its windows can answer the window
// manager.
ToolRun RunTool(const std::vector<std::string> &args, int timeout_ms);

// Runs an X tool with DISPLAY as it is now and waits for it (at most `timeout_ms`), running
// the test's own events meanwhile so that its windows can answer the window manager. The
// tool's standard output, or nothing when it failed or did not finish in time.
std::optional<std::string> RunXTool(const std::vector<std::string> &args, int timeout_ms = kWaitBoundMs);

// What process `pid` (called `name`) is doing, for a failure: whether it runs or how it
// ended, the state of each of its threads, the processor time it has used and the kernel
// function each thread waits in; with `stack`, the threads' stacks when gdb is at hand.
std::string DescribeProcess(pid_t pid, const std::string &name, bool stack);

// The local connections of process `pid`, for a failure: for each, the address and the
// process at the other end (which X server a program is connected to).
std::string DescribeConnections(pid_t pid);

// The X server and window manager of XDisplay::Current(), for a failure: both processes
// (with the manager's stacks, and the server's when it does not answer), whether the server
// answers a request and how fast, and the end of each one's log.
std::string DescribeDisplay();
