// Bounded reads of regular files; temporary file + fsync + rename, with the old file's
// permissions kept and the leftovers of killed writes removed; a write in place where the
// folder takes no new file.
#include "vm_atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace plat {

namespace {
thread_local std::string lastError;

// A temporary file is named "<name>.saving-" and six letters or digits that mkstemp picks; a
// name no user would give a file of their own, since leftovers of that name are removed.
constexpr size_t kTempSuffixLen = 6;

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

std::string folderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Permissions for the new file: the old file's, or what a plain create would give.
mode_t modeFor(const struct stat *old) {
  if (old) return old->st_mode & 07777;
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

// Reads in pieces, so that a small file costs no buffer of the whole bound.
bool readUpTo(int fd, size_t limitBytes, std::string &bytes) {
  char piece[65536];
  while (bytes.size() < limitBytes) {
    ssize_t n = ::read(fd, piece, std::min(sizeof piece, limitBytes - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    bytes.append(piece, static_cast<size_t>(n));
  }
  return true;
}

// Makes the rename itself durable; a failure here does not undo a finished replacement.
void syncFolder(const std::string &path) {
  int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool isTempOf(const char *entry, const std::string &base) {
  const std::string prefix = base + kSaveTempInfix;
  const size_t n = std::strlen(entry);
  if (n != prefix.size() + kTempSuffixLen || prefix.compare(0, prefix.size(), entry, prefix.size()) != 0)
    return false;
  for (size_t i = n - kTempSuffixLen; i < n; ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

// Removes the temporary files of `target` that earlier writes of this user left when they
// were killed. A write in progress holds a lock on its temporary file, so a file that can be
// locked has no writer any more; only regular files of our own are looked at, never opened
// through a link.
void removeLeftovers(const std::string &target) {
  const std::string folder = folderOf(target), base = target.substr(target.rfind('/') + 1);
  DIR *dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent *e = ::readdir(dir)) {
    struct stat st, opened;
    if (!isTempOf(e->d_name, base) || ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    if (::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dirFd, e->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// Where no temporary file can be made beside it (a folder the user may not write, the files
// in it shared), the file is written over in place: a crash midway may leave a mixture, but
// it is the only save there is. A longer file is first grown to its new length, so that a
// full disk or a file size limit fails before a byte of the old contents has changed.
bool writeInPlace(const std::string &target, std::string_view bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail("cannot open " + target);
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 || fail("cannot look at " + target);
  if (ok && !S_ISREG(st.st_mode)) {  // what lies at the target changed since it was looked at
    errno = EINVAL;
    ok = fail(target + " is not a regular file");
  }
  const off_t length = static_cast<off_t>(bytes.size());
  if (ok && length > st.st_size && ::fallocate(fd, 0, 0, length) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
    ok = fail("no room to write " + target);
  ok = ok && (writeAll(fd, bytes) || fail("cannot write " + target));
  ok = ok && (::ftruncate(fd, length) == 0 || fail("cannot cut " + target + " to its new length"));
  ok = ok && (::fsync(fd) == 0 || fail("cannot flush " + target));
  ::close(fd);
  return ok;
}

// Whether the final target may be replaced: it is missing, or a regular file we may write.
bool replaceable(const std::string &target, struct stat &st, bool &exists) {
  exists = ::lstat(target.c_str(), &st) == 0;
  if (!exists) return errno == ENOENT || fail("cannot look at " + target);
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return fail(target + " is not a regular file");
  }
  return ::access(target.c_str(), W_OK) == 0 || fail("cannot replace " + target);
}
}  // namespace

bool ReadRegularFile(const std::string &path, size_t limitBytes, std::string &bytes, bool writable) {
  bytes.clear();
  // Looked at before it is opened, since opening a device or a pipe can block or act.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  // What was opened is checked too: the path may have been replaced in between.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readUpTo(fd, limitBytes, bytes);
  ::close(fd);
  return ok;
}

bool WriteFileAtomic(const std::string &path, std::string_view bytes) {
  const std::string target = targetOf(path);
  struct stat old;
  bool exists = false;
  if (!replaceable(target, old, exists)) return false;
  removeLeftovers(target);
  // mkstemp creates the file anew (O_EXCL), so a link planted at that name is not followed.
  // The lock is held until the rename: a locked temporary file is a write in progress, not
  // a leftover. Another save that came upon the file before it was locked took it for one
  // and removed it; a fresh one is made then.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = target + kSaveTempInfix + std::string(kTempSuffixLen, 'X');
    fd = ::mkstemp(temp.data());
    if (fd < 0 && exists) {
      const std::string why = "cannot create a file beside " + target + " (" + std::strerror(errno) + ")";
      if (writeInPlace(target, bytes)) return true;
      lastError = why + ", nor write it in place: " + lastError;
      return false;
    }
    if (fd < 0) return fail("cannot create a file beside " + target);
    struct stat made;
    ::flock(fd, LOCK_EX);
    if (::fstat(fd, &made) != 0 || made.st_nlink == 0) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return fail("cannot keep a file beside " + target);
  bool ok = ::fchmod(fd, modeFor(exists ? &old : nullptr)) == 0 || fail("cannot set permissions of " + temp);
  ok = ok && (writeAll(fd, bytes) || fail("cannot write " + temp));
  ok = ok && (::fsync(fd) == 0 || fail("cannot flush " + temp));
  // Looked at once more: what lies at the target may have changed while we wrote.
  ok = ok && replaceable(target, old, exists);
  ok = ok && (::rename(temp.c_str(), target.c_str()) == 0 || fail("cannot rename " + temp));
  if (!ok) ::unlink(temp.c_str());
  ::close(fd);  // the bytes are flushed and in place: a failing close changes neither
  if (ok) syncFolder(target);
  return ok;
}

std::string LastWriteError() { return lastError; }

}  // namespace plat
