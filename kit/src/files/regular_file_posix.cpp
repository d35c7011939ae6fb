// Opening the files the program names: regular files only, never waiting on one.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/regular_file.h"

namespace kit::detail {
namespace {

// A file descriptor; -1 is none.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.Release()) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd& operator=(UniqueFd&&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives up ownership (to fdopen, say).
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// O_NONBLOCK: a FIFO with no writer would otherwise block the open. The file is judged
// by fstat of the descriptor, not of the name.
UniqueFd OpenRegularFd(const std::string& utf8Path, FileFacts* facts) {
  UniqueFd fd(::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return fd;
  struct stat info = {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    return UniqueFd(-1);
  }
  facts->size = info.st_size;
  facts->modifiedNs = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
  return fd;
}

}  // namespace

FilePtr OpenRegularFile(const std::string& utf8Path, long long* size) {
  FileFacts facts;
  UniqueFd fd = OpenRegularFd(utf8Path, &facts);
  if (!fd) return nullptr;
  FilePtr file(::fdopen(fd.get(), "rb"));
  if (!file) return nullptr;
  fd.Release();  // the stream closes it now
  *size = facts.size;
  return file;
}

MappedFile MappedFile::Open(const std::string& utf8Path, FileFacts* facts) {
  const UniqueFd fd = OpenRegularFd(utf8Path, facts);
  if (!fd) return {};
  const auto size = static_cast<std::size_t>(facts->size);
  void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
  if (base == MAP_FAILED) return {};
  return MappedFile(base, size);  // the mapping outlives the descriptor
}

void MappedFile::Unmap(void* base, std::size_t size) { ::munmap(base, size); }

}  // namespace kit::detail
