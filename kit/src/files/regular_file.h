// Inside the kit: the one way every loader opens a file the program names.
#pragma once

#include <cstddef>
#include <string>

#include "core/c_handles.h"

namespace kit::detail {

// What the opened file told of itself.
struct FileFacts {
  long long size = 0;
  long long modifiedNs = 0;  // last change, in nanoseconds of the platform's epoch
};

// Opens a non-empty regular file for reading (UTF-8 path) as a stdio stream, with the
// file's size. A folder, device, pipe or socket is refused at once: the file is opened
// without waiting on it and judged by what was opened, so a file swapped between a
// check and the open cannot slip through. A missing or empty file gives none as well.
FilePtr OpenRegularFile(const std::string& utf8Path, long long* size);

// A read-only mapping of a file opened as above (for FreeType, which reads faces from
// memory the way its own file opener maps them). Empty when the file is refused.
class MappedFile {
 public:
  static MappedFile Open(const std::string& utf8Path, FileFacts* facts);
  MappedFile() = default;
  MappedFile(MappedFile&& o) noexcept;
  MappedFile& operator=(MappedFile&& o) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  const unsigned char* data() const { return static_cast<const unsigned char*>(base_); }
  std::size_t size() const { return size_; }
  explicit operator bool() const { return base_ != nullptr; }

 private:
  MappedFile(void* base, std::size_t size) : base_(base), size_(size) {}
  // Gives a mapping back to the system (regular_file_<platform>.cpp).
  static void Unmap(void* base, std::size_t size);

  void* base_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace kit::detail
