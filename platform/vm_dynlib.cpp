// dlopen-based loading; a plain file name is looked up in the program's folder first.
#include "vm_dynlib.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {
// Kept per thread, so a failure in one thread does not overwrite the text that another thread
// reads through LastLoadError.
thread_local std::string lastError;

// Only a regular file counts, so a folder of that name in the program's folder does not shadow the
// system search.
bool fileExists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

LibHandle LoadLibrary(const std::string &fileName) {
  if (fileName.empty()) {
    lastError = "empty file name";
    return nullptr;
  }
  std::string path = fileName;
  // A name with a slash goes to dlopen as given; a bare name found in ProgramDir is loaded from
  // there, otherwise it stays bare and dlopen searches the system path.
  if (fileName.find('/') == std::string::npos) {
    std::string local = ProgramDir() + fileName;
    if (fileExists(local)) path = local;
  }
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
  // later call.
  void *h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char *e = ::dlerror();
    // dlerror may give null, and then a text naming the file stands in.
    lastError = e ? e : "cannot load " + fileName;
  }
  return h;
}

void *GetProcAddress(LibHandle lib, const char *name) {
  if (!lib || !name) return nullptr;
  return ::dlsym(lib, name);
}

void FreeLibrary(LibHandle lib) {
  if (lib) ::dlclose(lib);
}

std::string LastLoadError() { return lastError; }

std::string ProgramPath() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so the count n bounds the string; an error or empty result gives
  // "".
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string ProgramDir() { return ExtractFilePath(ProgramPath()); }

std::string ModuleFileName(const void *address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || !info.dli_fname) return {};
  std::string name = info.dli_fname;
  // A name without a folder is taken as the main program's, so ProgramPath answers for it.
  if (name.empty() || name.find('/') == std::string::npos) return ProgramPath();
  char real[PATH_MAX];
  if (::realpath(name.c_str(), real)) return real;
  return name;
}

std::vector<std::string> LoadedModuleFiles() {
  std::vector<std::string> files;
  ::dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *out) {
        if (info->dlpi_name && info->dlpi_name[0] == '/')  // the program and the kernel's own have none
          static_cast<std::vector<std::string> *>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &files);
  return files;
}

std::string ExtractFilePath(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ChangeFileExt(const std::string &path, const std::string &ext) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // A dot only in a folder name is no suffix: "/a.b/c" with ".so" gives "/a.b/c.so", while
  // "/a/c.txt" gives "/a/c.so".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

}  // namespace plat
