// Opening the files the program names: regular files only, by their UTF-16 names (so a
// name in Japanese opens on a Windows of any system language), never waiting on one.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "core/wide_text_windows.h"
#include "files/regular_file.h"

namespace kit::detail {
namespace {

class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.Release()) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle& operator=(UniqueHandle&&) = delete;
  ~UniqueHandle() {
    if (*this) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE Release() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE h_;
};

// Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open at all; a device (CON, a
// serial port) or a pipe opens without blocking and is refused by its type. The file is
// judged by the handle, not by the name.
UniqueHandle OpenRegularHandle(const std::string& utf8Path, FileFacts* facts) {
  const std::wstring wide = Utf8ToWide(utf8Path);
  if (wide.empty()) return UniqueHandle(INVALID_HANDLE_VALUE);
  UniqueHandle h(CreateFileW(wide.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return h;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(h.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return UniqueHandle(INVALID_HANDLE_VALUE);
  }
  const long long size = static_cast<long long>(
      (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  if (size <= 0) return UniqueHandle(INVALID_HANDLE_VALUE);
  facts->size = size;
  const unsigned long long written =
      (static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime;
  facts->modifiedNs = static_cast<long long>(written) * 100;  // 100-ns steps since 1601
  return h;
}

}  // namespace

FilePtr OpenRegularFile(const std::string& utf8Path, long long* size) {
  FileFacts facts;
  UniqueHandle h = OpenRegularHandle(utf8Path, &facts);
  if (!h) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h.get()), _O_RDONLY | _O_BINARY);
  if (fd < 0) return nullptr;
  h.Release();  // the descriptor closes it now
  FilePtr file(_fdopen(fd, "rb"));
  if (!file) {
    _close(fd);
    return nullptr;
  }
  *size = facts.size;
  return file;
}

MappedFile MappedFile::Open(const std::string& utf8Path, FileFacts* facts) {
  const UniqueHandle h = OpenRegularHandle(utf8Path, facts);
  if (!h) return {};
  const UniqueHandle mapping(CreateFileMappingW(h.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping) return {};
  void* base = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
  if (base == nullptr) return {};
  // The view outlives the handles of the file and the mapping.
  return MappedFile(base, static_cast<std::size_t>(facts->size));
}

void MappedFile::Unmap(void* base, std::size_t) { UnmapViewOfFile(base); }

}  // namespace kit::detail
