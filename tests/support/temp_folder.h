// Scratch folders for tests, made the same way on Linux and Windows.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A new, empty folder under the system's temporary folder, named PREFIX-<random>.
// Returns an empty path when none could be made.
std::filesystem::path MakeTempFolder(const std::string& prefix);

// Makes the folder SOURCE visible as TARGET: a symbolic link where the system lets the
// test make one, else a copy (Windows lets only administrators and developer mode).
void ShowFolderAs(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace testing_support
