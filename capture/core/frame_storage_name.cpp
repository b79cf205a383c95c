// The recording file's name: which names the buffer takes and which files it never takes.
#include "frame_storage_name.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "vm_atomic_file.h"
#include "vm_dynlib.h"

namespace {

// A file's identity is its device and inode, so two paths that reach the same file, through a hard
// link or through a symbolic link that stat follows, compare equal here.
struct TFileId {
  dev_t Device;
  ino_t Inode;
  bool operator==(const TFileId &) const = default;
};

// Gives nothing for an empty path or when stat fails; a missing path then never matches a known
// file, because an empty optional is unequal to a filled one.
std::optional<TFileId> IdOf(const std::string &path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return std::nullopt;
  return TFileId{st.st_dev, st.st_ino};
}

std::string NamePart(const std::string &path) { return path.substr(plat::ExtractFilePath(path).size()); }

// The name must be longer than the suffix, so a name that is only the suffix is not taken as a
// library; letter case is ignored.
bool LibraryName(const std::string &name) {
  const size_t n = std::strlen(plat::kLibrarySuffix);
  return name.size() > n && strcasecmp(name.c_str() + name.size() - n, plat::kLibrarySuffix) == 0;
}

}  // namespace

bool PlainFileName(const std::string &Name) {
  return !Name.empty() && Name != "." && Name != ".." && Name.find('/') == std::string::npos &&
         Name.find('\0') == std::string::npos;
}

bool IsSystemFile(const std::string &Path, const std::vector<std::string> &SystemFiles) {
  std::vector<std::string> own = SystemFiles;
  own.push_back(plat::ProgramPath());
  if (const std::optional<TFileId> file = IdOf(Path)) {
    std::vector<std::string> known = own;
    for (const std::string &module : plat::LoadedModuleFiles()) known.push_back(module);
    // Identity is checked against the loaded modules as well as the program and the given files,
    // so a library is caught even under another name or folder.
    if (std::any_of(known.begin(), known.end(), [&](const std::string &k) { return IdOf(k) == file; })) return true;
  }
  const std::string dir = plat::ExtractFilePath(Path);
  // A path without a folder part is taken as being in the current folder.
  const std::optional<TFileId> folder = IdOf(dir.empty() ? "." : dir);
  const auto inFolder = [&](const std::string &k) { return folder && IdOf(plat::ExtractFilePath(k)) == folder; };
  // The name tests below apply only in a folder that holds the program or one of the given files,
  // compared by identity, so another path to the same folder still matches.
  if (!std::any_of(own.begin(), own.end(), inFolder)) return false;
  const std::string name = NamePart(Path);
  if (LibraryName(name)) return true;
  return std::any_of(own.begin(), own.end(), [&](const std::string &k) {
    const std::string ownName = NamePart(k);
    // Also matches a save file, one whose name starts with a known name followed by the save
    // infix; an empty known name matches nothing.
    return !ownName.empty() && (name == ownName || name.rfind(ownName + plat::kSaveTempInfix, 0) == 0);
  });
}
