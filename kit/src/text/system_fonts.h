// Inside the kit: the fonts the system has installed, as the platform finds them
// (fontconfig on Linux, the registry's font list on Windows).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "text/font_faces.h"

namespace kit::detail {

struct FaceLocation {
  std::string path;  // UTF-8
  long index = 0;    // the face within the file
};

// An installed face whose family is exactly `utf8Family` (ASCII letters without regard
// to case, as face names are compared everywhere), else none.
std::optional<FaceLocation> FindSystemFace(const std::string& utf8Family);

// An installed face and what it can write.
struct FaceCandidate {
  FaceLocation location;
  FontFileFace face;
};

// The system's own Japanese gothic for text without a face of its own (see
// default_face.h), else none.
std::optional<FaceLocation> FindSystemGothic();

// Every installed face, in no particular order.
std::vector<FaceCandidate> ListSystemFaces();

}  // namespace kit::detail
