/*
 * Makes scratch folders under random names, and shows one folder under a second path by link or
 * copy.
 */
#include "support/temp_folder.h"

#include <random>
#include <system_error>

namespace testing_support {

namespace fs = std::filesystem;

fs::path MakeTempFolder(const std::string& prefix) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) return {};
  std::random_device entropy;
  std::mt19937_64 pick(entropy());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path folder = base / (prefix + "-" + std::to_string(pick() % 1000000000));
    // create_directory says false when the name is taken: another try.
    if (fs::create_directory(folder, ec)) return folder;
    // An error other than a taken name would recur, so the tries end here.
    if (ec) return {};
  }
  return {};
}

void ShowFolderAs(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::create_directory_symlink(source, target, ec);
  // This overload throws when the copy fails too, so a test cannot go on without its folder.
  if (ec) fs::copy(source, target, fs::copy_options::recursive);
}

}  // namespace testing_support
