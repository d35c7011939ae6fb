// Linux: read-only by mode bits; a folder made to refuse new files by its mode, with
// the superuser's privileges dropped first in a child process, since permissions do not
// stop the superuser.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/file_access.h"

namespace testing_support {
namespace {

// The unprivileged user and group Debian reserves ("nobody", "nogroup").
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Whether a new file can still be created in `folder` by this process.
bool FolderTakesNewFiles(const std::string& folder) {
  const std::string probe = folder + "/.probe-new-file";
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

// How the child reports: exit status 0 when the folder still takes new files, 1 when
// the privileges could not be dropped, else body's result (-1 .. 252) plus 3.
constexpr int kStillTakesFiles = 0;
constexpr int kStillPrivileged = 1;
constexpr int kResultOffset = 3;

[[noreturn]] void RunBodyAndExit(const std::string& folder, const std::function<int()>& body) {
  if (FolderTakesNewFiles(folder)) _exit(kStillTakesFiles);
  _exit(body() + kResultOffset);
}

}  // namespace

bool MakeReadOnly(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && chmod(path.c_str(), status.st_mode & ~0222) == 0;
}

bool MakeWritable(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && chmod(path.c_str(), status.st_mode | 0200) == 0;
}

std::optional<int> RunWhileFolderRefusesNewFiles(const std::string& folder,
                                                 const std::function<int()>& body,
                                                 std::string& why) {
  struct stat status;
  if (stat(folder.c_str(), &status) != 0) {
    why = "the folder cannot be looked at";
    return std::nullopt;
  }
  // Read and enter for everyone, write for no one; its files writable for everyone (the
  // unprivileged user included).
  const bool privileged = geteuid() == 0;
  if (chmod(folder.c_str(), 0555) != 0) {
    why = "the folder's mode cannot be changed";
    return std::nullopt;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (privileged && (setgid(kNoGroup) != 0 || setuid(kNobody) != 0)) _exit(kStillPrivileged);
    RunBodyAndExit(folder, body);
  }
  int exitStatus = 0;
  const bool waited = child > 0 && waitpid(child, &exitStatus, 0) == child;
  chmod(folder.c_str(), status.st_mode & 07777);
  if (!waited || !WIFEXITED(exitStatus)) {
    why = "the child process that saves did not end normally";
    return std::nullopt;
  }
  const int code = WEXITSTATUS(exitStatus);
  if (code == kStillTakesFiles) {
    why = "the folder still takes new files (a file system without permissions?)";
    return std::nullopt;
  }
  if (code == kStillPrivileged) {
    why = "the superuser's privileges could not be dropped";
    return std::nullopt;
  }
  return code - kResultOffset;
}

unsigned long ThisProcessId() { return static_cast<unsigned long>(getpid()); }

unsigned long FinishedProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int ignored = 0;
  waitpid(child, &ignored, 0);
  return static_cast<unsigned long>(child);
}

unsigned long OtherRunningProcessId() { return static_cast<unsigned long>(getppid()); }

}  // namespace testing_support
