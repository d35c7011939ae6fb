/*
 * Tests each folder the program loads from against the working folder and, when one or more are
 * absent, writes a single line naming them. It only reports: the caller carries on either way.
 */
#include "app/data_folders.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

void ReportMissingDataFolders() {
  namespace fs = std::filesystem;
  std::string missing;
  int count = 0;
  for (const char* folder : {"image", "sound", "font"}) {
    std::error_code ec;
    // This overload reports failure through ec instead of throwing, so a failed query, or a plain
    // file of that name, counts as missing.
    if (fs::is_directory(folder, ec)) continue;
    if (!missing.empty()) missing += ", ";
    missing += std::string(folder) + "/";
    ++count;
  }
  if (count == 0) return;
  // As UTF-8: the narrow form throws on Windows for a name the system's code page lacks.
  std::error_code ec;
  const std::u8string name = fs::current_path(ec).u8string();
  const std::string here = ec ? "(unknown)" : std::string(name.begin(), name.end());
  std::fprintf(
      stderr,
      "quillmoor: the working folder %s has no %s: start the program from the folder "
      "that holds image/, sound/ and font/ (after a build, the folder the program is in)\n",
      here.c_str(), missing.c_str());
}
