// Folders, the file system that holds a folder (free and total bytes), the system's
// temporary folder, and write-through files read and written at 64-bit offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

struct DiskFigures {
  uint64_t freeBytes;   // available to this process
  uint64_t totalBytes;
};

// Figures of the file system that holds `folder`; false (and zeros) when it cannot be asked.
bool GetDiskFigures(const std::string &folder, DiskFigures *figures);
// Replaces the figures GetDiskFigures reports for every folder (tests, benchmarks); nullptr
// restores the system's own.
void SetDiskFiguresOverride(const DiskFigures *figures);

bool DirectoryExists(const std::string &dir);
// The mount point of the file system that holds `folder` (the drive a user sees), with a
// trailing "/"; "" when `folder` cannot be asked.
std::string MountPoint(const std::string &folder);
// `dir` with a trailing "/" ("" stays "").
std::string IncludeTrailingPathDelimiter(const std::string &dir);
// TMPDIR when it names a folder, else "/tmp/"; always with a trailing "/".
std::string SystemTempDir();

// Creates `name` anew for reading and writing, with every write reaching the disk before it
// returns, and locked against every other opener. The file gets the buffer's mark (an
// extended attribute, where the file system keeps them), so that a later run knows it as a
// buffer file. An existing regular file of that name is emptied and used when it bears the
// mark or `takeUnmarked` is set, unless another opener holds it: then it is left alone. A
// link at the name is never followed (it is replaced by a new file), and a device, pipe,
// socket or folder there is neither opened nor removed. Without `takeUnmarked`, anything at
// the name but a marked file is left as it is, and `*foreign` (when given) says so. Returns
// the descriptor, or -1.
int CreateWriteThroughFile(const std::string &name, bool takeUnmarked, bool *foreign = nullptr);
// Closes `fd` and removes `name` when it still names that file (a file put at the name
// since is not the one opened, and keeps its bytes).
void CloseAndDeleteFile(int fd, const std::string &name);
// All `sizeBytes` at `offsetBytes`, or false (disk full, file size limit, read error or end
// of file). Interrupted and partial transfers are continued.
bool WriteAt(int fd, const void *data, size_t sizeBytes, uint64_t offsetBytes);
bool ReadAt(int fd, void *data, size_t sizeBytes, uint64_t offsetBytes);

}  // namespace plat
