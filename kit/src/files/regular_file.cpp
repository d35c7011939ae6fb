// The mapping owner both platforms share; opening and mapping are in
// regular_file_<platform>.cpp.
#include "files/regular_file.h"

#include <utility>

namespace kit::detail {

MappedFile::MappedFile(MappedFile&& o) noexcept
    : base_(std::exchange(o.base_, nullptr)), size_(std::exchange(o.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
  if (this != &o) {
    if (base_ != nullptr) Unmap(base_, size_);
    base_ = std::exchange(o.base_, nullptr);
    size_ = std::exchange(o.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (base_ != nullptr) Unmap(base_, size_);
}

}  // namespace kit::detail
