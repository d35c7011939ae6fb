// Inside the kit: how many handles of each kind are alive, for leak checks in tests and
// long runs. Read-only.
#pragma once

namespace kit::detail {

int LiveImageCount();       // images and off-screen surfaces
int LiveFontHandleCount();  // font handles (not registered font files)
int LiveTextFieldCount();

}  // namespace kit::detail
