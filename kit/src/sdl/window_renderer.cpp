#include "sdl/window_renderer.h"

#include <SDL.h>

#include <cstring>

#include "sdl/gpu_device.h"

namespace kit::detail {
namespace {

// The names Mesa gives its CPU rasterisers in GL_RENDERER.
bool IsCpuRasteriser(const char* glRenderer) {
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (std::strstr(glRenderer, name) != nullptr) return true;
  }
  return false;
}

// Whether the renderer draws through an OpenGL that the CPU rasterises. The renderer's
// GL context is current right after it is made.
bool DrawsThroughCpuGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const unsigned char* name = getString(kGlRenderer);
  return name != nullptr && IsCpuRasteriser(reinterpret_cast<const char*>(name));
}

// Draws into the window's own surface, which the backend keeps off the GPU (see
// KeepWindowSurfacesOffGpu).
SdlRendererPtr MakeSoftwareRenderer(SDL_Window* window) {
  return SdlRendererPtr(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
}

}  // namespace

void KeepWindowSurfacesOffGpu() { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); }

SdlRendererPtr MakeWindowRenderer(SDL_Window* window) {
  // A renderer the user asked for by name is kept whatever it draws with.
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool userNamed = named != nullptr && *named != 0;
  // Without a GPU the accelerated renderer could only be a CPU-rasterised GL, which is
  // then thrown away: making it would only load the GL driver (Mesa's llvmpipe and its
  // LLVM, tens of megabytes that stay mapped) and delay the window.
  if (!userNamed && !MachineMayHaveGpu()) {
    if (SdlRendererPtr software = MakeSoftwareRenderer(window)) return software;
  }
  SdlRendererPtr renderer(
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (renderer == nullptr) return MakeSoftwareRenderer(window);
  if (!userNamed && DrawsThroughCpuGl(renderer.get())) {
    renderer.reset();
    if (SdlRendererPtr software = MakeSoftwareRenderer(window)) return software;
    return SdlRendererPtr(
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  }
  return renderer;
}

}  // namespace kit::detail
