// What the fuzz targets share: a scratch folder for the files they load, and checks that
// stop the run with a message (libFuzzer then saves the input that broke them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A folder of this process's own, made on first use and removed at exit.
const std::string& ScratchFolder();
// Writes the bytes to a file in the scratch folder and returns its path. False (empty
// path) only when the file system fails.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

[[noreturn]] void Fail(const char* file, int line, const char* what);

}  // namespace fuzz

// Holds in every build type (the fuzz build defines NDEBUG like any release build).
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::Fail(__FILE__, __LINE__, #condition))
