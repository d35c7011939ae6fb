// Inside the kit: reading a picture file (PNG, BMP with or without run-length
// compression, JPEG baseline or progressive) into a surface, the format told by the
// file's first bytes, never by its name.
#pragma once

#include <optional>
#include <string>

#include "draw/canvas.h"
#include "files/file_report.h"

namespace kit::detail {

// Larger pictures are refused, loaded or made. An 8K UHD picture, 7680 x 4320, fits
// (127 MB as ARGB); so does anything of as many pixels or fewer, up to 16384 on a side.
inline constexpr long long kMaxPictureSide = 1 << 14;
inline constexpr long long kMaxPicturePixels = 7680LL * 4320;

bool WithinPictureLimits(long long width, long long height);

// The picture in a file (UTF-8 path), or none with the reason in `problem`.
std::optional<Surface> ReadPictureFile(const std::string& utf8Path, FileProblem* problem);

}  // namespace kit::detail
