// A GPU that OpenGL or Vulkan can draw with is reached through a DRM node (Mesa's
// drivers, the NVIDIA driver's nvidia-drm) or NVIDIA's own device files; without any
// of them only Mesa's CPU rasterisers are left (a container, a virtual machine without
// a virtual GPU, a server running a virtual display).
#include <dirent.h>

#include <cstring>

#include "sdl/gpu_device.h"

namespace kit::detail {
namespace {

bool HasEntryStartingWith(const char* folder, const char* prefix) {
  DIR* dir = opendir(folder);
  if (dir == nullptr) return false;
  bool found = false;
  const std::size_t length = std::strlen(prefix);
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix, length) == 0) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

bool MachineMayHaveGpu() {
  return HasEntryStartingWith("/dev/dri", "renderD") || HasEntryStartingWith("/dev/dri", "card") ||
         HasEntryStartingWith("/dev", "nvidia");
}

}  // namespace kit::detail
