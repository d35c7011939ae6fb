// Windows always offers Direct3D, drawn by the GPU or by WARP; SDL's Direct3D renderer
// loads no OpenGL, so there is nothing to save by asking.
#include "sdl/gpu_device.h"

namespace kit::detail {

bool MachineMayHaveGpu() { return true; }

}  // namespace kit::detail
