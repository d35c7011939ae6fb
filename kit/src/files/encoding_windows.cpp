// CP932 and Mac Roman to and from Unicode through the Win32 conversion functions, which
// know code page 932 on a Windows of any system language.
#include <windows.h>

#include <string>

#include "core/wide_text_windows.h"
#include "files/encoding.h"

namespace kit::detail {
namespace {

constexpr UINT kCp932 = 932;
constexpr UINT kMacRoman = 10000;

// Decodes with MB_ERR_INVALID_CHARS, so that bytes the code page cannot decode fail
// instead of turning into a replacement character.
bool DecodeStrict(UINT codePage, std::string_view in, std::wstring& out) {
  out.clear();
  if (in.empty()) return true;
  const int inLength = static_cast<int>(in.size());
  const int needed =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), inLength, nullptr, 0);
  if (needed <= 0) return false;
  out.resize(static_cast<std::size_t>(needed));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), inLength, out.data(),
                             needed) == needed;
}

// CP932 to UTF-16, skipping bytes that do not decode one byte at a time, so the rest
// still comes through. Text is nearly always valid: one call does it all then.
std::wstring Cp932ToWide(std::string_view cp932) {
  std::wstring out;
  if (DecodeStrict(kCp932, cp932, out)) return out;
  out.clear();
  std::wstring one;
  std::size_t i = 0;
  while (i < cp932.size()) {
    const bool pair = IsCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size();
    if (pair && DecodeStrict(kCp932, cp932.substr(i, 2), one)) {
      out += one;
      i += 2;
    } else if (DecodeStrict(kCp932, cp932.substr(i, 1), one)) {
      out += one;
      i += 1;
    } else {
      i += 1;
    }
  }
  return out;
}

std::u32string WideToUtf32(std::wstring_view wide) {
  std::u32string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) {
      const char32_t low = static_cast<char16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c >= 0xD800 && c < 0xE000) continue;  // a lone surrogate
    out += c;
  }
  return out;
}

// One UTF-16 character (one or two units) to CP932; empty when CP932 has no such
// character. WC_NO_BEST_FIT_CHARS: no look-alike stands in for a missing character.
std::string WideCharacterToCp932(std::wstring_view character) {
  BOOL usedDefault = FALSE;
  char bytes[8];
  const int length = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, character.data(),
                                         static_cast<int>(character.size()), bytes, sizeof bytes,
                                         nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return {};
  return std::string(bytes, static_cast<std::size_t>(length));
}

}  // namespace

std::u32string Cp932ToUnicode(std::string_view cp932) { return WideToUtf32(Cp932ToWide(cp932)); }

std::string Cp932ToUtf8(std::string_view cp932) { return WideToUtf8(Cp932ToWide(cp932)); }

std::string Utf8ToCp932(std::string_view utf8) {
  const std::wstring wide = Utf8ToWide(utf8);
  if (wide.empty()) return {};
  const int inLength = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  const int needed = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), inLength,
                                         nullptr, 0, nullptr, &usedDefault);
  if (needed > 0 && !usedDefault) {
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), inLength, out.data(), needed,
                        nullptr, nullptr);
    return out;
  }
  // Some character is not in CP932: drop those, one character at a time.
  std::string out;
  for (std::size_t i = 0; i < wide.size();) {
    const bool pair = wide[i] >= 0xD800 && wide[i] < 0xDC00 && i + 1 < wide.size();
    const std::size_t units = pair ? 2 : 1;
    out += WideCharacterToCp932(std::wstring_view(wide).substr(i, units));
    i += units;
  }
  return out;
}

std::string MacRomanToUtf8(std::string_view macRoman) {
  std::wstring wide;
  if (!DecodeStrict(kMacRoman, macRoman, wide)) return {};
  return WideToUtf8(wide);
}

}  // namespace kit::detail
