// CP932 facts both platforms share; the conversions are in encoding_<platform>.cpp.
#include "files/encoding.h"

namespace kit::detail {

bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace kit::detail
