// Writes a test picture as a PNG file, to look at when a comparison fails.
#pragma once

#include <string>

#include "support/picture.h"

namespace testing_support {

// Opaque RGB. False when the picture is empty or the file cannot be written.
bool WritePng(const std::string& path, const Picture& picture);

}  // namespace testing_support
