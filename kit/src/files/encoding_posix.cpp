// CP932 and Mac Roman to and from Unicode through iconv.
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "files/encoding.h"

namespace kit::detail {
namespace {

// iconv_t is a void*: the owner holds it as that, and null stands for iconv's failure
// value (-1), which OpenIconv turns into null.
struct IconvDeleter {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvPtr = std::unique_ptr<void, IconvDeleter>;

IconvPtr OpenIconv(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  return IconvPtr(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// Converts with iconv, skipping input the source encoding cannot decode or the target
// cannot hold (one byte or one character at a time, so the rest still comes through).
std::string Convert(const char* to, const char* from, std::string_view in, int skipUnit) {
  const IconvPtr cd = OpenIconv(to, from);
  if (!cd) return {};
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    size_t r = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      size_t used = out.size() - outLeft;
      out.resize(out.size() * 2);
      outPtr = out.data() + used;
      outLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: drop the offending unit and go on.
    size_t skip = 1;
    if (skipUnit == 8) {  // UTF-8 input: skip the whole character
      unsigned char c = static_cast<unsigned char>(*inPtr);
      skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    }
    if (skip > inLeft) skip = inLeft;
    inPtr += skip;
    inLeft -= skip;
  }
  iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::u32string Cp932ToUnicode(std::string_view cp932) {
  std::string utf32 = Convert("UTF-32LE", "CP932", cp932, 1);
  std::u32string out(utf32.size() / 4, U'\0');
  std::memcpy(out.data(), utf32.data(), out.size() * 4);
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) { return Convert("UTF-8", "CP932", cp932, 1); }

std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, 8); }

std::string MacRomanToUtf8(std::string_view macRoman) {
  const IconvPtr cd = OpenIconv("UTF-8", "MACINTOSH");
  if (!cd) return {};
  std::string out(macRoman.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(macRoman.data());
  size_t inLeft = macRoman.size();
  char* o = out.data();
  size_t outLeft = out.size();
  size_t r = iconv(cd.get(), &in, &inLeft, &o, &outLeft);
  if (r == static_cast<size_t>(-1)) return {};
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace kit::detail
