// The settings file's steps on Linux: open, fsync, rename and the folder's own fsync.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "settings/settings_storage.h"

namespace settings_storage {
namespace {

// Links followed before giving up on a loop of symbolic links (Linux's own limit).
constexpr int kMaxLinkHops = 40;

// The folder part of `path`, with its trailing slash; empty for a bare name.
std::string FolderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// A replaced file keeps its permissions and, where we may set it, its owner.
void CopyOwnershipAndMode(int fd, const std::string& model) {
  struct stat existing;
  if (stat(model.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return;
  (void)fchmod(fd, existing.st_mode & 07777);
  struct stat created;
  if (fstat(fd, &created) == 0 &&
      (created.st_uid != existing.st_uid || created.st_gid != existing.st_gid)) {
    // Only root may give a file away; otherwise the file stays ours, which is fine.
    // (The result is tested: with _FORTIFY_SOURCE a (void) cast does not silence it.)
    if (fchown(fd, existing.st_uid, existing.st_gid) != 0) return;
  }
}

// Makes a rename survive a power loss. A failure here is not reported: the new file is
// complete and in place, and the worst a crash can then do is bring back the previous
// complete file.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

}  // namespace

struct RewritableFile {
  int fd;
};

void RewritableFileCloser::operator()(RewritableFile* file) const {
  close(file->fd);
  delete file;
}

long ReadRegularFile(const std::string& name, std::span<std::uint8_t> buffer) {
  // Non-blocking open, so that a pipe of that name is refused instead of waiting for a
  // writer; only regular files are read.
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat status;
  int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  std::size_t size = 0;
  while (size < buffer.size()) {
    ssize_t got = read(fd, buffer.data() + size, buffer.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      return -1;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  close(fd);
  return static_cast<long>(size);
}

// A user who made Settings.dat a symbolic link (to keep the settings with other files,
// or to share them) expects the link to stay and the file it leads to to receive the
// new settings.
std::string ResolveSaveTarget(const std::string& name) {
  std::string path = name;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::array<char, PATH_MAX + 1> target;
    ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return {};
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : FolderOf(path) + next;
  }
  return {};
}

// Read-only by its mode bits when nobody may write it: the superuser, whom permissions
// do not stop, still leaves such a file alone, as Windows does with its read-only mark.
TargetState InspectTarget(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    return errno == ENOENT ? TargetState::kMissing : TargetState::kUnusable;
  }
  if (!S_ISREG(status.st_mode)) return TargetState::kUnusable;
  if ((status.st_mode & 0222) == 0) return TargetState::kReadOnly;
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return errno == EACCES || errno == EROFS || errno == EPERM ? TargetState::kReadOnly
                                                               : TargetState::kUnusable;
  }
  return TargetState::kWritable;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

NewFileResult WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes,
                           const std::string& model) {
  // The umask applies as it would to a new Settings.dat.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return NewFileResult::kNameTaken;
    return errno == EACCES || errno == EPERM || errno == EROFS ? NewFileResult::kFolderRefused
                                                               : NewFileResult::kFailed;
  }
  CopyOwnershipAndMode(fd, model);
  bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
  // close() releases the descriptor even when it fails.
  bool closed = close(fd) == 0;
  if (written && closed) return NewFileResult::kWritten;
  unlink(path.c_str());
  return NewFileResult::kFailed;
}

bool PutInPlace(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return false;
  SyncFolder(FolderOf(to));
  return true;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

unsigned long CurrentProcessId() { return static_cast<unsigned long>(getpid()); }

bool ProcessIsRunning(unsigned long id) {
  const auto pid = static_cast<pid_t>(id);
  // 0 and negative numbers would name process groups.
  if (pid <= 0 || static_cast<unsigned long>(pid) != id) return false;
  return kill(pid, 0) == 0 || errno == EPERM;
}

RewritableFilePtr OpenForRewrite(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat status;
  int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  return RewritableFilePtr(new RewritableFile{fd});
}

bool ReadWhole(RewritableFile& file, std::size_t limit, std::vector<std::uint8_t>& content) {
  struct stat status;
  if (fstat(file.fd, &status) != 0 || status.st_size < 0 ||
      static_cast<unsigned long long>(status.st_size) > limit) {
    return false;
  }
  content.assign(static_cast<std::size_t>(status.st_size), 0);
  std::size_t size = 0;
  while (size < content.size()) {
    ssize_t got =
        pread(file.fd, content.data() + size, content.size() - size, static_cast<off_t>(size));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    size += static_cast<std::size_t>(got);
  }
  return true;
}

bool Overwrite(RewritableFile& file, std::span<const std::uint8_t> bytes) {
  return lseek(file.fd, 0, SEEK_SET) == 0 && WriteAll(file.fd, bytes) &&
         ftruncate(file.fd, static_cast<off_t>(bytes.size())) == 0 && fsync(file.fd) == 0;
}

}  // namespace settings_storage
