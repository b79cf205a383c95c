// Replacing a file as a whole: the new contents go to a temporary file in the same folder,
// are flushed to the disk and then renamed over the old file, so that a full disk or a
// crash during the write leaves either the old file or the new one, never a mixture.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Writes `bytes` as the new contents of `path`. False, with the old file untouched and no
// temporary file left behind, when the folder cannot take a new file, a write or flush
// fails (a full disk included), or the old file may not be written (it is read-only).
// A symbolic link is followed: the file it names is replaced.
bool WriteFileAtomic(const std::string &path, std::string_view bytes);
// Readable text of the last failure of WriteFileAtomic in this thread.
std::string LastWriteError();

}  // namespace plat
