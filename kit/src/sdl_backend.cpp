// The real backend: an SDL2 window with the 640x480 picture letterboxed, the audio
// device, input events and the system message box.
#include <SDL.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "backend.h"
#include "input_state.h"
#include "scancodes.h"
#include "sound_system.h"

namespace kit::detail {
namespace {

// SDL calls this on its audio thread, and MixAudio takes the mixer's lock there. The length is in
// bytes: a stereo frame of 16-bit samples is 4 bytes, so a 4096-byte buffer asks for 1024 frames.
void AudioCallback(void*, Uint8* stream, int len) {
  MixAudio(reinterpret_cast<std::int16_t*>(stream), len / 4);
}

// Open builds everything and Close takes it down, also from a half-finished Open, so each handle
// is null or zero while it isn't held. Between them the program alternates PumpEvents, which
// records input and notes when a redraw is needed, with Present, which draws and sets the pace.
class SdlBackend final : public Backend {
 public:
  int Open(const WindowConfig& config) override {
    // SDL counts subsystem starts, so videoUp_ records that this one succeeded and Close gives
    // back just that one.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return -1;
    videoUp_ = true;
    // SDL falls back to an invisible driver when there is no display: that is a failure
    // to start, not a program running unseen.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
        std::strcmp(driver, "dummy") == 0) {
      Close();
      return -1;
    }
    // Otherwise SDL may minimise a full-screen window that loses the focus.
    if (config.keepRunningWhileInactive) {
      SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    }
    Uint32 flags = SDL_WINDOW_SHOWN | (config.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The size matters for a window. Desktop full screen takes the desktop's size instead, and the
    // renderer's logical size does the scaling.
    window_ = SDL_CreateWindow(config.titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight, flags);
    if (window_ == nullptr) {
      Close();
      return -1;
    }
    if (config.hasIcon) SetIcon();
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
      Close();
      return -1;
    }
    // This does two jobs: it scales and letterboxes what is drawn, and it makes SDL report mouse
    // events in picture coordinates. PumpEvents therefore stores them unconverted, and WarpMouse
    // has to convert the other way.
    SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
    if (texture_ == nullptr) {
      Close();
      return -1;
    }
    SDL_StartTextInput();
    OpenAudio();
    lastPresent_ = Clock::now();
    // A close request from an earlier window would otherwise make the first PumpEvents return
    // false.
    closed_ = false;
    // The new texture holds no picture yet, so the first Present must upload even if the program's
    // picture hasn't changed since the last window.
    mustRepaint_ = true;
    shown_.clear();
    return 0;
  }

  // Each step checks its own handle or flag and clears it, so this works after a partial Open and
  // when called twice. The audio device goes first, which ends the callbacks into the mixer. The
  // texture goes before its renderer, because destroying a renderer frees its textures too, and
  // the renderer goes before its window.
  void Close() override {
    if (audio_ != 0) {
      SDL_CloseAudioDevice(audio_);
      audio_ = 0;
    }
    if (audioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioUp_ = false;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp_ = false;
  }

  // The back buffer must hold the full 640x480 pixels, as the upload reads that many. Returns -1
  // without a renderer or when the upload fails, otherwise 0, also when nothing had to be drawn.
  int Present(const Surface& backBuffer) override {
    if (renderer_ == nullptr) return -1;
    // A screen at rest (the menu, a paused clock) is the same picture frame after frame:
    // uploading and scaling it again would cost most of the program's time for nothing.
    const bool unchanged = !mustRepaint_ && shown_.size() == backBuffer.pixels.size() &&
                           std::memcmp(shown_.data(), backBuffer.pixels.data(),
                                       shown_.size() * sizeof(std::uint32_t)) == 0;
    if (!unchanged) {
      // The pitch is in bytes, 640 * 4 = 2560 a row. On failure shown_ and mustRepaint_ stay as
      // they were, so the next call doesn't take this picture for one already shown.
      if (SDL_UpdateTexture(texture_, nullptr, backBuffer.pixels.data(), kScreenWidth * 4) != 0) {
        return -1;
      }
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_RenderPresent(renderer_);
      // Copied rather than referenced, since the program goes on drawing into the same back
      // buffer.
      shown_ = backBuffer.pixels;
      mustRepaint_ = false;
    }
    // Without a working vertical sync (a software renderer, a virtual display) loops
    // that present without sleeping would spin: hold presents to about 60 per second.
    auto next = lastPresent_ + std::chrono::milliseconds(15);
    // An unchanged picture skips SDL_RenderPresent and with it the wait for vertical sync, so this
    // sleep paces those frames too. At 60 Hz a synced present takes about 16.7 ms, more than the
    // 15 here, and no sleep is added.
    auto now = Clock::now();
    if (now < next) std::this_thread::sleep_for(next - now);
    // Read again after the sleep, so the next interval counts from when this call really ended.
    lastPresent_ = Clock::now();
    return 0;
  }

  // Empties the whole queue before returning. False means that closing was asked for, and it stays
  // false on later calls until Open resets closed_.
  bool PumpEvents() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
          // The window system may have lost what was shown: draw it again.
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
              e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
              e.window.event == SDL_WINDOWEVENT_RESTORED ||
              e.window.event == SDL_WINDOWEVENT_SHOWN) {
            mustRepaint_ = true;
          }
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          mustRepaint_ = true;
          break;
        case SDL_KEYDOWN:
          OnKeyDown(ScanCodeFromSdl(e.key.keysym.scancode), e.key.repeat != 0);
          break;
        case SDL_KEYUP:
          OnKeyUp(ScanCodeFromSdl(e.key.keysym.scancode));
          break;
        case SDL_TEXTINPUT:
          OnTextTyped(e.text.text);
          break;
        case SDL_MOUSEMOTION:
          Input().mouseX = e.motion.x;
          Input().mouseY = e.motion.y;
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          // One bit per button: left 1, right 2, middle 4, and 8 shared by all the others.
          int mask = e.button.button == SDL_BUTTON_LEFT     ? 1
                     : e.button.button == SDL_BUTTON_RIGHT  ? 2
                     : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                            : 8;
          if (e.type == SDL_MOUSEBUTTONDOWN) {
            OnMouseDown(mask);
          } else {
            OnMouseUp(mask);
          }
          Input().mouseX = e.button.x;
          Input().mouseY = e.button.y;
          break;
        }
        case SDL_MOUSEWHEEL: {
          // The precise value keeps the fractions of a notch that smooth wheels and touchpads
          // send. A flipped direction is negated so that the sign means the same on every system.
          float y = e.wheel.preciseY;
          if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
          // Adding half with the sign of y rounds to the nearest eighth in both directions, as the
          // cast cuts towards zero: 1 notch gives 8.5 and so 8, -1 gives -8.5 and so -8. The sum
          // builds up over events.
          Input().wheelEighths += static_cast<int>(y * 8.0f + (y >= 0 ? 0.5f : -0.5f));
          break;
        }
        default:
          break;
      }
    }
    return !closed_;
  }

  // Cutting to 32 bits makes the count wrap about every 49.7 days. Unsigned differences between
  // two readings stay right across the wrap.
  std::uint32_t Ticks() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
  }

  void Sleep(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  // Blocks until the box is answered, which keeps the borrowed text pointers valid. Returns the
  // answer's button id, or -1 when the box can't be shown. Return answers Yes and Escape answers
  // No; with the single OK button both keys give OK.
  int MessageBox(const std::string& textUtf8, const std::string& captionUtf8, const std::string&,
                 const std::string&, MessageBoxButtons buttons, MessageBoxIcon icon) override {
    SDL_MessageBoxButtonData yesNo[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kAnswerYes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAnswerNo, "No"},
    };
    SDL_MessageBoxButtonData ok[1] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
         kAnswerOk, "OK"},
    };
    Uint32 flags = icon == MessageBoxIcon::kError     ? SDL_MESSAGEBOX_ERROR
                   : icon == MessageBoxIcon::kWarning ? SDL_MESSAGEBOX_WARNING
                                                      : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = window_;
    data.title = captionUtf8.c_str();
    data.message = textUtf8.c_str();
    bool isYesNo = buttons == MessageBoxButtons::kYesNo;
    data.numbuttons = isYesNo ? 2 : 1;
    data.buttons = isYesNo ? yesNo : ok;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return -1;
    return pressed;
  }

  int SetWindowed(bool windowed) override {
    if (window_ == nullptr) return -1;
    // The window's contents may not survive the switch, so the next Present draws even an
    // unchanged picture.
    mustRepaint_ = true;
    return SDL_SetWindowFullscreen(window_, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  void SetCursorVisible(bool visible) override {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  // Takes picture coordinates, the same ones PumpEvents stores, and turns them into window
  // coordinates through the renderer's scaling.
  void WarpMouse(int x, int y) override {
    if (window_ == nullptr || renderer_ == nullptr) return;
    int wx = 0, wy = 0;
    SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
  }

  bool HasAudioDevice() override { return audio_ != 0; }
  // While locked, SDL doesn't run the callback. Without a device there is no callback to hold off,
  // and both calls do nothing.
  void LockAudio() override {
    if (audio_ != 0) SDL_LockAudioDevice(audio_);
  }
  void UnlockAudio() override {
    if (audio_ != 0) SDL_UnlockAudioDevice(audio_);
  }

 private:
  using Clock = std::chrono::steady_clock;

  void SetIcon() {
    const IconImage& icon = kWindowIcons[2];
    // The surface borrows the icon's pixels, which are only read despite the const_cast. SDL keeps
    // its own copy of the icon, so the surface can be freed at once.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.argb), icon.size,
                                           icon.size, 32, icon.size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return;
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
  }

  // A machine without a sound card runs silently; that is not an error.
  void OpenAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    audioUp_ = true;
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    // With no format changes allowed, SDL converts for the device itself, so the callback gets the
    // stereo 16-bit layout at kMixRate that its length arithmetic relies on.
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    // SDL opens devices paused; the callback starts running here.
    if (audio_ != 0) SDL_PauseAudioDevice(audio_, 0);
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  bool videoUp_ = false;
  bool audioUp_ = false;
  bool closed_ = false;
  bool mustRepaint_ = true;
  std::vector<std::uint32_t> shown_;  // the picture last sent to the window
  Clock::time_point lastPresent_{};
};

}  // namespace

// The caller owns the object.
Backend* MakeSdlBackend() { return new SdlBackend(); }

}  // namespace kit::detail
