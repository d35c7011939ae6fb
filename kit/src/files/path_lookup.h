// Inside the kit: where on disk a file the program names (a CP932 path, as Settings.dat
// and the settings screen hold it) is found.
#pragma once

#include <string>
#include <string_view>

namespace kit::detail {

// The path to open (UTF-8) for a CP932 path. Paths are read as Windows reads them:
// '\' separates folders like '/' (a 0x5C byte that is the second byte of a two-byte
// character, as in "ソ" or "表", stays part of the name), and where no file has the
// exact name, one whose name differs only in ASCII letter case is taken, folder by
// folder; an exact name wins over one that differs in case. On Windows the system does
// all this itself and the path is only converted.
std::string LocateFile(std::string_view cp932Path);

}  // namespace kit::detail
