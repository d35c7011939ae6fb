#include "settings/settings.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <span>
#include <string>

#include "settings/settings_file_format.h"
#include "settings/shift_jis_text.h"

namespace {

constexpr SettingsRecord kDefaultSettings = {
    .reserved1 = {},
    .resetMinutes = 3,
    .resetSeconds = 0,
    .reserved2 = {},
    .musicPath = "sound/",
    .victorySoundPath = "sound/",
    .redOnLeft = 1,
    .padding = 0,
};

constexpr char kSettingsFileName[] = "Settings.dat";
// Links followed before giving up on a loop of symbolic links (Linux's own limit).
constexpr int kMaxLinkHops = 40;
// Names tried for the temporary file before giving up.
constexpr int kMaxTemporaryNameTries = 100;

// The folder part of `path`, with its trailing slash; empty for a bare name.
std::string FolderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a save replaces. A user who made Settings.dat a symbolic link (to keep the
// settings with other files, or to share them) expects the link to stay and the file it
// leads to to receive the new settings, so links are followed, also when the file they
// name does not exist yet. Returns an empty string for a link that cannot be read or a
// loop of links.
std::string ResolveSaveTarget() {
  std::string path = kSettingsFileName;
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

// Creates a new, empty temporary file in `folder` (the target's folder, so that the
// rename stays on one file system). The umask applies as it would to a new
// Settings.dat.
int CreateTemporaryFile(const std::string& folder, std::string& name) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < kMaxTemporaryNameTries; ++attempt) {
    name = folder + ".Settings.dat." + std::to_string(getpid()) + "." + std::to_string(counter++) +
           ".tmp";
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A replaced file keeps its permissions and, where we may set it, its owner.
void CopyOwnershipAndMode(int fd, const std::string& target) {
  struct stat existing;
  if (stat(target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return;
  (void)fchmod(fd, existing.st_mode & 07777);
  struct stat created;
  if (fstat(fd, &created) == 0 &&
      (created.st_uid != existing.st_uid || created.st_gid != existing.st_gid)) {
    // Only root may give a file away; otherwise the file stays ours, which is fine.
    // (The result is tested: with _FORTIFY_SOURCE a (void) cast does not silence it.)
    if (fchown(fd, existing.st_uid, existing.st_gid) != 0) return;
  }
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

// Makes the rename itself survive a power loss. A failure here is not reported: the
// new file is complete and in place, and the worst a crash can then do is bring back
// the previous complete file.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

}  // namespace

SettingsRecord settings = kDefaultSettings;

SettingsRecord DefaultSettings() { return kDefaultSettings; }

bool LoadSettings() {
  // Non-blocking open, so that a pipe named Settings.dat is refused instead of waiting
  // for a writer; only regular files are read.
  int fd = open(kSettingsFileName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status;
  int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return false;
  }
  // A whole record never needs more file bytes than this, however large the file is.
  std::array<std::uint8_t, kSettingsMaxStoredBytes> stored;
  std::size_t size = 0;
  while (size < stored.size()) {
    ssize_t got = read(fd, stored.data() + size, stored.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Half a record would mix the file's values with the current ones; keep the
      // current ones whole and report the file as unreadable.
      close(fd);
      return false;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  close(fd);
  DecodeSettings(std::span(stored.data(), size), settings);
  return true;
}

int SaveSettings() {
  // The new bytes go to a temporary file that replaces Settings.dat in one rename, so
  // the file on disk is always either the previous one or the new one, complete.
  std::string target = ResolveSaveTarget();
  if (target.empty()) return -1;
  std::string folder = FolderOf(target);
  std::string temporary;
  int fd = CreateTemporaryFile(folder, temporary);
  if (fd < 0) return -1;
  CopyOwnershipAndMode(fd, target);
  StoredSettings stored = EncodeSettings(settings);
  bool written = WriteAll(fd, std::span(stored.bytes.data(), stored.size)) && fsync(fd) == 0;
  // close() releases the descriptor even when it fails.
  bool closed = close(fd) == 0;
  if (!written || !closed || rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return -1;
  }
  SyncFolder(folder);
  return 0;
}

void SettingsPathText(const char (&field)[255], char (&out)[255]) {
  CopyShiftJisBounded(out, field, static_cast<int>(sizeof(out)) - 1);
}
