// The system's random source, one implementation per platform (random_source_posix.cpp,
// random_source_windows.cpp): bytes fit for secrets, never a seeded generator.
#pragma once

#include <cstdint>
#include <span>

namespace random_source {

// Fills `bytes` completely; false (the bytes then mean nothing) when the system's source
// cannot be read.
bool Fill(std::span<std::uint8_t> bytes);

}  // namespace random_source
