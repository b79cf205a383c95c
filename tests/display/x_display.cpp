// The X server and window manager of a test program, and the X tools run on them.
#include "x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cstdlib>
#include <fstream>
#include <iterator>

extern char **environ;

namespace {

std::vector<char *> Argv(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

std::string LogPath(const char *name) {
  const char *tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
}

std::string ReadLog(const std::string &path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts a program that is killed when this process ends; its output goes to `log`, and
// `inheritFd` stays open in it.
pid_t StartServerProcess(const std::vector<std::string> &args, const std::string &log, int inheritFd = -1) {
  std::vector<char *> argv = Argv(args);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid < 0 ? 0 : pid;
  // The child: only calls that are safe between fork and exec.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out >= 0) dup2(out, STDOUT_FILENO), dup2(out, STDERR_FILENO);
  if (in >= 0) dup2(in, STDIN_FILENO);
  if (inheritFd >= 0) fcntl(inheritFd, F_SETFD, 0);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Asks the process to end, then makes it.
void EndProcess(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!WaitForExit(pid, 5000)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// Reads the display number that Xvfb writes once it takes connections.
std::optional<std::string> ReadDisplayNumber(int fd) {
  std::string digits;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < kWaitBoundMs) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    const ssize_t n = read(fd, &c, 1);
    if (n <= 0) break;  // the server ended without a display
    if (c == '\n') return digits.empty() ? std::nullopt : std::optional(digits);
    digits += c;
  }
  return std::nullopt;
}

}  // namespace

XDisplay::XDisplay(int width, int height) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error_ = "no pipe for the display number";
    return;
  }
  const std::string serverLog = LogPath("xvfb.log");
  server_ = StartServerProcess({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
                               serverLog, fds[1]);
  close(fds[1]);
  const std::optional<std::string> number = ReadDisplayNumber(fds[0]);
  close(fds[0]);
  if (!number) {
    error_ = "Xvfb did not start (package xvfb): " + ReadLog(serverLog);
    return;
  }
  name_ = ":" + *number;
  setenv("DISPLAY", name_.c_str(), 1);

  const std::string managerLog = LogPath("openbox.log");
  manager_ = StartServerProcess({"openbox", "--sm-disable"}, managerLog);
  // The manager has taken the screen once it announces itself on the root window.
  const ::testing::AssertionResult taken = AwaitChild(manager_, "openbox taking the screen " + name_, [] {
    return RunXTool({"wmctrl", "-m"}).has_value();
  });
  if (!taken) error_ = std::string(taken.message()) + " (packages openbox, wmctrl): " + ReadLog(managerLog);
}

XDisplay::~XDisplay() {
  EndProcess(manager_);
  EndProcess(server_);
}

std::optional<std::string> RunXTool(const std::vector<std::string> &args, int timeout_ms) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char *> argv = Argv(args);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  QElapsedTimer t;
  t.start();
  for (bool open = true; open && t.elapsed() < timeout_ms;) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      char buffer[4096];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<size_t>(n));
      open = n > 0;
    } else {
      RunEventsBriefly();
    }
  }
  close(fds[0]);
  const std::optional<int> status = WaitForExit(pid, static_cast<int>(std::max<qint64>(0, timeout_ms - t.elapsed())));
  if (!status) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
  return out;
}
