#include "encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "c_handles.h"

namespace kit::detail {
namespace {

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

bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::u32string Cp932ToUnicode(std::string_view cp932) {
  std::string utf32 = Convert("UTF-32LE", "CP932", cp932, 1);
  std::u32string out(utf32.size() / 4, U'\0');
  std::memcpy(out.data(), utf32.data(), out.size() * 4);
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) { return Convert("UTF-8", "CP932", cp932, 1); }

std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, 8); }

}  // namespace kit::detail
