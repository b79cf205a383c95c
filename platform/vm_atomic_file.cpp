// Temporary file + fsync + rename, with the old file's permissions kept.
#include "vm_atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {
thread_local std::string lastError;

bool fail(const std::string &what) {
  lastError = what + ": " + std::strerror(errno);
  return false;
}

// The file a path finally names (symbolic links followed); the path itself when it does not
// exist yet.
std::string targetOf(const std::string &path) {
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real)) return real;
  return path;
}

// Permissions for the new file: the old file's, or what a plain create would give.
mode_t modeFor(const std::string &path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool writeAll(int fd, std::string_view bytes) {
  const char *p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; a failure here does not undo a finished replacement.
void syncFolder(const std::string &path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

bool WriteFileAtomic(const std::string &path, std::string_view bytes) {
  const std::string target = targetOf(path);
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
    return fail("cannot replace " + target);
  std::string temp = target + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("cannot create a file beside " + target);
  bool ok = ::fchmod(fd, modeFor(target)) == 0 || fail("cannot set permissions of " + temp);
  ok = ok && (writeAll(fd, bytes) || fail("cannot write " + temp));
  ok = ok && (::fsync(fd) == 0 || fail("cannot flush " + temp));
  if (::close(fd) != 0 && ok) ok = fail("cannot close " + temp);
  ok = ok && (::rename(temp.c_str(), target.c_str()) == 0 || fail("cannot rename " + temp));
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  syncFolder(target);
  return true;
}

std::string LastWriteError() { return lastError; }

}  // namespace plat
