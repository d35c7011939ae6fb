// Opening the files the program names: regular files only, never waiting on one.
#include "regular_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace kit::detail {

// OpenRegularFd opens first and judges the descriptor afterwards, so a caller gets either an open
// file with a positive st_size in `info` or an empty handle. OpenRegularFile passes that
// descriptor to a stdio stream; MappedFile::Open maps it, and the object owns the mapping until
// moved from or destroyed.
UniqueFd OpenRegularFd(const std::string& utf8Path, struct stat* info) {
  UniqueFd fd(::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return fd;
  if (::fstat(fd.get(), info) != 0 || !S_ISREG(info->st_mode) || info->st_size <= 0) return {};
  return fd;
}

FilePtr OpenRegularFile(const std::string& utf8Path, long long* size) {
  struct stat info {};
  UniqueFd fd = OpenRegularFd(utf8Path, &info);
  if (!fd) return nullptr;
  FilePtr file(::fdopen(fd.get(), "rb"));
  // On failure fd still owns the descriptor and closes it on return.
  if (!file) return nullptr;
  fd.Release();  // the stream closes it now
  *size = info.st_size;
  return file;
}

MappedFile MappedFile::Open(const std::string& utf8Path, struct stat* info) {
  MappedFile m;
  const UniqueFd fd = OpenRegularFd(utf8Path, info);
  if (!fd) return m;
  const auto size = static_cast<std::size_t>(info->st_size);
  void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
  // Failure is MAP_FAILED, not null; m keeps its null base_, so nothing gets unmapped.
  if (base == MAP_FAILED) return m;
  m.base_ = base;
  m.size_ = size;
  return m;  // the mapping outlives the descriptor
}

MappedFile::MappedFile(MappedFile&& o) noexcept
    : base_(std::exchange(o.base_, nullptr)), size_(std::exchange(o.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
  // Self-assignment would otherwise unmap the region and keep its dangling address.
  if (this != &o) {
    if (base_ != nullptr) ::munmap(base_, size_);
    base_ = std::exchange(o.base_, nullptr);
    size_ = std::exchange(o.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (base_ != nullptr) ::munmap(base_, size_);
}

}  // namespace kit::detail
