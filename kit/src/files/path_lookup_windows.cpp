// Windows reads '\' as a separator and ignores letter case itself.
#include "files/encoding.h"
#include "files/path_lookup.h"

namespace kit::detail {

std::string LocateFile(std::string_view cp932Path) { return Cp932ToUtf8(cp932Path); }

}  // namespace kit::detail
