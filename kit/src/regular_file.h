// Inside the kit: the one way every loader opens a file the program names.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "c_handles.h"

namespace kit::detail {

// Opens a non-empty regular file for reading (UTF-8 path); `info` gets what fstat tells
// of it. A folder, device, FIFO or socket is refused at once: the file is opened
// without waiting (O_NONBLOCK, which a FIFO with no writer would otherwise block on) and
// judged by what was opened (fstat of the descriptor), so a file swapped between a
// check and the open cannot slip through. A missing or empty file gives none as well.
UniqueFd OpenRegularFd(const std::string& utf8Path, struct stat* info);
// The same, as a stdio stream, with the file's size.
FilePtr OpenRegularFile(const std::string& utf8Path, long long* size);

// A read-only mapping of a file opened as above (for FreeType, which reads faces from
// memory the way its own file opener maps them). Empty when the file is refused.
class MappedFile {
 public:
  static MappedFile Open(const std::string& utf8Path, struct stat* info);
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
  void* base_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace kit::detail
