// getrandom(2), and /dev/urandom where the kernel lacks it (before Linux 3.17) or a
// sandbox refuses the call.
#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstddef>

#include "settings/random_source.h"

namespace random_source {

namespace {

bool FillFromDevice(std::span<std::uint8_t> bytes) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  std::size_t got = 0;
  // A read may deliver less than asked for, so with 10 of 16 bytes in hand the next pass asks for
  // 6 at offset 10.
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes must end the loop too, or it would spin; the count below then yields false.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return got == bytes.size();
}

}  // namespace

bool Fill(std::span<std::uint8_t> bytes) {
  std::size_t got = 0;
  // An empty span succeeds without any system call.
  while (got < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    // The device starts again at the first byte, overwriting whatever getrandom had already
    // delivered.
    if (n <= 0) return FillFromDevice(bytes);
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace random_source
