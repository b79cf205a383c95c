// Settings files read and replaced as a whole. Reading takes only a regular file, without
// blocking and up to a bound; replacing writes the new contents to a temporary file in the
// same folder, flushes it to the disk and renames it over the old file, so that a full disk
// or a crash during the write leaves either the old file or the new one, never a mixture.
// Only a folder that takes no new file makes it write the old file over in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// A replacing write's temporary file is named after the file, this text and six letters or
// digits.
inline constexpr char kSaveTempInfix[] = ".saving-";

// At most `limitBytes` of the file at `path` into `bytes`. Only a regular file is opened (a
// symbolic link to one is followed); a pipe, device, socket or folder there is never
// opened and counts as missing. `writable` asks for read and write access, so that a file
// that may not be written counts as missing too. False, with `bytes` empty, when the file
// is missing or cannot be read.
bool ReadRegularFile(const std::string &path, size_t limitBytes, std::string &bytes, bool writable = false);

// Writes `bytes` as the new contents of `path`. A symbolic link is followed to a regular
// file, which is replaced; anything else at the final target (a device, a pipe, a socket, a
// folder, a link that leads nowhere) is left untouched and the write fails. When the folder
// takes no new file (the user may write the file but not its folder), an existing file is
// written over in place instead, and only that is not safe against a crash midway. False,
// with the old file untouched and no temporary file left behind, when neither works, a
// write or flush fails (a full disk included), or the old file may not be written (it is
// read-only). Temporary files that earlier writes of the same file left when they were
// killed are removed first.
bool WriteFileAtomic(const std::string &path, std::string_view bytes);
// Readable text of the last failure of WriteFileAtomic in this thread.
std::string LastWriteError();

}  // namespace plat
