#include "sdl/window_picture.h"

#include <SDL.h>

#include "kit/window.h"

namespace kit::detail {
namespace {

// The back buffer's pixels are 0x00RRGGBB. As XRGB (RGB888) they need no conversion on
// their way to a window surface of that format (a virtual display's), which SDL's linear
// stretch would otherwise make through temporary pictures every frame; ARGB, the same
// bytes, where a renderer lacks XRGB.
Uint32 PictureFormat(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB888) return SDL_PIXELFORMAT_RGB888;
    }
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

PictureLayout WindowLayout(SDL_Window* window) {
  int w = 0, h = 0;
  if (window != nullptr) SDL_GetWindowSize(window, &w, &h);
  return LayOutPicture(w, h);
}

}  // namespace

bool WindowPicture::Create(SDL_Renderer* renderer) {
  Destroy();
  renderer_ = renderer;
  format_ = PictureFormat(renderer);
  picture_.reset(SDL_CreateTexture(renderer, format_, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                   kScreenHeight));
  if (picture_ == nullptr) return false;
  // The picture is opaque whatever its alpha bytes say; copying is cheaper than blending.
  SDL_SetTextureBlendMode(picture_.get(), SDL_BLENDMODE_NONE);
  return true;
}

void WindowPicture::Destroy() {
  step_.reset();
  picture_.reset();
  stepFactor_ = 0;
  renderer_ = nullptr;
}

bool WindowPicture::Upload(const std::uint32_t* argb) {
  if (picture_ == nullptr) return false;
  return SDL_UpdateTexture(picture_.get(), nullptr, argb, kScreenWidth * 4) == 0;
}

SDL_Texture* WindowPicture::StepTexture(int factor) {
  if (stepFactor_ == factor && step_ != nullptr) return step_.get();
  step_.reset();
  stepFactor_ = 0;
  if (!SDL_RenderTargetSupported(renderer_)) return nullptr;
  step_.reset(SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, kScreenWidth * factor,
                                kScreenHeight * factor));
  if (step_ == nullptr) return nullptr;
  SDL_SetTextureBlendMode(step_.get(), SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(step_.get(), SDL_ScaleModeLinear);
  stepFactor_ = factor;
  return step_.get();
}

void WindowPicture::Show() {
  if (renderer_ == nullptr || picture_ == nullptr) return;
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) {
    outW = kScreenWidth;
    outH = kScreenHeight;
  }
  const PictureLayout layout = LayOutPicture(outW, outH);
  SDL_Texture* source = picture_.get();
  SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
  if (!layout.Exact()) {
    SDL_Texture* step = layout.factor > 1 ? StepTexture(layout.factor) : nullptr;
    if (step != nullptr && SDL_SetRenderTarget(renderer_, step) == 0) {
      SDL_RenderCopy(renderer_, source, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      source = step;
    } else {
      // One step only: below twice the picture's size, or without render targets.
      SDL_SetTextureScaleMode(source, SDL_ScaleModeLinear);
    }
  }
  const SDL_Rect target{layout.x, layout.y, layout.width, layout.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void WindowPicture::WindowToPicture(SDL_Window* window, int windowX, int windowY, int* pictureX,
                                    int* pictureY) {
  OutputToPicture(WindowLayout(window), windowX, windowY, pictureX, pictureY);
}

void WindowPicture::PictureToWindow(SDL_Window* window, int pictureX, int pictureY, int* windowX,
                                    int* windowY) {
  PictureToOutput(WindowLayout(window), pictureX, pictureY, windowX, windowY);
}

}  // namespace kit::detail
