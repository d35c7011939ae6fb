// Inside the kit: a message box panel shown in an SDL window of its own.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "message_box/message_box_panel.h"

namespace kit::detail {

// Shows the panel in its own borderless window, with the keyboard focus, and waits for
// the answer: the panel's, or -1 when the box was closed or its window could not be
// made. With an owner (the program's window) the box is centred over it and kept above
// it; without one it is centred on the screen. Events for other windows, and SDL_QUIT,
// go to `other`, which returns false when the program must end: the box then closes
// with -1. Nothing runs in another process, so ending the program ends the box.
int RunMessageBoxWindow(MessageBoxPanel& panel, const std::string& titleUtf8, SDL_Window* owner,
                        const std::function<bool(const SDL_Event&)>& other);

}  // namespace kit::detail
