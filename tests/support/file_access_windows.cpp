// Windows: read-only by the file's read-only attribute; a folder made to refuse new
// files by an access-list entry that denies everyone the adding of files and folders.
#include <windows.h>
// After windows.h, which these need.
#include <aclapi.h>
#include <tlhelp32.h>

#include <set>

#include "support/file_access.h"

namespace testing_support {
namespace {

// Reads the bytes as code page 932, whatever code page the system uses. The first call only
// measures and the second fills the string. An explicit length is passed, so no terminator is
// counted. Empty input or a failed conversion gives an empty string.
std::wstring Wide(const std::string& cp932) {
  const int length = static_cast<int>(cp932.size());
  const int needed = MultiByteToWideChar(932, 0, cp932.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
  if (needed > 0) MultiByteToWideChar(932, 0, cp932.data(), length, out.data(), needed);
  return out;
}

bool FolderTakesNewFiles(const std::wstring& folder) {
  const std::wstring probe = folder + L"\\.probe-new-file";
  // CREATE_NEW never opens an existing file, so success means that a file was really added; it is
  // deleted again below.
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  DeleteFileW(probe.c_str());
  return true;
}

bool SetAttribute(const std::string& path, bool readOnly) {
  const std::wstring wide = Wide(path);
  // The present attributes are read first so that only the read-only bit changes and the others,
  // such as hidden, survive.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD changed = readOnly ? attributes | FILE_ATTRIBUTE_READONLY
                                 : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  return SetFileAttributesW(wide.c_str(), changed) != 0;
}

// The set is sorted, which FinishedProcessId relies on to find the highest id. It is empty when no
// snapshot can be taken.
std::set<DWORD> RunningProcessIds() {
  std::set<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is filled in beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    ids.insert(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return ids;
}

}  // namespace

bool MakeReadOnly(const std::string& path) { return SetAttribute(path, true); }
bool MakeWritable(const std::string& path) { return SetAttribute(path, false); }

std::optional<int> RunWhileFolderRefusesNewFiles(const std::string& folder,
                                                 const std::function<int()>& body,
                                                 std::string& why) {
  std::wstring wide = Wide(folder);
  PACL previous = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // `previous` points into `descriptor` and is not freed by itself, so the descriptor must live
  // until the old list has been put back.
  if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &previous, nullptr, &descriptor) != ERROR_SUCCESS) {
    why = "the folder's access list cannot be read";
    return std::nullopt;
  }
  wchar_t everyone[] = L"EVERYONE";
  EXPLICIT_ACCESSW deny{};
  // Only adding entries to the folder is denied, and without inheritance, so the files already
  // there stay writable.
  deny.grfAccessPermissions = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
  deny.grfAccessMode = DENY_ACCESS;
  deny.grfInheritance = NO_INHERITANCE;
  deny.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  deny.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  deny.Trustee.ptstrName = everyone;
  PACL denying = nullptr;
  // Builds a new list from the old one plus the denial; `previous` stays unchanged for the
  // restore.
  if (SetEntriesInAclW(1, &deny, previous, &denying) != ERROR_SUCCESS ||
      SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, denying, nullptr) != ERROR_SUCCESS) {
    if (denying != nullptr) LocalFree(denying);
    LocalFree(descriptor);
    why = "the folder's access list cannot be changed";
    return std::nullopt;
  }
  std::optional<int> result;
  if (FolderTakesNewFiles(wide)) {
    why = "the folder still takes new files (access lists not enforced, as under Wine)";
  } else {
    result = body();
  }
  // Runs whether or not the body did, and must come before the descriptor that holds `previous` is
  // freed.
  SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        previous, nullptr);
  LocalFree(denying);
  LocalFree(descriptor);
  return result;
}

unsigned long ThisProcessId() { return GetCurrentProcessId(); }

unsigned long FinishedProcessId() {
  // Process ids are multiples of 4: one above every running one has no process.
  const std::set<DWORD> running = RunningProcessIds();
  // With 1236 as the highest id this gives 1240. The mask clears the two low bits, so the result
  // is a multiple of 4.
  return (running.empty() ? 4 : *running.rbegin() + 4) & ~3ul;
}

unsigned long OtherRunningProcessId() {
  const DWORD self = GetCurrentProcessId();
  for (DWORD id : RunningProcessIds()) {
    // Id 0 is the idle process, which cannot be opened.
    if (id == 0 || id == self) continue;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (process == nullptr) continue;
    CloseHandle(process);
    return id;
  }
  return 0;
}

}  // namespace testing_support
