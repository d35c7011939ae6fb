// Reads QR codes out of a picture with zbarimg (Debian's zbar-tools), the way a phone's
// camera app would: only for tests of systems that have it (*_posix_test.cpp).
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/png_file.h"
#include "support/temp_folder.h"

namespace testing_support {

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The texts of every QR code zbarimg finds in the picture, sorted. Fails the test when
// zbarimg cannot be run.
inline std::vector<std::string> ReadQrCodes(const Picture& picture) {
  std::vector<std::string> texts;
  const std::filesystem::path folder = MakeTempFolder("quillmoor-qr");
  EXPECT_FALSE(folder.empty());
  if (folder.empty()) return texts;
  const std::string png = (folder / "picture.png").string();
  EXPECT_TRUE(WritePng(png, picture));
  // --raw: the texts alone, one a line; exit status 4 is "no code found". What it says
  // on stderr (zbar may complain of a missing D-Bus) is kept apart, for a failure only.
  const std::string errors = (folder / "errors.txt").string();
  const std::string command =
      "zbarimg --quiet --raw -Sdisable -Sqrcode.enable '" + png + "' 2>'" + errors + "'";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string output;
  if (pipe != nullptr) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_TRUE(code == 0 || code == 4)
        << "zbarimg failed (status " << status
        << "): scripts/install-deps.sh installs zbar-tools. Its errors: " << ReadFileText(errors);
    if (code != 0) output.clear();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    if (end > start) texts.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

}  // namespace testing_support
