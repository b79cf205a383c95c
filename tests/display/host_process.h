// The sample host program run by a real-display test: started in a folder of its own with
// the files it is given there, its windows as the window manager lists them, and where the
// host's buttons are, so that the test can act on them as a user would.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "form1.h"
#include "recording_dialogs.h"
#include "test_files.h"
#include "test_paths.h"
#include "x_display.h"

extern char **environ;

constexpr int kAwaitWindowMs = 20000;  // generous: the machine may be busy with other tests

// Where the host's buttons are in its client area, from its own layout made in this process.
template <class Names>
std::map<std::string, QPoint> ButtonCentres(const Names &names) {
  RecordingDialogs quiet;  // the refused library's message
  TForm1 layout("no-such-capture-library.so");
  std::map<std::string, QPoint> centres;
  for (const char *name : names) {
    const QPushButton *b = layout.findChild<QPushButton *>(name);
    if (b) centres[name] = b->mapTo(&layout, b->rect().center());
  }
  return centres;
}

// Where the host's "Показать окно" 4 (the recording buffer dialog) is.
inline QPoint ShowWindowFourCentre() {
  const char *const names[] = {"BitBtn5"};
  return ButtonCentres(names).at("BitBtn5");
}

struct ShownWindow {
  std::string id, title;
};

// Windows of the process that the window manager shows.
inline std::vector<ShownWindow> WindowsOf(pid_t pid) {
  std::istringstream list(RunXTool({"wmctrl", "-lp"}).value_or(""));
  std::vector<ShownWindow> shown;
  for (std::string id, desktop, owner, machine, title; list >> id >> desktop >> owner >> machine;) {
    std::getline(list, title);
    if (owner == std::to_string(pid)) shown.push_back({id, title.substr(title.find_first_not_of(' '))});
  }
  return shown;
}

inline int ShownWindows(pid_t pid) { return static_cast<int>(WindowsOf(pid).size()); }

// The window of the process whose title begins with `title`, if the window manager shows it.
inline std::optional<std::string> WindowTitled(pid_t pid, const std::string &title) {
  for (const ShownWindow &w : WindowsOf(pid))
    if (w.title.rfind(title, 0) == 0) return w.id;
  return std::nullopt;
}

// The window of the process whose title begins with `title`, once the window manager shows
// it (at most kAwaitWindowMs, and not after the process has ended).
inline std::optional<std::string> AwaitWindow(pid_t pid, const std::string &title) {
  QElapsedTimer t;
  t.start();
  do {
    if (std::optional<std::string> id = WindowTitled(pid, title)) return id;
  } while (!WaitForExit(pid, 100) && t.elapsed() < kAwaitWindowMs);
  return std::nullopt;
}

// Whether the window manager has stopped showing the process's window titled `title`
// (within kAwaitWindowMs).
inline bool AwaitGone(pid_t pid, const std::string &title) {
  QElapsedTimer t;
  t.start();
  while (WindowTitled(pid, title))
    if (WaitForExit(pid, 100) || t.elapsed() > kAwaitWindowMs) return !WindowTitled(pid, title);
  return true;
}

// The program, started in a folder of its own with the files it is given there; killed if
// the test leaves it running.
class HostProcess {
 protected:
  ~HostProcess() {
    if (pid > 0 && !WaitForExit(pid, 0)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  void Copy(std::initializer_list<const char *> files) {
    for (const char *file : files) std::filesystem::copy_file(BinPath(file), dir.file(file));
  }

  // Starts the program in its folder, with its recording file in `tempDir`.
  bool Start(const std::string &tempDir) {
    std::vector<std::string> env = {"TMPDIR=" + tempDir};
    for (char **e = environ; *e; ++e)
      if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.push_back(*e);
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string program = dir.file("VidmoraTest");
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0;
  }

  TempDir dir;
  pid_t pid = 0;
};
