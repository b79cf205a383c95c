// Folders, file system figures, the temporary folder and write-through files.
#include "vm_disk.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace plat {

namespace {

std::optional<DiskFigures> figuresOverride;

// Runs `step(done)` (one read or write of the rest) until all bytes moved; false on an
// error or when a step moves nothing.
template <class Step>
bool TransferAll(size_t sizeBytes, Step step) {
  size_t done = 0;
  while (done < sizeBytes) {
    ssize_t moved = step(done);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) return false;
    done += size_t(moved);
  }
  return true;
}

}  // namespace

bool GetDiskFigures(const std::string &folder, DiskFigures *figures) {
  *figures = DiskFigures{0, 0};
  if (figuresOverride) {
    *figures = *figuresOverride;
    return true;
  }
  struct statvfs fs;
  if (folder.empty() || statvfs(folder.c_str(), &fs) != 0) return false;
  figures->freeBytes = uint64_t(fs.f_bavail) * fs.f_frsize;
  figures->totalBytes = uint64_t(fs.f_blocks) * fs.f_frsize;
  return true;
}

void SetDiskFiguresOverride(const DiskFigures *figures) {
  figuresOverride.reset();
  if (figures) figuresOverride = *figures;
}

bool DirectoryExists(const std::string &dir) {
  struct stat st;
  return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string MountPoint(const std::string &folder) {
  char *resolved = folder.empty() ? nullptr : realpath(folder.c_str(), nullptr);
  if (!resolved) return "";
  std::string path = resolved;
  free(resolved);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "";
  // Climb while the parent lies on the same device.
  while (path != "/") {
    const size_t slash = path.find_last_of('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    struct stat up;
    if (stat(parent.c_str(), &up) != 0 || up.st_dev != st.st_dev) break;
    path = parent;
  }
  return IncludeTrailingPathDelimiter(path);
}

std::string IncludeTrailingPathDelimiter(const std::string &dir) {
  return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

std::string SystemTempDir() {
  const char *tmpdir = std::getenv("TMPDIR");
  if (tmpdir && DirectoryExists(tmpdir)) return IncludeTrailingPathDelimiter(tmpdir);
  return "/tmp/";
}

namespace {
constexpr int kBufferFileFlags = O_RDWR | O_DSYNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// The extended attribute that marks a file the buffer made.
constexpr char kBufferMark[] = "user.vidmora.recording";

bool Marked(int fd) { return fgetxattr(fd, kBufferMark, nullptr, 0) >= 0; }

// Whether the name holds a marked file; a link, which bears no mark of its own, is not one.
bool NameMarked(const std::string &name) { return lgetxattr(name.c_str(), kBufferMark, nullptr, 0) >= 0; }

// Opens the file with the buffer's flags, locked against every other opener; -1 otherwise.
int OpenLocked(const std::string &name, int extraFlags) {
  const int fd = open(name.c_str(), kBufferFileFlags | O_CREAT | extraFlags, 0666);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Opens a regular file of that name that is ours and has no other name, locked against every
// other opener, or creates one; -1 when something else lies there, the file is in use, or
// (without `takeUnmarked`) what lies there is not a marked file. A link at the name is never
// followed: the link itself is removed, and so is a file of another user or one that has more
// than one name (its owner and its other names keep its contents).
int OpenOwnRegularFile(const std::string &name, bool takeUnmarked, bool *foreign) {
  struct stat st;
  bool existing = false;
  if (lstat(name.c_str(), &st) == 0) {
    if (!takeUnmarked && !NameMarked(name)) {
      *foreign = true;
      return -1;
    }
    if (S_ISLNK(st.st_mode)) unlink(name.c_str());
    else if (!S_ISREG(st.st_mode)) return -1;  // a device, a pipe, a socket or a folder is not ours
    else existing = true;
  }
  // A name found free is taken only while it still is.
  int fd = OpenLocked(name, existing ? 0 : O_EXCL);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  // The file held now is looked at again: another may have been put at the name since.
  if (existing && !takeUnmarked && !Marked(fd)) {
    close(fd);
    *foreign = true;
    return -1;
  }
  if (st.st_nlink != 1 || st.st_uid != geteuid()) {
    unlink(name.c_str());
    close(fd);
    fd = OpenLocked(name, O_EXCL);
  }
  if (fd >= 0) fsetxattr(fd, kBufferMark, "", 0, 0);  // a file system without attributes keeps no mark
  return fd;
}
}  // namespace

int CreateWriteThroughFile(const std::string &name, bool takeUnmarked, bool *foreign) {
  bool unmarked = false;
  // Truncation waits for the lock, so a file another opener holds keeps its contents.
  const int fd = OpenOwnRegularFile(name, takeUnmarked, &unmarked);
  if (foreign) *foreign = unmarked;
  if (fd < 0) return -1;
  if (ftruncate(fd, 0) != 0) {
    close(fd);
    unlink(name.c_str());
    return -1;
  }
  return fd;
}

void CloseAndDeleteFile(int fd, const std::string &name) {
  if (fd < 0) return;
  struct stat held, named;
  if (fstat(fd, &held) == 0 && lstat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
      held.st_ino == named.st_ino)
    unlink(name.c_str());
  close(fd);
}

bool WriteAt(int fd, const void *data, size_t sizeBytes, uint64_t offsetBytes) {
  const char *bytes = static_cast<const char *>(data);
  return TransferAll(sizeBytes, [&](size_t done) {
    return pwrite(fd, bytes + done, sizeBytes - done, off_t(offsetBytes + done));
  });
}

bool ReadAt(int fd, void *data, size_t sizeBytes, uint64_t offsetBytes) {
  char *bytes = static_cast<char *>(data);
  return TransferAll(sizeBytes, [&](size_t done) {
    return pread(fd, bytes + done, sizeBytes - done, off_t(offsetBytes + done));
  });
}

}  // namespace plat
