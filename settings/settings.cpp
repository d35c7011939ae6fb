#include "settings/settings.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "settings/settings_file_format.h"
#include "settings/settings_storage.h"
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
// Temporary files are named <prefix><process id>.<counter><suffix>, beside the file
// they replace (so that the rename stays on one file system), hidden on Linux.
constexpr char kTemporaryPrefix[] = ".Settings.dat.";
constexpr char kTemporarySuffix[] = ".tmp";
// Names tried for the temporary file before giving up.
constexpr int kMaxTemporaryNameTries = 100;
// A Settings.dat rewritten in place is read first, so that a failed write can put it
// back; a real one has at most 1056 bytes.
constexpr std::size_t kMaxRewrittenFileBytes = 1 << 20;

// The folder part of `path`, with its trailing slash; empty for a bare name.
std::string FolderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsDigits(const std::string& s) {
  if (s.empty() || s.size() > 10) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The process id in the name of one of our temporary files, or false for other names.
bool TemporaryFileOwner(const std::string& name, unsigned long& owner) {
  const std::string prefix = kTemporaryPrefix, suffix = kTemporarySuffix;
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  const std::string middle =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::string::size_type dot = middle.find('.');
  if (dot == std::string::npos) return false;
  const std::string id = middle.substr(0, dot), counter = middle.substr(dot + 1);
  if (!IsDigits(id) || !IsDigits(counter)) return false;
  owner = std::stoul(id);
  return true;
}

// A save killed between creating its temporary file and the rename leaves the file
// behind. Ours are removed, as are those of processes that no longer run; a save that
// another running copy of the program has under way is left alone.
void RemoveLeftTemporaryFiles(const std::string& folder) {
  const unsigned long self = settings_storage::CurrentProcessId();
  for (const std::string& name : settings_storage::FolderNames(folder)) {
    unsigned long owner = 0;
    if (!TemporaryFileOwner(name, owner)) continue;
    if (owner == self || !settings_storage::ProcessIsRunning(owner)) {
      settings_storage::RemoveFile(folder + name);
    }
  }
}

// Writes the new bytes to a fresh temporary file and puts it in place of `target` in
// one rename, so the file on disk is always either the previous one or the new one,
// complete.
settings_storage::NewFileResult SaveByReplacing(const std::string& target,
                                                std::span<const std::uint8_t> bytes) {
  using settings_storage::NewFileResult;
  static unsigned counter = 0;
  const std::string folder = FolderOf(target);
  const std::string id = std::to_string(settings_storage::CurrentProcessId());
  for (int attempt = 0; attempt < kMaxTemporaryNameTries; ++attempt) {
    const std::string temporary =
        folder + kTemporaryPrefix + id + "." + std::to_string(counter++) + kTemporarySuffix;
    const NewFileResult result = settings_storage::WriteNewFile(temporary, bytes, target);
    if (result == NewFileResult::kNameTaken) continue;
    if (result != NewFileResult::kWritten) return result;
    if (settings_storage::PutInPlace(temporary, target)) return NewFileResult::kWritten;
    settings_storage::RemoveFile(temporary);
    return NewFileResult::kFailed;
  }
  return NewFileResult::kFailed;
}

// For a folder in which no file can be created: the new bytes are written over the
// file itself and flushed. Not atomic, so the old content is kept in memory and written
// back when the write fails.
bool SaveInPlace(const std::string& target, std::span<const std::uint8_t> bytes) {
  const settings_storage::RewritableFilePtr file = settings_storage::OpenForRewrite(target);
  std::vector<std::uint8_t> previous;
  if (!file || !settings_storage::ReadWhole(*file, kMaxRewrittenFileBytes, previous)) {
    return false;
  }
  if (settings_storage::Overwrite(*file, bytes)) return true;
  (void)settings_storage::Overwrite(*file, previous);
  return false;
}

}  // namespace

SettingsRecord settings = kDefaultSettings;

SettingsRecord DefaultSettings() { return kDefaultSettings; }

bool LoadSettings() {
  // A whole record never needs more file bytes than this, however large the file is.
  std::array<std::uint8_t, kSettingsMaxStoredBytes> stored;
  const long size = settings_storage::ReadRegularFile(kSettingsFileName, stored);
  // On a read error half a record would mix the file's values with the current ones:
  // the current ones stay whole and the file counts as unreadable.
  if (size < 0) return false;
  DecodeSettings(std::span(stored.data(), static_cast<std::size_t>(size)), settings);
  return true;
}

int SaveSettings() {
  using settings_storage::NewFileResult;
  using settings_storage::TargetState;
  const std::string target = settings_storage::ResolveSaveTarget(kSettingsFileName);
  if (target.empty()) return -1;
  // A read-only Settings.dat is the operator's: it is never replaced (a rename would
  // replace it, though a write to it fails).
  const TargetState state = settings_storage::InspectTarget(target);
  if (state == TargetState::kReadOnly || state == TargetState::kUnusable) return -1;
  RemoveLeftTemporaryFiles(FolderOf(target));
  const StoredSettings stored = EncodeSettings(settings);
  const std::span<const std::uint8_t> bytes(stored.bytes.data(), stored.size);
  const NewFileResult result = SaveByReplacing(target, bytes);
  if (result == NewFileResult::kWritten) return 0;
  if (result == NewFileResult::kFolderRefused && state == TargetState::kWritable) {
    return SaveInPlace(target, bytes) ? 0 : -1;
  }
  return -1;
}

void SettingsPathText(const char (&field)[255], char (&out)[255]) {
  CopyShiftJisBounded(out, field, static_cast<int>(sizeof(out)) - 1);
}
