// The match record's file steps on Windows: the file's end found and written there,
// FlushFileBuffers, and MoveFileExW with write-through for the replace.
#include <windows.h>

#include "record/record_files.h"

namespace record_files {
namespace {

// The names are ASCII, so widening them byte by byte is their UTF-16 form.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

WriteFailure FailureOf(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    // A file that another program holds open, as a spreadsheet may do, is reported as read-only as
    // well.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return WriteFailure::kReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return WriteFailure::kDiskFull;
    default:
      return WriteFailure::kOther;
  }
}

WriteFailure InspectExisting(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A missing file is no failure here; for any other cause CreateFileW reports the reason
  // afterwards.
  if (attributes == INVALID_FILE_ATTRIBUTES) return WriteFailure::kNone;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return WriteFailure::kNotAFile;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return WriteFailure::kReadOnly;
  return WriteFailure::kNone;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so longer data goes in pieces of at most 1 GiB: 2.5 GiB is
    // written as 1, 1 and 0.5.
    const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    // A write that succeeds with zero bytes also stops the loop, which would otherwise never end.
    // The callers read the cause from GetLastError, so nothing may come between.
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

WriteFailure Append(const std::string& path, std::string_view header, std::string_view bytes) {
  const std::wstring wide = Wide(path);
  if (const WriteFailure before = InspectExisting(wide); before != WriteFailure::kNone) {
    return before;
  }
  // Other programs may read the file meanwhile but not open it for writing, so its end cannot move
  // between measuring and writing.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailureOf(GetLastError());
  // Device names can open successfully too; only a disk file has an end to append to.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return WriteFailure::kNotAFile;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    // Taken before CloseHandle, which may set an error code of its own.
    const DWORD error = GetLastError();
    CloseHandle(file);
    return FailureOf(error);
  }
  std::string lead;
  if (size.QuadPart == 0) {
    lead = header;
  } else {
    LARGE_INTEGER lastByte{};
    // The last byte of a file of 120 bytes is at offset 119. Size 0 was handled above, so this is
    // never negative.
    lastByte.QuadPart = size.QuadPart - 1;
    char last = '\n';
    DWORD got = 0;
    // If any of these steps fails, no line end is added and the append still goes ahead.
    if (SetFilePointerEx(file, lastByte, nullptr, FILE_BEGIN) &&
        ReadFile(file, &last, 1, &got, nullptr) && got == 1 && last != '\n') {
      lead = "\r\n";
    }
  }
  DWORD error = ERROR_SUCCESS;
  // Reading the last byte moved the file pointer, so it is set to the old end again. The chain
  // stops at the first failure, which leaves that step's error code for GetLastError.
  bool ok = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && WriteAll(file, lead) &&
            WriteAll(file, bytes) && FlushFileBuffers(file);
  if (!ok) {
    // Read before the cut-back below, whose own calls could replace the code.
    error = GetLastError();
    // Half a row would join the next one: what this call added goes again.
    if (SetFilePointerEx(file, size, nullptr, FILE_BEGIN)) SetEndOfFile(file);
  }
  CloseHandle(file);
  return ok ? WriteFailure::kNone : FailureOf(error);
}

WriteFailure Replace(const std::string& path, std::string_view bytes) {
  const std::wstring wide = Wide(path);
  if (const WriteFailure before = InspectExisting(wide); before != WriteFailure::kNone) {
    return before;
  }
  const std::wstring temporary = Wide(path + ".tmp");
  // Not shared with anyone while it is written; CREATE_ALWAYS empties a temporary file left by an
  // earlier run.
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailureOf(GetLastError());
  bool ok = WriteAll(file, bytes) && FlushFileBuffers(file);
  DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  // Closed before the move, because a handle opened without delete sharing would keep the file
  // from being renamed.
  CloseHandle(file);
  // Without the replace flag the move would fail whenever the target exists; write-through makes
  // the call wait until the move is on the disk.
  if (ok && !MoveFileExW(temporary.c_str(), wide.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
    ok = false;
  }
  if (!ok) {
    // The move did not happen, so the target keeps its earlier content and only the temporary file
    // is cleared away.
    DeleteFileW(temporary.c_str());
    return FailureOf(error);
  }
  return WriteFailure::kNone;
}

bool ReadSmallFile(const std::string& path, std::size_t limit, std::string& content) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // The limit is applied before the buffer is made, so an oversized file is refused without taking
  // memory for it.
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > limit) {
    CloseHandle(file);
    return false;
  }
  content.assign(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t got = 0;
  while (got < content.size()) {
    DWORD n = 0;
    // A read that succeeds with zero bytes means the file ended before the size measured above;
    // the count then falls short and the result is false.
    if (!ReadFile(file, content.data() + got, static_cast<DWORD>(content.size() - got), &n,
                  nullptr) ||
        n == 0) {
      break;
    }
    got += n;
  }
  CloseHandle(file);
  return got == content.size();
}

bool Remove(const std::string& path) {
  // The error code is looked at only when the deletion failed; a file that was not there counts as
  // removed.
  return DeleteFileW(Wide(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace record_files
