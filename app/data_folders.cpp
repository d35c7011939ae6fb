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
    if (fs::is_directory(folder, ec)) continue;
    if (!missing.empty()) missing += ", ";
    missing += std::string(folder) + "/";
    ++count;
  }
  if (count == 0) return;
  std::error_code ec;
  std::string here = fs::current_path(ec).string();
  if (ec) here = "(unknown)";
  std::fprintf(
      stderr,
      "quillmoor: the working folder %s has no %s: start the program from the folder "
      "that holds image/, sound/ and font/ (after a build, the folder the program is in)\n",
      here.c_str(), missing.c_str());
}
