// Inside the kit: what a backend (SDL or headless) provides.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/local_time.h"
#include "kit/window.h"

namespace kit::detail {

// A rectangle of the 640x480 picture: where text is being typed.
struct TextInputRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const TextInputRect&) const = default;
};

struct WindowConfig {
  std::string titleUtf8;
  bool windowed = true;
  bool keepRunningWhileInactive = false;
  bool hasIcon = false;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Opens window, input and (if there is one) the audio device. 0 or -1.
  virtual int Open(const WindowConfig& config) = 0;
  virtual void Close() = 0;
  // Shows the back buffer's pixels (640x480, 0xAARRGGBB, row-major; plain pixels, so
  // that backends need nothing of the drawing code). 0, nonzero on error. `unchanged`:
  // the kit knows it shows what it showed at the last present, so it need not be shown
  // again (the pacing stays the same).
  virtual int Present(std::span<const std::uint32_t> backBuffer, bool unchanged) = 0;
  // Takes pending window events into the input state (detail::InputState). Returns
  // false once the window was closed.
  virtual bool PumpEvents() = 0;
  virtual std::uint32_t Ticks() = 0;  // 32-bit millisecond count
  virtual void Sleep(int ms) = 0;
  virtual int MessageBox(const std::string& textUtf8, const std::string& captionUtf8,
                         const std::string& textCp932, const std::string& captionCp932,
                         MessageBoxButtons buttons, MessageBoxIcon icon) = 0;
  virtual int SetWindowed(bool windowed) = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  virtual void WarpMouse(int x, int y) = 0;
  // Text input, and with it the input method: on, with the rectangle where the text is
  // typed (picture coordinates; called again when it moves), or off. Composition and
  // focus events go to text_composition.h, typed text to OnTextTyped.
  virtual void SetTextInput(bool on, const TextInputRect& where) = 0;
  // Whether an audio device plays the mixer's output. Without one the mixer is
  // advanced silently from the clock.
  virtual bool HasAudioDevice() = 0;
  // The wall clock as local time: the system's, unless the backend fixes it.
  virtual LocalDateTime LocalNow() { return SystemLocalNow(); }
};

// The backend every kit call goes to: the one put in place with UseBackend, else SDL.
// Called on the program's thread only (the audio callback never reaches a backend).
Backend& ActiveBackend();
// Puts a backend in place of SDL (the test harness does, for its lifetime), or SDL
// back with nullptr. The caller keeps ownership.
void UseBackend(Backend* backend);
std::unique_ptr<Backend> MakeSdlBackend();

// The window icon compiled into the binary (kit/src/sdl/window_icon_data.cpp, made by
// assets/icon/): square ARGB images.
struct IconImage {
  int size;
  const std::uint32_t* argb;
};
extern const IconImage kWindowIcons[3];

}  // namespace kit::detail
