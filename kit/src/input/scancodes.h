// Inside the kit: SDL's USB-based scan codes to the DirectInput scan codes the program uses.
#pragma once

#include <SDL_scancode.h>

namespace kit::detail {

// 0 for keys that have no DirectInput code.
int ScanCodeFromSdl(SDL_Scancode code);

}  // namespace kit::detail
