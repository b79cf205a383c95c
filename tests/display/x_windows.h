// Windows on the test display and the steps a test takes on them: the windows a program
// shows (as the window manager lists them), where a window's client area is, what the screen
// shows there, a click on a control that checks that no other window covers it, and waits
// for what such an action must bring.
//
// Each step is an action, then a wait for what it brings, before the next action (Step and
// Await in wait_for.h; every wait is bounded by kWaitBoundMs only as a safety net):
//
//   std::string host;
//   ASSERT_TRUE(AwaitWindow(pid, "Пример использования библиотеки", &host));
//   ASSERT_TRUE(AwaitDrawn(pid, host));
//   ASSERT_TRUE(Step("clicking \"Показать окно\" 2", [&] { return Click(host, at, "BitBtn3"); },
//                    [&] { return AwaitWindow(pid, "Гистограмма распределения уровня сигнала"); }));
//
// `pid` is the program that shows the windows, a child of the test, so that a wait fails at
// once when it has ended; 0 stands for the test program's own windows.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

struct ShownWindow {
  std::string id;  // as the X tools take it ("0x00400006")
  std::string title;
};

// The windows that process `pid` shows, as the window manager lists them (oldest first).
std::vector<ShownWindow> WindowsOf(pid_t pid);

// Until `pid` shows a window whose title begins with `title`; `id` gets that window's id. The
// failure lists the windows shown.
::testing::AssertionResult AwaitWindow(pid_t pid, const std::string &title, std::string *id = nullptr);
// Until `pid` shows `count` windows.
::testing::AssertionResult AwaitWindowCount(pid_t pid, size_t count);
// Until `pid` shows no window whose title begins with `title`.
::testing::AssertionResult AwaitNoWindow(pid_t pid, const std::string &title);

// What a wait that timed out saw (for WaitTimeoutReport): where the child `pid` (0: none) is,
// with its stacks; the display's server and window manager; the window listings of the wait.
std::string WaitReport(pid_t pid);

// The client area of window `id` (an X tool's id, or a window's winId() as a number) in
// screen coordinates; empty when there is no such window.
QRect ClientArea(const std::string &id);

// The frame that the window manager gave window `id`, title bar included, in screen
// coordinates; empty when there is no such window or the window manager has not framed it
// (yet).
QRect FrameArea(const std::string &id);

// What the screen shows in `area` (screen coordinates), whichever program's window is there.
QImage OnScreen(const QRect &area);
// How many pixels of `shot` are not `color`; `first` gets the place of the first one.
int PixelsOtherThan(const QImage &shot, QRgb color, QPoint *first = nullptr);

// Until the screen in `area` shows what `shows` looks for, drawn by `pid`.
::testing::AssertionResult AwaitOnScreen(pid_t pid, const std::string &what, const QRect &area,
                                         const std::function<bool(const QImage &)> &shows);
// Until window `id` of `pid` has drawn itself: the top left corner of its client area shows
// the window colour (Qt's programs share one palette), not what was there before.
::testing::AssertionResult AwaitDrawn(pid_t pid, const std::string &id);

// A click of the first button at `at` in the client area of window `id`, where the control
// `control` is, once the pointer is there. Fails, naming the window in the way, when another
// window covers that place: a test places its windows away from the controls it clicks. Two
// clicks at one place within the double-click time are a double click, as a user's are.
::testing::AssertionResult Click(const std::string &id, QPoint at, const std::string &control);

// Runs an X tool as a step's action (RunXTool); the failure names the command.
::testing::AssertionResult XDo(const std::vector<std::string> &args);
// Runs xdotool `command` (with its arguments, such as "key", "Return") on window `id`, made
// active first as a click on it would make it, so that keys go where a user's would.
::testing::AssertionResult XDoOn(const std::string &id, const std::vector<std::string> &command);
// Sends the key `key` (an X key name: "Return", "Down"), its press and its release, to window
// `id` itself as X events, as a program may send them, whichever window has the focus.
// (xdotool's `key --window` sends each to the focused window through the server instead, so
// a press that closes the window leaves its release elsewhere and the key held down.)
::testing::AssertionResult SendKey(const std::string &id, const std::string &key);
