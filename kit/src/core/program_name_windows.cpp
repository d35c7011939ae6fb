// The executable's file name, without its folder and ".exe", as UTF-8.
#include <windows.h>

#include <array>
#include <string>

#include "core/program_name.h"
#include "core/wide_text_windows.h"

namespace kit::detail {

// The path is looked up and trimmed once, on the first call, and kept in a static string, so the
// returned pointer stays valid for later calls.
const char* ProgramName() {
  static const std::string name = [] {
    std::array<wchar_t, 32768> path{};
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result that fills the buffer is a truncated path.
    if (length == 0 || length >= path.size()) return std::string("quillmoor");
    std::wstring file(path.data(), length);
    const std::size_t slash = file.find_last_of(L"\\/");
    if (slash != std::wstring::npos) file.erase(0, slash + 1);
    const std::size_t dot = file.rfind(L'.');
    // A leading dot stays, so ".exe" alone does not become empty.
    if (dot != std::wstring::npos && dot > 0) file.erase(dot);
    return WideToUtf8(file);
  }();
  return name.c_str();
}

}  // namespace kit::detail
