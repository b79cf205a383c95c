// The recording file's name: a plain file name in the recording folder, and never one of the
// files the system itself reads (its settings files and their temporary save files, the
// libraries and the program).
#pragma once

#include <string>
#include <vector>

// Whether `Name` is a plain file name: not empty, no folder part, not "." or "..".
bool PlainFileName(const std::string &Name);

// Whether `Path` (a folder and a plain file name) is a file the system itself reads, where
// `SystemFiles` are its settings files and its library. By identity, where it exists: the
// program, every loaded shared object, or one of `SystemFiles`. By name, in the program's
// folder or the folder of one of `SystemFiles` (also when reached by another path): a shared
// object (the suffix in any letter case, as the device search matches it), the program, one
// of `SystemFiles`, or a temporary save file of one of them.
bool IsSystemFile(const std::string &Path, const std::vector<std::string> &SystemFiles);
