// The match record's file steps on Linux: O_APPEND, fsync, rename and the folder's fsync.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "record/record_files.h"

namespace record_files {
namespace {

WriteFailure FailureOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return WriteFailure::kReadOnly;
    case ENOSPC:
    case EDQUOT:
      return WriteFailure::kDiskFull;
    case EISDIR:
    // A non-blocking, write-only open of a pipe that has no reader fails with this.
    case ENXIO:
      return WriteFailure::kNotAFile;
    default:
      return WriteFailure::kOther;
  }
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    // Interrupted by a signal before anything was written: the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes sets no errno, so it is reported as a full disk instead of being
      // retried for ever.
      error = written < 0 ? errno : ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A file nobody may write is left alone, also by the superuser, whom permissions do not
// stop: the operator marked it so.
WriteFailure InspectExisting(const std::string& path) {
  struct stat status;
  // A missing file is no failure here, and for any other cause the open that follows reports the
  // reason.
  if (stat(path.c_str(), &status) != 0) return WriteFailure::kNone;
  if (!S_ISREG(status.st_mode)) return WriteFailure::kNotAFile;
  // Tests the write bits of owner, group and others together: 0444 leaves 0 and is refused, 0644
  // leaves 0200 and passes.
  if ((status.st_mode & 0222) == 0) return WriteFailure::kReadOnly;
  return WriteFailure::kNone;
}

void SyncFolderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  // A plain name such as Matches.open has no slash, so its folder is the working folder.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Syncing the folder is best effort: a failure here is not reported to the caller.
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

}  // namespace

WriteFailure Append(const std::string& path, std::string_view header, std::string_view bytes) {
  if (const WriteFailure before = InspectExisting(path); before != WriteFailure::kNone) {
    return before;
  }
  // Non-blocking, so that a pipe of that name is refused instead of waited on.
  const int fd =
      open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return FailureOf(errno);
  struct stat status;
  // Checked again on the open descriptor, since the name may have come to mean something else
  // after InspectExisting looked.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return WriteFailure::kNotAFile;
  }
  // The length before this call decides what goes first and is also the point the file is cut back
  // to after a failure.
  const off_t size = status.st_size;
  std::string lead;
  if (size == 0) {
    lead = header;
  } else {
    char last = '\n';
    // A file ending in "V" gets a line end first, one ending in a newline does not. If the byte
    // cannot be read, last keeps its newline and nothing is added.
    if (pread(fd, &last, 1, size - 1) == 1 && last != '\n') lead = "\r\n";
  }
  int error = 0;
  bool ok = WriteAll(fd, lead, error) && WriteAll(fd, bytes, error);
  if (ok && fsync(fd) != 0) {
    error = errno;
    ok = false;
  }
  // Half a row would join the next one: what this call added goes again.
  if (!ok && ftruncate(fd, size) == 0) (void)fsync(fd);
  // An error from close counts only when the steps before it succeeded, so the first cause is the
  // one reported.
  if (close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  return ok ? WriteFailure::kNone : FailureOf(error);
}

WriteFailure Replace(const std::string& path, std::string_view bytes) {
  if (const WriteFailure before = InspectExisting(path); before != WriteFailure::kNone) {
    return before;
  }
  // Beside the target, so both are on one file system, which rename requires.
  const std::string temporary = path + ".tmp";
  const int fd = open(temporary.c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return FailureOf(errno);
  int error = 0;
  bool ok = WriteAll(fd, bytes, error);
  // Flushed before the rename: otherwise a power cut could leave the final name on content that
  // never reached the disk.
  if (ok && fsync(fd) != 0) {
    error = errno;
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    // The target has not been touched at this point, so its earlier content survives a failed
    // replace.
    unlink(temporary.c_str());
    return FailureOf(error);
  }
  SyncFolderOf(path);
  return WriteFailure::kNone;
}

bool ReadSmallFile(const std::string& path, std::size_t limit, std::string& content) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status;
  // The size is checked before the buffer is made, so an oversized file costs no memory.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
      static_cast<unsigned long long>(status.st_size) > limit) {
    close(fd);
    return false;
  }
  content.assign(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t got = 0;
  while (got < content.size()) {
    const ssize_t n = read(fd, content.data() + got, content.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // An error, or a file that became shorter after its size was taken, ends the loop early and
    // makes the result false.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return got == content.size();
}

bool Remove(const std::string& path) {
  // A file that was already missing counts as removed.
  if (unlink(path.c_str()) == 0 || errno == ENOENT) {
    SyncFolderOf(path);
    return true;
  }
  return false;
}

}  // namespace record_files
