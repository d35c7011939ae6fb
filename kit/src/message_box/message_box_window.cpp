// The message box's own window: painting the panel and feeding it the window's events.
#include "message_box/message_box_window.h"

#include "core/c_handles.h"
#include "input/scancodes.h"

namespace kit::detail {
namespace {

// Without window decorations the caption strip is where the box is dragged.
SDL_HitTestResult DragByCaption(SDL_Window*, const SDL_Point* p, void* data) {
  const ClipRect r = static_cast<const MessageBoxPanel*>(data)->CaptionArea();
  const bool inCaption = p->x >= r.x1 && p->x < r.x2 && p->y >= r.y1 && p->y < r.y2;
  return inCaption ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

void Paint(SDL_Window* window, MessageBoxPanel& panel) {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target == nullptr) return;
  const Surface& picture = panel.Picture();
  const SdlSurfacePtr source(SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32,
      picture.width * 4, SDL_PIXELFORMAT_ARGB8888));
  if (source == nullptr) return;
  SDL_BlitSurface(source.get(), nullptr, target, nullptr);
  SDL_UpdateWindowSurface(window);
}

// The window an event is about; 0 for events of no window (or of none known to SDL, as
// keys are when no window of ours has the keyboard focus).
Uint32 WindowOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return e.key.windowID;
    case SDL_TEXTINPUT:
      return e.text.windowID;
    case SDL_TEXTEDITING:
      return e.edit.windowID;
    case SDL_MOUSEMOTION:
      return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.windowID;
    case SDL_MOUSEWHEEL:
      return e.wheel.windowID;
    default:
      return 0;
  }
}

bool IsKeyboardEvent(const SDL_Event& e) {
  return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT ||
         e.type == SDL_TEXTEDITING;
}

// Feeds one event of the box's window to the panel. Returns the answer, -1 when the
// window was closed, or kNoAnswerYet.
int HandleBoxEvent(const SDL_Event& e, MessageBoxPanel& panel) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      return e.window.event == SDL_WINDOWEVENT_CLOSE ? -1 : kNoAnswerYet;
    case SDL_KEYDOWN:
      if (e.key.repeat == 0) panel.KeyPressed(ScanCodeFromSdl(e.key.keysym.scancode));
      return kNoAnswerYet;
    case SDL_KEYUP:
      return panel.KeyReleased(ScanCodeFromSdl(e.key.keysym.scancode));
    case SDL_MOUSEMOTION:
      panel.PointerMoved(e.motion.x, e.motion.y);
      return kNoAnswerYet;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) panel.PointerPressed(e.button.x, e.button.y);
      return kNoAnswerYet;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return kNoAnswerYet;
      return panel.PointerReleased(e.button.x, e.button.y);
    default:
      return kNoAnswerYet;
  }
}

}  // namespace

// How long the box sleeps between looks at its events: short enough that a click or
// key shows at once.
constexpr Uint32 kIdlePollMs = 10;

int RunMessageBoxWindow(MessageBoxPanel& panel, const std::string& titleUtf8, SDL_Window* owner,
                        const std::function<bool(const SDL_Event&)>& other) {
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (owner != nullptr && (SDL_GetWindowFlags(owner) & SDL_WINDOW_FULLSCREEN) != 0) {
    x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(SDL_GetWindowDisplayIndex(owner)));
  } else if (owner != nullptr) {
    int ox = 0, oy = 0, ow = 0, oh = 0;
    SDL_GetWindowPosition(owner, &ox, &oy);
    SDL_GetWindowSize(owner, &ow, &oh);
    x = ox + (ow - panel.Width()) / 2;
    y = oy + (oh - panel.Height()) / 2;
  }
  panel.Picture();  // drawn before the window shows, so it never shows empty
  const SdlWindowPtr box(SDL_CreateWindow(titleUtf8.c_str(), x, y, panel.Width(), panel.Height(),
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS));
  if (box == nullptr) return -1;
  SDL_Window* const window = box.get();
  SDL_SetWindowHitTest(window, DragByCaption, &panel);
  if (owner != nullptr) SDL_SetWindowModalFor(window, owner);
  SDL_ShowWindow(window);
  Paint(window, panel);
  SDL_RaiseWindow(window);
  SDL_SetWindowInputFocus(window);
  // A full-screen program may have hidden the cursor; the box is answered with the mouse.
  const int cursorShown = SDL_ShowCursor(SDL_QUERY);
  SDL_ShowCursor(SDL_ENABLE);
  const Uint32 id = SDL_GetWindowID(window);

  int answer = kNoAnswerYet;
  while (answer == kNoAnswerYet) {
    SDL_Event e;
    // Polled with short sleeps rather than waited for: while SDL waits, every event
    // added makes it send a wake-up to the box's window over a second connection to
    // the X server, which can reach the server after the box's window is gone. The
    // error that then comes back ends the program with exit code 1 when it closes the
    // display at its very end. A signal's quit event gets through the same way.
    if (SDL_PollEvent(&e) == 0) {
      SDL_Delay(kIdlePollMs);
      continue;
    }
    const Uint32 about = WindowOf(e);
    const bool forBox = about == id || (about == 0 && IsKeyboardEvent(e));
    if (!forBox) {
      // A click on the program's window brings the box back to the front, as modal boxes do.
      if (e.type == SDL_MOUSEBUTTONDOWN) SDL_RaiseWindow(window);
      if (!other(e)) answer = -1;
      continue;
    }
    answer = HandleBoxEvent(e, panel);
    if (answer == kNoAnswerYet) Paint(window, panel);
  }
  SDL_ShowCursor(cursorShown);
  return answer;
}

}  // namespace kit::detail
