// BCryptGenRandom with the system's preferred generator (no algorithm handle to open).
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <cstddef>

#include "settings/random_source.h"

namespace random_source {

bool Fill(std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // ULONG counts: a span longer than that goes in pieces.
    const std::size_t piece = bytes.size() - done > 0x10000000u ? 0x10000000u : bytes.size() - done;
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data() + done, static_cast<ULONG>(piece),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return false;
    }
    done += piece;
  }
  return true;
}

}  // namespace random_source
