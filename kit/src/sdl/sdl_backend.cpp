// The real backend: an SDL2 window with the 640x480 picture letterboxed, the audio
// device, input events and the system message box.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/backend.h"
#include "core/c_handles.h"
#include "core/program_name.h"
#include "draw/draw_record.h"
#include "input/input_state.h"
#include "input/scancodes.h"
#include "input/text_composition.h"
#include "kit/text.h"
#include "message_box/message_box_panel.h"
#include "message_box/message_box_window.h"
#include "sdl/audio_output.h"
#include "sdl/display_loss.h"
#include "sdl/window_picture.h"
#include "sdl/window_renderer.h"
#include "sound/sound_system.h"
#include "text/font_faces.h"

namespace kit::detail {
namespace {

// Video drivers that show nothing: SDL falls back to them when no display can be
// opened, and the program would then run unseen and never end.
bool IsWindowless(const char* driver) {
  for (const char* name : {"offscreen", "dummy", "evdev"}) {
    if (SDL_strcasecmp(driver, name) == 0) return true;
  }
  return false;
}

// Wayland cannot be reached without its runtime folder (or a full socket path), and
// trying it anyway only prints libwayland's complaint about XDG_RUNTIME_DIR.
bool WaylandReachable() {
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  const char* display = SDL_getenv("WAYLAND_DISPLAY");
  return (runtime != nullptr && *runtime != 0) || (display != nullptr && display[0] == '/');
}

// Unless the user named a video driver, lets SDL try only those that can show a window,
// in its own order. False when none is left.
bool PreferDriversThatShowWindows() {
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (named != nullptr && *named != 0) return true;
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (name == nullptr || IsWindowless(name)) continue;
    if (SDL_strcasecmp(name, "wayland") == 0 && !WaylandReachable()) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  if (list.empty()) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, list.c_str());
  return true;
}

// One line a person can act on, instead of running unseen.
void ReportNoDisplay() {
  const char* program = ProgramName();
  const char* named = SDL_getenv("SDL_VIDEODRIVER");
  const char* display = SDL_getenv("DISPLAY");
  if (named != nullptr && IsWindowless(named)) {
    std::fprintf(stderr,
                 "%s: no display could be opened (SDL_VIDEODRIVER=%s cannot show a window)\n",
                 program, named);
  } else if (display != nullptr && *display != 0) {
    std::fprintf(stderr, "%s: no display could be opened (cannot connect to DISPLAY=%s)\n", program,
                 display);
  } else {
    std::fprintf(stderr, "%s: no display could be opened (DISPLAY is not set)\n", program);
  }
}

// Stops the audio callback, then the kit's own sound thread, so that nothing plays or
// reads on while the process ends.
void StopSoundForExit() {
  AudioOutput::CloseForExit();
  ShutdownSoundSystem();
}

class SdlBackend final : public Backend {
 public:
  int Open(const WindowConfig& config) override {
    if (!InitVideo()) {
      ReportNoDisplay();
      return -1;
    }
    if (config.keepRunningWhileInactive) {
      SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    }
    // Hidden until the renderer exists: making it may re-create a shown window, which
    // unmaps it for a moment, and a click or key made then would go elsewhere.
    Uint32 flags = SDL_WINDOW_HIDDEN | (config.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window_.reset(SDL_CreateWindow(config.titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight, flags));
    if (window_ == nullptr) return FailToOpen();
    if (config.hasIcon) SetIcon();
    renderer_ = MakeWindowRenderer(window_.get());
    if (renderer_ == nullptr) return FailToOpen();
    if (!picture_.Create(renderer_.get())) return FailToOpen();
    // Told to end before the window existed (a signal during the start-up question): the
    // program ends at its first look at the messages, so nothing needs to be seen.
    if (!quitSignalled_) {
      SDL_ShowWindow(window_.get());
      SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
      SDL_RenderClear(renderer_.get());
      SDL_RenderPresent(renderer_.get());
    }
    // SDL starts with text input on, and the input method would take the program's keys
    // (Space, R) outside any field. The kit turns it on while a field is edited.
    SDL_StopTextInput();
    textInputOn_ = false;
    audio_.Open(Ticks(), config.titleUtf8);
    lastPresent_ = Clock::now();
    closed_ = false;
    mustRepaint_ = true;
    hasPicture_ = false;
    shown_.clear();
    return 0;
  }

  void Close() override {
    audio_.Close();
    picture_.Destroy();
    renderer_.reset();
    window_.reset();
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp_ = false;
  }

  int Present(std::span<const std::uint32_t> backBuffer, bool knownUnchanged) override {
    if (renderer_ == nullptr) return -1;
    // A screen at rest (the menu, a paused clock) is the same picture frame after frame:
    // uploading and scaling it again would cost most of the program's time for nothing.
    // With drawing recorded the kit knows; drawing done at once is compared with a copy
    // of the last picture, which is kept only then (a copy a changed frame costs too).
    const bool kitKnows = DrawRecordingOn();
    const bool unchanged = !mustRepaint_ && hasPicture_ &&
                           (kitKnows ? knownUnchanged
                                     : shown_.size() == backBuffer.size() &&
                                           std::memcmp(shown_.data(), backBuffer.data(),
                                                       shown_.size() * sizeof(std::uint32_t)) == 0);
    if (!unchanged) {
      if (!picture_.Upload(backBuffer.data())) return -1;
      picture_.Show();
      if (kitKnows) {
        shown_.clear();
      } else {
        shown_.assign(backBuffer.begin(), backBuffer.end());
      }
      hasPicture_ = true;
      mustRepaint_ = false;
    }
    // Without a working vertical sync (a software renderer, a virtual display) loops
    // that present without sleeping would spin: hold presents to about 60 per second.
    auto next = lastPresent_ + std::chrono::milliseconds(15);
    auto now = Clock::now();
    if (now < next) std::this_thread::sleep_for(next - now);
    lastPresent_ = Clock::now();
    return 0;
  }

  bool PumpEvents() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      HandleEvent(e);
      if (e.type == SDL_TEXTEDITING_EXT) SDL_free(e.editExt.text);
    }
    audio_.Poll(Ticks());
    return !closed_ && !quitSignalled_;
  }

  std::uint32_t Ticks() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
  }

  void Sleep(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  int MessageBox(const std::string& textUtf8, const std::string& captionUtf8,
                 const std::string& textCp932, const std::string& captionCp932,
                 MessageBoxButtons buttons, MessageBoxIcon icon) override {
    // Told to end (a signal): nothing more is asked.
    if (quitSignalled_ || !InitVideo()) return -1;
    // The box is drawn with the program's default face (its private font once set up),
    // else the kit's default Japanese face: SDL's own X11 box shows no Japanese without
    // a matching X locale.
    const int face = LookUpFace(GetFontFace());
    if (OpenFace(face) == nullptr && OpenFace(DefaultFace()) == nullptr) {
      return ShowSdlMessageBox(textUtf8, captionUtf8, buttons, icon);
    }
    MessageBoxPanel panel(textCp932, captionCp932, buttons, icon, face);
    return RunMessageBoxWindow(panel, captionUtf8, window_.get(),
                               [this](const SDL_Event& e) { return HandleEventDuringBox(e); });
  }

  int SetWindowed(bool windowed) override {
    if (window_ == nullptr) return -1;
    mustRepaint_ = true;
    return SDL_SetWindowFullscreen(window_.get(), windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  void SetCursorVisible(bool visible) override {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void WarpMouse(int x, int y) override {
    if (window_ == nullptr || renderer_ == nullptr) return;
    int wx = 0, wy = 0;
    WindowPicture::PictureToWindow(window_.get(), x, y, &wx, &wy);
    SDL_WarpMouseInWindow(window_.get(), wx, wy);
  }

  void SetTextInput(bool on, const TextInputRect& where) override {
    if (!on) {
      if (textInputOn_) SDL_StopTextInput();
      textInputOn_ = false;
      return;
    }
    textInputAt_ = where;
    if (!textInputOn_) SDL_StartTextInput();
    textInputOn_ = true;
    PlaceInputMethod();
  }

  bool HasAudioDevice() override { return audio_.HasDevice(); }

 private:
  using Clock = std::chrono::steady_clock;

  // Video and events, once, on a driver that can show a window. False with no display.
  bool InitVideo() {
    if (videoUp_) return true;
    // Closing the last window (a message box before the program's window exists) is
    // an answer, not a request to end; SDL_QUIT then comes only from SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates the window is a click, as on Windows: otherwise SDL drops
    // a click that arrives with the focus, such as one made while the program was busy.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Windows: the input method shows its own composition and candidate windows (by
    // default SDL hides them and leaves drawing them to the program).
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // A composition comes whole, with its cursor, however long it is (otherwise SDL
    // cuts it into 31-byte pieces and IBus's cursor is lost).
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    KeepWindowSurfacesOffGpu();
    if (!PreferDriversThatShowWindows()) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || IsWindowless(driver) || SDL_GetNumVideoDisplays() < 1) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return false;
    }
    EndProcessWhenDisplayIsLost(driver, StopSoundForExit);
    videoUp_ = true;
    // On from the start in SDL 2: off until a field is edited, also for the start-up
    // question's box.
    SDL_StopTextInput();
    return true;
  }

  // Tells the input method where the text is typed, in window coordinates (the picture is
  // scaled and letterboxed in full screen).
  void PlaceInputMethod() {
    if (!textInputOn_ || renderer_ == nullptr) return;
    const TextInputRect& r = textInputAt_;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WindowPicture::PictureToWindow(window_.get(), r.x, r.y, &x1, &y1);
    WindowPicture::PictureToWindow(window_.get(), r.x + r.w, r.y + r.h, &x2, &y2);
    SDL_Rect rect{x1, y1, std::max(1, x2 - x1), std::max(1, y2 - y1)};
    SDL_SetTextInputRect(&rect);
  }

  int FailToOpen() {
    std::fprintf(stderr, "%s: the window could not be opened: %s\n", ProgramName(), SDL_GetError());
    Close();
    return -1;
  }

  void HandleEvent(const SDL_Event& e) {
    if (IsFromAnotherWindow(e)) return;
    switch (e.type) {
      case SDL_QUIT:
        // Only SIGINT and SIGTERM send it (closing the last window does not, see
        // InitVideo): the program is told to end.
        quitSignalled_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) OnFocusLost();
        // The new size moves the field in window coordinates; on Windows the input method
        // only takes its place again once the window has the focus back.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          PlaceInputMethod();
        }
        // The window system may have lost what was shown: draw it again.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
          mustRepaint_ = true;
        }
        break;
      case SDL_AUDIODEVICEREMOVED:
        audio_.OnEvent(e, Ticks());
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
      case SDL_TEXTEDITING:
        OnCompositionChanged(e.edit.text, e.edit.start, e.edit.length);
        break;
      case SDL_TEXTEDITING_EXT:
        OnCompositionChanged(e.editExt.text != nullptr ? e.editExt.text : "", e.editExt.start,
                             e.editExt.length);
        break;
      case SDL_MOUSEMOTION:
        SetMousePosition(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int mask = e.button.button == SDL_BUTTON_LEFT     ? 1
                   : e.button.button == SDL_BUTTON_RIGHT  ? 2
                   : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                          : 8;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          OnMouseDown(mask);
        } else {
          OnMouseUp(mask);
        }
        SetMousePosition(e.button.x, e.button.y);
        break;
      }
      case SDL_MOUSEWHEEL: {
        float y = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        Input().wheelEighths += static_cast<int>(y * 8.0f + (y >= 0 ? 0.5f : -0.5f));
        break;
      }
      default:
        break;
    }
  }

  // Input left over from a message box's window (closed since) is not the program's;
  // releases still count, so that nothing stays held.
  bool IsFromAnotherWindow(const SDL_Event& e) const {
    if (window_ == nullptr) return false;
    const Uint32 mine = SDL_GetWindowID(window_.get());
    switch (e.type) {
      case SDL_WINDOWEVENT:
        return e.window.windowID != mine;
      case SDL_KEYDOWN:
        return e.key.windowID != 0 && e.key.windowID != mine;
      case SDL_TEXTINPUT:
        return e.text.windowID != 0 && e.text.windowID != mine;
      case SDL_TEXTEDITING:
        return e.edit.windowID != 0 && e.edit.windowID != mine;
      case SDL_TEXTEDITING_EXT:
        return e.editExt.windowID != 0 && e.editExt.windowID != mine;
      case SDL_MOUSEMOTION:
        return e.motion.windowID != mine;
      case SDL_MOUSEBUTTONDOWN:
        return e.button.windowID != mine;
      case SDL_MOUSEWHEEL:
        return e.wheel.windowID != mine;
      default:
        return false;
    }
  }

  // Events for the program's window while a message box is shown, which is modal:
  // presses and typing are dropped, releases still count, and the picture is kept.
  // False when the program must end (a signal, or its window was closed).
  bool HandleEventDuringBox(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        quitSignalled_ = true;
        return false;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          closed_ = true;
          return false;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) RepaintLastPicture();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) OnFocusLost();
        return true;
      case SDL_TEXTEDITING_EXT:
        SDL_free(e.editExt.text);
        return true;
      case SDL_KEYUP:
        OnKeyUp(ScanCodeFromSdl(e.key.keysym.scancode));
        return true;
      case SDL_MOUSEBUTTONUP:
        HandleEvent(e);
        return true;
      default:
        return true;
    }
  }

  void RepaintLastPicture() {
    if (hasPicture_) picture_.Show();
  }

  // Mouse events come in window coordinates; the program sees picture pixels.
  void SetMousePosition(int windowX, int windowY) {
    WindowPicture::WindowToPicture(window_.get(), windowX, windowY, &Input().mouseX,
                                   &Input().mouseY);
  }

  // Only when the system has no font at all: SDL's box at least shows its buttons.
  int ShowSdlMessageBox(const std::string& textUtf8, const std::string& captionUtf8,
                        MessageBoxButtons buttons, MessageBoxIcon icon) {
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
    data.window = window_.get();
    data.title = captionUtf8.c_str();
    data.message = textUtf8.c_str();
    bool isYesNo = buttons == MessageBoxButtons::kYesNo;
    data.numbuttons = isYesNo ? 2 : 1;
    data.buttons = isYesNo ? yesNo : ok;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return -1;
    return pressed;
  }

  void SetIcon() {
    const IconImage& icon = kWindowIcons[2];
    const SdlSurfacePtr s(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.argb), icon.size,
                                           icon.size, 32, icon.size * 4, SDL_PIXELFORMAT_ARGB8888));
    if (s == nullptr) return;
    SDL_SetWindowIcon(window_.get(), s.get());
  }

  // Destroyed in reverse order: textures, renderer, then the window they belong to.
  SdlWindowPtr window_;
  SdlRendererPtr renderer_;
  WindowPicture picture_;
  AudioOutput audio_;
  bool videoUp_ = false;
  bool closed_ = false;
  bool quitSignalled_ = false;  // kept across Open: the process was told to end
  bool textInputOn_ = false;
  TextInputRect textInputAt_;  // where the text is typed, in picture coordinates
  bool mustRepaint_ = true;
  bool hasPicture_ = false;           // a picture was sent to the window
  std::vector<std::uint32_t> shown_;  // the picture last sent, while drawing at once
  Clock::time_point lastPresent_{};
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace kit::detail
