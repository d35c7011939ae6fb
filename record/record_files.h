// The file steps the match record needs, one implementation per platform
// (record_files_posix.cpp, record_files_windows.cpp). Names are plain ASCII, relative
// to the working folder.
#pragma once

#include <string>
#include <string_view>

namespace record_files {

enum class WriteFailure {
  kNone,
  kReadOnly,  // marked read-only, or the program may not write it (or its folder)
  kDiskFull,  // no room left on the disk
  kNotAFile,  // a folder (or a device, a pipe) has the name
  kOther,     // any other failure
};

// Adds `bytes` at the end of `path`, creating it when missing. When the file is new or
// empty `header` goes first; when its last line has no line end (edited by hand), one is
// added first, so the new row starts a line. What was there is never touched: a write
// that fails half-way is cut back off. Flushed to the disk before it returns.
WriteFailure Append(const std::string& path, std::string_view header, std::string_view bytes);

// Makes `bytes` the whole content of `path` in one step a crash cannot leave half done
// (a temporary file beside it, flushed, then renamed over it).
WriteFailure Replace(const std::string& path, std::string_view bytes);

// The content of a regular file of at most `limit` bytes; false when it is missing, not
// a regular file, larger, or cannot be read.
bool ReadSmallFile(const std::string& path, std::size_t limit, std::string& content);

// True when `path` is gone afterwards.
bool Remove(const std::string& path);

}  // namespace record_files
