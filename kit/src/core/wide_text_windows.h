// Inside the kit, Windows only: UTF-8 to and from the UTF-16 of the wide-character API
// (file names, registry values).
#pragma once

#include <string>
#include <string_view>

namespace kit::detail {

// Invalid UTF-8 comes through as U+FFFD, which no file name holds.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace kit::detail
