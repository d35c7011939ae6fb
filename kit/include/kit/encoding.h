// The program's text (CP932 bytes) to and from UTF-8, for what leaves or enters the
// program as text of the wider world (files meant for other programs).
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Bytes that are no CP932 character are skipped.
std::string Cp932ToUtf8(std::string_view cp932);
// Characters CP932 cannot hold are dropped.
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace kit
