// One line on standard error for each file of the operator's that cannot be used.
#include "kit/file_report.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "files/encoding.h"
#include "files/file_report.h"

namespace kit::detail {
namespace {

// Explains on standard error why a file could not be used, once per path until the record is
// cleared. WhyNotOpened only probes the file system and returns a reason or none.
// ReportUnusableFile takes its reason from the caller, looks the path up in the shared set and
// prints the line with FileProblemText's wording. ForgetReportedFiles empties that set under the
// same mutex.
struct Reports {
  std::mutex mu;
  std::set<std::string, std::less<>> named;  // CP932 paths reported since the last reset
};

// Built on the first call, which C++ makes thread-safe, so no other static's initialization order
// matters.
Reports& R() {
  static Reports r;
  return r;
}

}  // namespace

std::optional<FileProblem> WhyNotOpened(const std::string& utf8Path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::none) {
    return FileProblem::kNotFound;
  }
  // Must precede the open below: opening a FIFO for reading would wait for a writer.
  if (status.type() != fs::file_type::regular) return FileProblem::kUnreadable;
  // A failed size query sets ec and leaves the verdict to the open test.
  if (fs::file_size(path, ec) == 0 && !ec) return FileProblem::kEmpty;
  if (!std::ifstream(path, std::ios::binary)) return FileProblem::kUnreadable;
  return std::nullopt;
}

const char* FileProblemText(FileProblem problem) {
  switch (problem) {
    case FileProblem::kNotFound:
      return "not found";
    case FileProblem::kUnreadable:
      return "cannot be read (a folder, or no permission)";
    case FileProblem::kEmpty:
      return "the file is empty";
    case FileProblem::kNotPicture:
      return "not a picture the program reads (PNG, BMP or JPEG)";
    case FileProblem::kNotSound:
      return "not a sound the program reads (MP3, WAV or Ogg Vorbis)";
    case FileProblem::kNotFont:
      return "not a font the program reads (TrueType or OpenType)";
    case FileProblem::kTooLarge:
      return "too large (pictures of at most 7680 x 4320 pixels)";
    case FileProblem::kDamaged:
      return "damaged";
  }
  return "unknown";
}

void ReportUnusableFile(std::string_view cp932Path, FileProblem problem) {
  Reports& r = R();
  {
    const std::lock_guard<std::mutex> lock(r.mu);
    // The problem is not part of the key: a path reported as kNotFound stays silent if it later
    // turns out kDamaged.
    if (!r.named.emplace(cp932Path).second) return;
  }
  // Converted and written after the lock is released, so slow output does not hold up other
  // threads.
  std::fprintf(stderr, "quillmoor: cannot use \"%s\": %s\n", Cp932ToUtf8(cp932Path).c_str(),
               FileProblemText(problem));
  std::fflush(stderr);
}

}  // namespace kit::detail

namespace kit {

void ForgetReportedFiles() {
  detail::Reports& r = detail::R();
  const std::lock_guard<std::mutex> lock(r.mu);
  r.named.clear();
}

}  // namespace kit
