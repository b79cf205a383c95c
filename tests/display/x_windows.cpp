// Windows of programs on the test display, clicks on them and waits for what those bring.
// The window list and the input come from the X tools, as a user's would; where windows are
// and which one lies under the pointer is asked of the X server over the test's own
// connection.
#include "x_windows.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "wait_for.h"
#include "x_display.h"

#include <X11/Xlib.h>  // last: its macros (None, Bool, ...) would meet Qt's names

namespace {

constexpr int kProbeIntervalMs = 100;  // between two runs of an X tool or screen grabs in a wait

// A condition that costs a process or a screen grab, asked at most every kProbeIntervalMs
// (a wait asks after every event).
template <class Probe>
auto Paced(Probe probe) {
  return [probe, since = QElapsedTimer()]() mutable {
    if (since.isValid() && since.elapsed() < kProbeIntervalMs) return false;
    since.start();
    return probe();
  };
}

// The window listings of this program: the last one, and how many there were, how many failed
// or ran out of time, and the longest, since the last wait for windows began.
struct Listings {
  ToolRun last;
  int runs = 0, failed = 0;
  long long longest_ms = 0;
};
Listings &listings() {
  static Listings l;
  return l;
}

template <class Pred, class Seen>
::testing::AssertionResult AwaitOf(pid_t pid, const std::string &what, Pred done, Seen seen) {
  listings() = {};
  return AwaitSeen(pid, what, Paced(done), seen);
}
template <class Pred>
::testing::AssertionResult AwaitOf(pid_t pid, const std::string &what, Pred done) {
  return AwaitOf(pid, what, done, NothingSeen);
}

struct ListedWindow {
  ShownWindow window;
  std::string pid;
};

// A listing answers in milliseconds; one that does not (a server that does not answer, a
// window gone while it is read) is run again, a few times.
constexpr int kListingBoundMs = 5000;
constexpr int kListingRuns = 3;

// Every window that the window manager shows; none when no listing succeeded.
std::vector<ListedWindow> ListedWindows() {
  Listings &l = listings();
  for (int run = 0; run < kListingRuns; ++run) {
    l.last = RunTool({"wmctrl", "-lp"}, kListingBoundMs);
    ++l.runs;
    l.longest_ms = std::max(l.longest_ms, l.last.elapsed_ms);
    if (l.last.Succeeded()) break;
    ++l.failed;
  }
  std::istringstream list(l.last.Succeeded() ? l.last.output : "");
  std::vector<ListedWindow> listed;
  for (std::string id, desktop, owner, machine, title; list >> id >> desktop >> owner >> machine;) {
    std::getline(list, title);
    const size_t start = title.find_first_not_of(' ');
    listed.push_back({{id, start == std::string::npos ? "" : title.substr(start)}, owner});
  }
  return listed;
}

// The windows of a process that a wait saw last.
std::string Listing(const std::vector<ShownWindow> &windows) {
  std::string text = std::to_string(windows.size()) + " shown";
  for (const ShownWindow &w : windows) text += ", \"" + w.title + "\"";
  return text;
}

xcb_connection_t *Connection() {
  const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t *c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

xcb_window_t WindowId(const std::string &id) { return static_cast<xcb_window_t>(std::strtoul(id.c_str(), nullptr, 0)); }

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// The child of the root that holds `w`: the frame that the window manager gave it. 0 when
// there is no such window.
xcb_window_t TopLevelOf(xcb_connection_t *c, xcb_window_t w) {
  while (w) {
    const ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &std::free);
    if (!tree) return 0;
    if (tree->parent == tree->root) return w;
    w = tree->parent;
  }
  return 0;
}

// The key code that gives `sym` without modifiers; 0 when no key does.
xcb_keycode_t KeyCodeOf(xcb_connection_t *c, xcb_keysym_t sym) {
  const xcb_setup_t *setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  const ReplyPtr<xcb_get_keyboard_mapping_reply_t> map(
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr),
      &std::free);
  if (!map || !map->keysyms_per_keycode) return 0;
  const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map.get());
  for (int k = 0; k < count; ++k)
    if (syms[k * map->keysyms_per_keycode] == sym) return xcb_keycode_t(setup->min_keycode + k);
  return 0;
}

// Where the pointer is on the screen, and the child of the root under it.
struct Pointer {
  QPoint at;
  xcb_window_t top = 0;
};
Pointer PointerNow(xcb_connection_t *c) {
  const ReplyPtr<xcb_query_pointer_reply_t> pointer(
      xcb_query_pointer_reply(c, xcb_query_pointer(c, Root(c)), nullptr), &std::free);
  return pointer ? Pointer{{pointer->root_x, pointer->root_y}, pointer->child} : Pointer{{-1, -1}, 0};
}

// The window that the window manager shows in the frame `top`, for a failure message.
std::string NameOfTopLevel(xcb_connection_t *c, xcb_window_t top) {
  for (const ListedWindow &w : ListedWindows())
    if (TopLevelOf(c, WindowId(w.window.id)) == top)
      return "the window \"" + w.window.title + "\" of process " + w.pid;
  return top ? "an unlisted window (a menu or tooltip?)" : "no window";
}

}  // namespace

std::vector<ShownWindow> WindowsOf(pid_t pid) {
  std::vector<ShownWindow> shown;
  for (const ListedWindow &w : ListedWindows())
    if (w.pid == std::to_string(pid)) shown.push_back(w.window);
  return shown;
}

::testing::AssertionResult AwaitWindow(pid_t pid, const std::string &title, std::string *id) {
  std::vector<ShownWindow> shown;
  return AwaitOf(
      pid, "the window \"" + title + "\"",
      [&] {
        shown = WindowsOf(pid);
        for (const ShownWindow &w : shown)
          if (w.title.rfind(title, 0) == 0) {
            if (id) *id = w.id;
            return true;
          }
        return false;
      },
      [&] { return Listing(shown); });
}

::testing::AssertionResult AwaitWindowCount(pid_t pid, size_t count) {
  std::vector<ShownWindow> shown;
  return AwaitOf(
      pid, std::to_string(count) + " windows shown",
      [&] {
        shown = WindowsOf(pid);
        return shown.size() == count;
      },
      [&] { return Listing(shown); });
}

::testing::AssertionResult AwaitNoWindow(pid_t pid, const std::string &title) {
  std::vector<ShownWindow> shown;
  return AwaitOf(
      pid, "no window \"" + title + "\"",
      [&] {
        shown = WindowsOf(pid);
        for (const ShownWindow &w : shown)
          if (w.title.rfind(title, 0) == 0) return false;
        return listings().last.Succeeded();  // not when there was no listing
      },
      [&] { return Listing(shown); });
}

QRect FrameArea(const std::string &id) {
  xcb_connection_t *c = Connection();
  const xcb_window_t frame = c ? TopLevelOf(c, WindowId(id)) : 0;
  if (!frame || frame == WindowId(id)) return {};  // not framed (yet)
  const ReplyPtr<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr),
                                             &std::free);
  if (!g) return {};
  return QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
}

QRect ClientArea(const std::string &id) {
  xcb_connection_t *c = Connection();
  if (!c) return {};
  const xcb_window_t w = WindowId(id);
  const ReplyPtr<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr),
                                                &std::free);
  const ReplyPtr<xcb_translate_coordinates_reply_t> at(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, Root(c), 0, 0), nullptr), &std::free);
  if (!size || !at) return {};
  return QRect(at->dst_x, at->dst_y, size->width, size->height);
}

QImage OnScreen(const QRect &area) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

int PixelsOtherThan(const QImage &shot, QRgb color, QPoint *first) {
  int n = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) != (color & 0xFFFFFF) && n++ == 0 && first) *first = QPoint(x, y);
  return n;
}

::testing::AssertionResult AwaitOnScreen(pid_t pid, const std::string &what, const QRect &area,
                                         const std::function<bool(const QImage &)> &shows) {
  return AwaitOf(pid, what, [&] { return shows(OnScreen(area)); });
}

::testing::AssertionResult AwaitDrawn(pid_t pid, const std::string &id) {
  const QRgb window = QGuiApplication::palette().color(QPalette::Window).rgb();
  return AwaitOf(pid, "window " + id + " drawn", [&] {
    const QRect client = ClientArea(id);
    return !client.isEmpty() && PixelsOtherThan(OnScreen(QRect(client.topLeft(), QSize(1, 1))), window) == 0;
  });
}

::testing::AssertionResult Click(const std::string &id, QPoint at, const std::string &control) {
  xcb_connection_t *c = Connection();
  if (!c) return ::testing::AssertionFailure() << "no X connection of the test's own";
  const QRect client = ClientArea(id);
  if (client.isEmpty()) return ::testing::AssertionFailure() << "no window " << id;
  const std::string x = std::to_string(at.x()), y = std::to_string(at.y());
  // (xdotool's --sync would wait 15 s for a pointer that is already there.)
  Pointer pointer;
  ::testing::AssertionResult moved = Step(
      "moving the pointer", [&] { return XDo({"xdotool", "mousemove", "--window", id, x, y}); },
      [&] {
        return Await("the pointer on \"" + control + "\"",
                     [&] { return (pointer = PointerNow(c)).at == client.topLeft() + at; });
      });
  if (!moved) return moved;
  if (pointer.top != TopLevelOf(c, WindowId(id)))
    return ::testing::AssertionFailure() << "\"" << control << "\" (" << x << ", " << y << " in window " << id
                                         << ") is covered by " << NameOfTopLevel(c, pointer.top);
  return XDo({"xdotool", "click", "1"});
}

::testing::AssertionResult XDo(const std::vector<std::string> &args) {
  if (RunXTool(args)) return ::testing::AssertionSuccess();
  std::string command;
  for (const std::string &a : args) command += (command.empty() ? "" : " ") + a;
  return ::testing::AssertionFailure() << "`" << command << "` failed";
}

::testing::AssertionResult XDoOn(const std::string &id, const std::vector<std::string> &command) {
  std::vector<std::string> args = {"xdotool", "windowactivate", "--sync", id};
  args.insert(args.end(), command.begin(), command.end());
  return XDo(args);
}

::testing::AssertionResult SendKey(const std::string &id, const std::string &key) {
  xcb_connection_t *c = Connection();
  if (!c) return ::testing::AssertionFailure() << "no X connection of the test's own";
  const KeySym sym = XStringToKeysym(key.c_str());
  const xcb_keycode_t code = sym == NoSymbol ? 0 : KeyCodeOf(c, xcb_keysym_t(sym));
  if (!code) return ::testing::AssertionFailure() << "no key \"" << key << "\" on the X keyboard";
  const xcb_window_t w = WindowId(id);
  for (const auto &[type, mask] : {std::pair{XCB_KEY_PRESS, XCB_EVENT_MASK_KEY_PRESS},
                                   std::pair{XCB_KEY_RELEASE, XCB_EVENT_MASK_KEY_RELEASE}}) {
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.detail = code;
    event.time = XCB_CURRENT_TIME;
    event.root = Root(c);
    event.event = w;
    event.same_screen = 1;
    const xcb_void_cookie_t sent = xcb_send_event_checked(c, 0, w, mask, reinterpret_cast<const char *>(&event));
    if (xcb_generic_error_t *error = xcb_request_check(c, sent)) {
      const int errorCode = error->error_code;
      std::free(error);
      return ::testing::AssertionFailure() << "the X server refused \"" << key << "\" for window " << id
                                           << " (error " << errorCode << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// The windows of process `pid` on the X server, whether the window manager lists them or
// not, with their names and whether they are mapped.
std::string ServerWindowsOf(pid_t pid) {
  const ToolRun search = RunTool({"xdotool", "search", "--pid", std::to_string(pid)}, kListingBoundMs);
  std::istringstream ids(search.output);
  std::string text = "  its windows on the X server (`xdotool search --pid`: " + search.ended + "):\n";
  for (std::string id; ids >> id;) {
    std::istringstream info(RunTool({"xwininfo", "-id", id}, kListingBoundMs).output);
    std::string line, said = "    " + id;
    while (std::getline(info, line))
      if (const size_t at = line.find("Window id: "); at != std::string::npos)
        said = "    " + line.substr(at + 11);  // its id and name
      else if (line.find("Map State:") != std::string::npos || line.find("Override Redirect") != std::string::npos)
        said += "," + line;
    text += said + "\n";
  }
  return text;
}

std::string WaitReport(pid_t pid) {
  std::string text =
      pid ? DescribeProcess(pid, "the program", true) + DescribeConnections(pid) + ServerWindowsOf(pid) : "";
  text += DescribeDisplay();
  const Listings &l = listings();
  text += "window listings (`wmctrl -lp`, each bounded by " + std::to_string(kListingBoundMs) +
          " ms) since the wait began: " + std::to_string(l.runs) + ", " + std::to_string(l.failed) +
          " failed, the longest " + std::to_string(l.longest_ms) + " ms; the last: " + (l.runs ? l.last.ended : "none") +
          " after " + std::to_string(l.last.elapsed_ms) + " ms, it printed:\n" + l.last.output + l.last.errors;
  return text;
}
