// The public face of the CP932 conversions (the platform's own are in encoding_<platform>.cpp).
#include "files/encoding.h"
#include "kit/encoding.h"

namespace kit {

std::string Cp932ToUtf8(std::string_view cp932) { return detail::Cp932ToUtf8(cp932); }
std::string Utf8ToCp932(std::string_view utf8) { return detail::Utf8ToCp932(utf8); }

}  // namespace kit
