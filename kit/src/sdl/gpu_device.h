// Inside the kit: whether the machine has a graphics device at all.
#pragma once

namespace kit::detail {

// False only where the system says for sure that no GPU can draw for this process, so
// that any OpenGL it would load is a CPU rasteriser. Cheap: nothing is loaded or opened.
bool MachineMayHaveGpu();

}  // namespace kit::detail
