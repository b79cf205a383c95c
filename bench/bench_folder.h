// A folder of the benchmark program's own under the system's temporary folder, made when the
// object is and removed with everything in it when it goes, so that no file of another
// program (such as a recording buffer file of the default name) meets a benchmark's.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vmbench {

class TPrivateFolder {
 public:
  // `Name` begins the folder's name; empty Path() when it cannot be made.
  explicit TPrivateFolder(const std::string &Name) {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / (Name + ".XXXXXX")).string();
    if (!error && mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TPrivateFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TPrivateFolder(const TPrivateFolder &) = delete;
  TPrivateFolder &operator=(const TPrivateFolder &) = delete;

  const std::string &Path() const { return path_; }
  std::string File(const std::string &Name) const { return path_ + "/" + Name; }

 private:
  std::string path_;
};

}  // namespace vmbench
