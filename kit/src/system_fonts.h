// Inside the kit: the fonts the system has installed, as the platform finds them
// (fontconfig on Linux, the registry's font list on Windows).
#pragma once

#include <optional>
#include <string>

namespace kit::detail {

struct FaceLocation {
  std::string path;  // UTF-8
  long index = 0;    // the face within the file
};

// An installed face whose family is exactly `utf8Family` (ASCII letters without regard
// to case, as face names are compared everywhere), else none.
std::optional<FaceLocation> FindSystemFace(const std::string& utf8Family);

// The installed Japanese-capable sans face for text without a face of its own; none
// only when the system has no font at all.
std::optional<FaceLocation> FindDefaultSystemFace();

}  // namespace kit::detail
