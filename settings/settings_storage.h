// The file-system steps the settings file needs, one implementation per platform
// (settings_storage_posix.cpp, settings_storage_windows.cpp). Names are the program's
// CP932 bytes. settings.cpp decides how a save goes; these only carry out steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace settings_storage {

// Reads the start of a regular file into `buffer`: the number of bytes read, or -1 when
// the name is no regular file (a folder, a pipe or a device is refused without waiting
// on it) or reading fails.
long ReadRegularFile(const std::string& name, std::span<std::uint8_t> buffer);

// The file a save of `name` replaces: `name`, or on a platform with symbolic links the
// file they lead to, also when it does not exist yet. Empty when a link cannot be read
// or the links form a loop.
std::string ResolveSaveTarget(const std::string& name);

enum class TargetState {
  kMissing,   // nothing of that name: a save creates it
  kWritable,  // a regular file the program may write
  kReadOnly,  // a regular file marked read-only, or one the program may not write
  kUnusable,  // a folder, a device, or a name that cannot be looked at
};
TargetState InspectTarget(const std::string& path);

// The names in `folder` ("" is the working folder, else it ends with '/').
std::vector<std::string> FolderNames(const std::string& folder);

enum class NewFileResult {
  kWritten,        // created, written whole and flushed to the disk
  kNameTaken,      // something of that name exists already: nothing was touched
  kFolderRefused,  // the folder does not let the program create files
  kFailed,         // any other failure; a file that was created is removed again
};
// Creates `path` as a new file (never opening an existing one), writes `bytes` and
// flushes them to the disk. The new file takes the permissions (and, where the program
// may set it, the owner) of `model` when that exists.
NewFileResult WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes,
                           const std::string& model);

// Puts `from` in place of `to` in one step that a crash cannot leave half done, and
// makes the change itself durable.
bool PutInPlace(const std::string& from, const std::string& to);

bool RemoveFile(const std::string& path);

// This process's id, and whether another process of that id is running now.
unsigned long CurrentProcessId();
bool ProcessIsRunning(unsigned long id);

// An existing regular file opened for reading and writing in place, for folders in which
// no new file can be made.
struct RewritableFile;
struct RewritableFileCloser {
  void operator()(RewritableFile* file) const;
};
using RewritableFilePtr = std::unique_ptr<RewritableFile, RewritableFileCloser>;
// Null unless `path` is an existing regular file the program may write.
RewritableFilePtr OpenForRewrite(const std::string& path);
// The whole content; false when reading fails or the file is longer than `limit`.
bool ReadWhole(RewritableFile& file, std::size_t limit, std::vector<std::uint8_t>& content);
// Makes `bytes` the whole content (written from the start, the rest cut off) and flushes
// it to the disk.
bool Overwrite(RewritableFile& file, std::span<const std::uint8_t> bytes);

}  // namespace settings_storage
