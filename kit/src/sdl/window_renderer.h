// Inside the kit: the renderer the program's window is drawn with.
#pragma once

#include "core/c_handles.h"

namespace kit::detail {

// A window's own surface (the message box's, the software renderer's) is drawn by the
// CPU; by default SDL shows it through a GL texture, which on a CPU-rasterised GL wakes
// its helper threads for every picture. Shown through the window system's own image
// path instead. Takes effect only before the first window surface is made.
void KeepWindowSurfacesOffGpu();

// A GPU renderer with vertical sync where there is a GPU; SDL's own software renderer
// otherwise, and also where the only OpenGL is itself drawn by the CPU (Mesa's
// llvmpipe on a virtual display, in a virtual machine, without a GPU driver): showing a
// picture through such a GL costs copies and helper threads for nothing. A machine with
// no GPU device at all gets the software renderer without any GL being loaded. Null when
// no renderer can be made.
SdlRendererPtr MakeWindowRenderer(SDL_Window* window);

}  // namespace kit::detail
