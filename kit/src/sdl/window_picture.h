// Inside the kit: the 640x480 picture on its way to the window, scaled as
// window_scaling.h lays it out, and the mouse mapped back to picture pixels.
#pragma once

#include <cstdint>

#include "core/c_handles.h"
#include "sdl/window_scaling.h"

namespace kit::detail {

class WindowPicture {
 public:
  // Makes the picture's texture on the renderer. False when it cannot be made.
  bool Create(SDL_Renderer* renderer);
  // Frees the textures; before their renderer is destroyed.
  void Destroy();
  // Takes a new 640x480 ARGB picture. False on failure.
  bool Upload(const std::uint32_t* argb);
  // Clears the window, draws the last picture taken, scaled and letterboxed, and shows it.
  void Show();
  // A point in window coordinates (mouse events) in picture pixels, and back (warping).
  static void WindowToPicture(SDL_Window* window, int windowX, int windowY, int* pictureX,
                              int* pictureY);
  static void PictureToWindow(SDL_Window* window, int pictureX, int pictureY, int* windowX,
                              int* windowY);

 private:
  // The texture of the whole-factor step, made or remade for `factor`; null when the
  // renderer cannot draw into textures.
  SDL_Texture* StepTexture(int factor);

  SDL_Renderer* renderer_ = nullptr;
  SdlTexturePtr picture_;
  SdlTexturePtr step_;
  int stepFactor_ = 0;
  std::uint32_t format_ = 0;  // of both textures
};

}  // namespace kit::detail
