// Loading shared objects by file name, binding entries by name, and the paths of modules.
#pragma once

#include <string>
#include <vector>

namespace plat {

using LibHandle = void *;

// File name suffix of the shared objects: the libraries' file names end in it, and the
// device libraries are found by it.
inline constexpr char kLibrarySuffix[] = ".so";

// Loads a shared object. A name without a folder is looked up in the program's folder
// first, then along the system's search path. Returns nullptr on failure.
LibHandle LoadLibrary(const std::string &fileName);
// The address of an exported entry, or nullptr.
void *GetProcAddress(LibHandle lib, const char *name);
void FreeLibrary(LibHandle lib);
// Readable text of the last loading failure of this thread.
std::string LastLoadError();

// Full path of the running program, and its folder with a trailing "/".
std::string ProgramPath();
std::string ProgramDir();
// Full path of the shared object (or program) that contains `address`.
std::string ModuleFileName(const void *address);
// The files of the shared objects loaded in this process, as the loader names them.
std::vector<std::string> LoadedModuleFiles();

// Folder part of a path, with its trailing "/" ("" when there is none).
std::string ExtractFilePath(const std::string &path);
// Path with its suffix (from the last "." of the file name) replaced by `ext`.
std::string ChangeFileExt(const std::string &path, const std::string &ext);

}  // namespace plat
