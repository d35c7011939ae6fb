// Inside the kit: why a file the program names is not used, said on standard error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit::detail {

enum class FileProblem {
  kNotFound,
  kUnreadable,  // a folder, a device, no permission
  kEmpty,
  kNotPicture,
  kNotSound,
  kNotFont,
  kTooLarge,
  kDamaged,
};

// Why a file (UTF-8 path) cannot be opened as a regular, non-empty file; none when it
// can.
std::optional<FileProblem> WhyNotOpened(const std::string& utf8Path);

// Writes "quillmoor: cannot use "<path>": <reason>" on standard error, unless the same
// path was reported since the reports were last forgotten. The path is the one the
// program gave (CP932), shown as UTF-8.
void ReportUnusableFile(std::string_view cp932Path, FileProblem problem);

// The reason as the line gives it.
const char* FileProblemText(FileProblem problem);

}  // namespace kit::detail
