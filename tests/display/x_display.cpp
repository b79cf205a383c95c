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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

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
  const int bound = TestDeadline::Cut(kWaitBoundMs);
  while (t.elapsed() < bound) {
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

// Where process `pid` and its threads are, from /proc: one line for each thread.
std::string ThreadStates(pid_t pid) {
  const std::string task = "/proc/" + std::to_string(pid) + "/task";
  std::string text;
  std::error_code error;
  for (const auto &thread : std::filesystem::directory_iterator(task, error)) {
    const std::string stat = ReadLog(thread.path() / "stat"), wchan = ReadLog(thread.path() / "wchan");
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    // After the name: state, ppid, pgrp, session, tty, tpgid, flags, 4 fault counts, utime, stime.
    std::istringstream fields(stat.substr(close + 1));
    std::string state, skip;
    long long utime = 0, stime = 0;
    fields >> state;
    for (int i = 0; i < 10; ++i) fields >> skip;
    fields >> utime >> stime;
    const double seconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    char line[512];
    std::snprintf(line, sizeof line, "  thread %s (%s): state %s, waiting in %s, %.2f s of processor time\n",
                  thread.path().filename().c_str(), stat.substr(open + 1, close - open - 1).c_str(), state.c_str(),
                  wchan.empty() || wchan == "0" ? "-" : wchan.c_str(), seconds);
    text += line;
  }
  return text;
}

// The end of `text`, at most `size` bytes.
std::string Tail(const std::string &text, size_t size) {
  return text.size() <= size ? text : "..." + text.substr(text.size() - size);
}

constexpr int kProbeBoundMs = 5000;   // one request to the X server: milliseconds when all is well
constexpr int kStackBoundMs = 20000;  // gdb attaching and printing the stacks of one process

const XDisplay *current = nullptr;

}  // namespace

const XDisplay *XDisplay::Current() { return current; }

std::string DescribeProcess(pid_t pid, const std::string &name, bool stack) {
  std::string text = name + " (process " + std::to_string(pid) + "): ";
  const std::optional<std::string> ended = Ended(pid);
  if (ended && *ended != "not a child") return text + "ended (" + *ended + ")\n";
  if (kill(pid, 0) != 0) return text + "does not run\n";
  text += "runs\n" + ThreadStates(pid);
  if (!stack) return text;
  const ToolRun gdb =
      RunTool({"gdb", "-p", std::to_string(pid), "-batch", "-nx", "-ex", "thread apply all bt"}, kStackBoundMs);
  if (gdb.ended == "not started") return text + "  (no stacks: gdb is not at hand)\n";
  // gdb's own chatter before the stacks is left out.
  const size_t first = gdb.output.find("\nThread ");
  return text + "  stacks (gdb: " + gdb.ended + "):\n" +
         Tail(first == std::string::npos ? gdb.output + gdb.errors : gdb.output.substr(first + 1), 12000);
}

std::string DescribeConnections(pid_t pid) {
  const ToolRun ss = RunTool({"ss", "-xpn"}, kProbeBoundMs);
  if (!ss.Succeeded()) return "  its connections: `ss -xpn` " + ss.ended + "\n";
  // Columns: type, state, two queues, local address and inode, peer address and inode, users.
  struct Socket {
    std::string address, peer, users;
  };
  std::map<std::string, Socket> byInode;
  std::vector<std::string> own;
  std::istringstream lines(ss.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    std::string type, state, rq, sq, address, inode, peerAddress, peer, users;
    if (!(f >> type >> state >> rq >> sq >> address >> inode >> peerAddress >> peer)) continue;
    std::getline(f, users);
    users.erase(0, users.find_first_not_of(' '));
    users.erase(users.find_last_not_of(' ') + 1);
    byInode[inode] = {address, peer, users};
    if (users.find("pid=" + std::to_string(pid) + ",") != std::string::npos) own.push_back(inode);
  }
  std::string text;
  for (const std::string &inode : own) {
    const auto other = byInode.find(byInode[inode].peer);
    if (other == byInode.end()) continue;
    text += "  its connection to " + other->second.address + " of " + other->second.users + "\n";
  }
  return text.empty() ? "  no connections\n" : text;
}

std::string DescribeDisplay() {
  if (!current) return "no X display of this program's own\n";
  const ToolRun probe = RunTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, kProbeBoundMs);
  std::string text = "load average: " + ReadLog("/proc/loadavg") + "the X server " + current->Name() +
                     " answers `xprop -root`: " + probe.ended + " after " + std::to_string(probe.elapsed_ms) +
                     " ms: " + probe.output + probe.errors + "\n";
  text += DescribeProcess(current->ServerPid(), "the X server Xvfb", !probe.Succeeded());
  text += "  its log: " + Tail(ReadLog(LogPath("xvfb.log")), 2000) + "\n";
  text += DescribeProcess(current->ManagerPid(), "the window manager openbox", true);
  text += "  its log: " + Tail(ReadLog(LogPath("openbox.log")), 2000) + "\n";
  return text;
}

XDisplay::XDisplay(int width, int height) : previous_(current) {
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

  // The manager announces itself on the root window early in its start-up, but a window
  // mapped before that start-up ends is never managed: it stays unmapped and unlisted. So the
  // display is ready once the manager runs its --startup command, which it does at that end.
  const std::string managerLog = LogPath("openbox.log"), started = LogPath(("openbox" + name_ + ".started").c_str());
  std::filesystem::remove(started);
  manager_ = StartServerProcess({"openbox", "--sm-disable", "--startup", "touch '" + started + "'"}, managerLog);
  const ::testing::AssertionResult taken = AwaitChild(manager_, "openbox starting up on " + name_, [&] {
    return std::filesystem::exists(started) && RunXTool({"wmctrl", "-m"}, kProbeBoundMs).has_value();
  });
  if (!taken) error_ = std::string(taken.message()) + " (packages openbox, wmctrl): " + ReadLog(managerLog);
  if (Ready()) current = this;
}

XDisplay::~XDisplay() {
  if (current == this) current = previous_;
  if (!name_.empty() && previous_) setenv("DISPLAY", previous_->Name().c_str(), 1);
  EndProcess(manager_);
  EndProcess(server_);
}

ToolRun RunTool(const std::vector<std::string> &args, int timeout_ms) {
  ToolRun run;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run.ended = "not started", run;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]), close(out[1]);
    return run.ended = "not started", run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char *> argv = Argv(args);
  timeout_ms = TestDeadline::Cut(timeout_ms);
  pid_t pid = 0;
  QElapsedTimer t;
  t.start();
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]), close(err[1]);
  if (spawned != 0) {
    close(out[0]), close(err[0]);
    return run.ended = "not started", run;
  }
  pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string *text[2] = {&run.output, &run.errors};
  while ((p[0].fd >= 0 || p[1].fd >= 0) && t.elapsed() < timeout_ms) {
    if (poll(p, 2, 0) <= 0) {
      RunEventsBriefly();
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || !p[i].revents) continue;
      char buffer[4096];
      const ssize_t n = read(p[i].fd, buffer, sizeof buffer);
      if (n > 0) text[i]->append(buffer, static_cast<size_t>(n));
      if (n <= 0) close(p[i].fd), p[i].fd = -1;  // a negative fd is left out by poll
    }
  }
  for (const pollfd &f : p)
    if (f.fd >= 0) close(f.fd);
  const std::optional<int> status = WaitForExit(pid, static_cast<int>(std::max<qint64>(0, timeout_ms - t.elapsed())));
  run.elapsed_ms = t.elapsed();
  if (!status) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    run.ended = "killed: still running after " + std::to_string(timeout_ms) + " ms";
  } else {
    run.ended = WIFEXITED(*status) ? "exit code " + std::to_string(WEXITSTATUS(*status))
                                   : "signal " + std::to_string(WTERMSIG(*status));
  }
  return run;
}

std::optional<std::string> RunXTool(const std::vector<std::string> &args, int timeout_ms) {
  const ToolRun run = RunTool(args, timeout_ms);
  return run.Succeeded() ? std::optional(run.output) : std::nullopt;
}
