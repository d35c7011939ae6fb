// Inside the kit: CP932 (the program's text encoding) to and from Unicode.
#pragma once

#include <string>
#include <string_view>

namespace kit::detail {

// True when b is the first byte of a CP932 two-byte character.
bool IsCp932LeadByte(unsigned char b);
// Decodes CP932 to UTF-32. Invalid bytes are skipped.
std::u32string Cp932ToUnicode(std::string_view cp932);
// CP932 to UTF-8 (file names, window titles, message boxes). Invalid bytes are skipped.
std::string Cp932ToUtf8(std::string_view cp932);
// UTF-8 to CP932; characters CP932 cannot hold are dropped.
std::string Utf8ToCp932(std::string_view utf8);
// Mac OS Roman (old font name records) to UTF-8; empty when the bytes do not convert.
std::string MacRomanToUtf8(std::string_view macRoman);

}  // namespace kit::detail
