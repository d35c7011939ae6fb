// The settings file's steps on Windows: names as UTF-16 converted from the program's
// CP932 bytes (so they work on a Windows of any system language), FlushFileBuffers, and
// MoveFileExW with write-through for the replace.
#include <windows.h>

#include "settings/settings_storage.h"

namespace settings_storage {
namespace {

constexpr UINT kCp932 = 932;

// Converts in two calls, the first measuring and the second filling. The length is passed
// explicitly, so no terminator is counted or stored. An empty or unconvertible name gives an empty
// string, which the openers below treat as a failure.
std::wstring Wide(const std::string& cp932) {
  if (cp932.empty()) return {};
  const int length = static_cast<int>(cp932.size());
  const int needed = MultiByteToWideChar(kCp932, 0, cp932.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring out(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(kCp932, 0, cp932.data(), length, out.data(), needed);
  return out;
}

// The reverse of Wide, with the same two calls. A character that CP932 lacks comes out as a
// substitute, so the result need not lead back to the same file.
std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int needed =
      WideCharToMultiByte(kCp932, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(kCp932, 0, wide.data(), length, out.data(), needed, nullptr, nullptr);
  return out;
}

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // WriteFile counts in a 32-bit DWORD, so longer data goes out in pieces of at most 1 GiB.
    const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    // A successful call that wrote nothing counts as a failure too; otherwise the loop would never
    // end.
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes = bytes.subspan(written);
  }
  return true;
}

// Opens an existing regular file; folders do not open (no FILE_FLAG_BACKUP_SEMANTICS),
// devices and pipes are refused by their type.
HANDLE OpenRegular(const std::string& name, DWORD access) {
  const std::wstring wide = Wide(name);
  if (wide.empty()) return INVALID_HANDLE_VALUE;
  // Others may read the file while this handle is open but not write it, and the open fails if
  // someone already has it open for writing.
  HANDLE file = CreateFileW(wide.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

// Attributes a replaced file passes on to its successor (read-only files are never
// replaced).
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

struct RewritableFile {
  HANDLE handle;
};

// The unique_ptr calls this only for a non-null pointer, and OpenForRewrite makes one only around
// a valid handle, so neither needs a check here.
void RewritableFileCloser::operator()(RewritableFile* file) const {
  CloseHandle(file->handle);
  delete file;
}

long ReadRegularFile(const std::string& name, std::span<std::uint8_t> buffer) {
  HANDLE file = OpenRegular(name, GENERIC_READ);
  if (file == INVALID_HANDLE_VALUE) return -1;
  std::size_t size = 0;
  // ReadFile may deliver less than asked, so this goes on until the buffer is full or a successful
  // read of 0 bytes marks the end of the file. A file longer than the buffer is no error: only its
  // start is read.
  while (size < buffer.size()) {
    DWORD got = 0;
    if (!ReadFile(file, buffer.data() + size, static_cast<DWORD>(buffer.size() - size), &got,
                  nullptr)) {
      CloseHandle(file);
      return -1;
    }
    if (got == 0) break;
    size += got;
  }
  CloseHandle(file);
  return static_cast<long>(size);
}

// Links are not followed here: MoveFileExW replaces a link itself.
std::string ResolveSaveTarget(const std::string& name) { return name; }

// Sorts out what the attributes alone can tell, then tries a real open for writing, because access
// lists and write protection do not show in the attributes.
TargetState InspectTarget(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) return TargetState::kUnusable;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // A missing folder on the way counts as a missing file as well.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TargetState::kMissing
                                                                          : TargetState::kUnusable;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return TargetState::kUnusable;
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return TargetState::kReadOnly;
  // A file the program may not write (its access list, or a write-protected medium).
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Other errors, such as a sharing violation while another program holds the file, say nothing
    // about permissions and so are not reported as read-only.
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ? TargetState::kReadOnly
                                                                        : TargetState::kUnusable;
  }
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  return disk ? TargetState::kWritable : TargetState::kUnusable;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  const std::wstring pattern = Wide(folder) + L"*";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled in the first entry, so it is stored before the next one is
  // asked for. Subfolders, "." and ".." are listed like files.
  do {
    names.push_back(Narrow(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

NewFileResult WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes,
                           const std::string& model) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) return NewFileResult::kFailed;
  // CREATE_NEW makes the existence check and the creation one step, so two processes cannot both
  // get the same name. Share mode 0 keeps everyone else out until the file is complete.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      return NewFileResult::kNameTaken;
    }
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT
               ? NewFileResult::kFolderRefused
               : NewFileResult::kFailed;
  }
  const bool written = WriteAll(file, bytes) && FlushFileBuffers(file);
  // Closed whether or not the writing worked: DeleteFileW below could not remove the file while
  // this unshared handle was open.
  const bool closed = CloseHandle(file) != 0;
  if (!written || !closed) {
    DeleteFileW(wide.c_str());
    return NewFileResult::kFailed;
  }
  // With no model, or one whose name does not convert, the lookup fails and the new file keeps its
  // normal attributes. The content is already on disk here, so a failure to set attributes does
  // not fail the save.
  const DWORD modelAttributes = GetFileAttributesW(Wide(model).c_str());
  if (modelAttributes != INVALID_FILE_ATTRIBUTES && (modelAttributes & kKeptAttributes) != 0) {
    SetFileAttributesW(wide.c_str(), modelAttributes & kKeptAttributes);
  }
  return NewFileResult::kWritten;
}

// Write-through makes the call return only after the move has reached the disk. Copying is not
// allowed for, so both names must be on the same volume.
bool PutInPlace(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) != 0; }

unsigned long CurrentProcessId() { return GetCurrentProcessId(); }

bool ProcessIsRunning(unsigned long id) {
  if (id == 0 || id > 0xFFFFFFFFul) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  // Being denied access proves that a process of that id exists; other errors are taken to mean
  // there is none.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  // A process object can outlast its process while someone holds a handle to it, so opening it is
  // not enough. It becomes signalled when the process ends; a wait of 0 ms that times out
  // therefore means it is still running.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

RewritableFilePtr OpenForRewrite(const std::string& path) {
  // The handle shares reading only, so from here until the RewritableFile is destroyed no other
  // program can open the file for writing between ReadWhole and Overwrite.
  HANDLE file = OpenRegular(path, GENERIC_READ | GENERIC_WRITE);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return RewritableFilePtr(new RewritableFile{file});
}

bool ReadWhole(RewritableFile& file, std::size_t limit, std::vector<std::uint8_t>& content) {
  LARGE_INTEGER size{};
  // The size is checked before anything is allocated, so an oversized file costs no memory.
  if (!GetFileSizeEx(file.handle, &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > limit) {
    return false;
  }
  LARGE_INTEGER start{};
  // Reads and writes move the handle's one file position, so each operation starts by setting it
  // back to 0.
  if (!SetFilePointerEx(file.handle, start, nullptr, FILE_BEGIN)) return false;
  content.assign(static_cast<std::size_t>(size.QuadPart), 0);
  std::size_t read = 0;
  while (read < content.size()) {
    DWORD got = 0;
    if (!ReadFile(file.handle, content.data() + read, static_cast<DWORD>(content.size() - read),
                  &got, nullptr) ||
        got == 0) {
      return false;
    }
    read += got;
  }
  return true;
}

// The order matters: SetEndOfFile cuts at the current position, which is just behind the last byte
// written. Writing 530 bytes over a file of 540 thus leaves 530. The flush comes last so that it
// covers the new length too. The chain stops at the first failure, when old bytes may already be
// overwritten.
bool Overwrite(RewritableFile& file, std::span<const std::uint8_t> bytes) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(file.handle, start, nullptr, FILE_BEGIN) &&
         WriteAll(file.handle, bytes) && SetEndOfFile(file.handle) && FlushFileBuffers(file.handle);
}

}  // namespace settings_storage
