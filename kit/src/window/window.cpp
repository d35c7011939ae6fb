// The kit's life cycle, the window and the screen.
#include "kit/window.h"

#include <algorithm>

#include "core/after_sleep.h"
#include "core/backend.h"
#include "draw/canvas.h"
#include "draw/draw_record.h"
#include "files/encoding.h"
#include "input/input_state.h"
#include "input/text_composition.h"
#include "kit/clock.h"
#include "kit/draw.h"
#include "kit/text.h"
#include "kit/text_field.h"
#include "sound/sound_system.h"
#include "window/kit_state.h"

namespace kit {
namespace {

struct KitState {
  detail::WindowConfig config;
  bool started = false;
  bool quit = false;
  bool cursorVisible = true;
  bool cursorSetByProgram = false;
};

KitState& Kit() {
  static KitState state;
  return state;
}

// Without a sound card the voices still move on with the clock; with one, the device
// rests once the last voice has ended.
void KeepMixerInStep() {
  if (!Kit().started) return;
  if (detail::ActiveBackend().HasAudioDevice()) {
    detail::SettleAudioDevice(TimerMs());
  } else {
    detail::AdvanceSilentMixer(TimerMs());
  }
}

// Sleeping moves the clock too: without a sound card the voices move on with it.
void AdvanceSilentMixerAfterSleep() {
  if (Kit().started && !detail::ActiveBackend().HasAudioDevice()) {
    detail::AdvanceSilentMixer(TimerMs());
  }
}

}  // namespace

void SetWindowIconResource(int resourceId) { Kit().config.hasIcon = resourceId == 103; }

void SetWindowTitle(const char* title) {
  Kit().config.titleUtf8 = detail::Cp932ToUtf8(title ? title : "");
}

void SetKeepRunningWhileInactive(bool on) { Kit().config.keepRunningWhileInactive = on; }

void SetScreenMode(int, int, int, int) {}

void SetWindowed(bool windowed) {
  if (!Kit().started) Kit().config.windowed = windowed;
}

int Start() {
  KitState& k = Kit();
  if (k.started) return 0;
  detail::Backend& backend = detail::ActiveBackend();
  detail::ResetDrawState();
  detail::DropRecordedDrawing();
  detail::ResetBackBuffer();
  ResetFontState();
  // Input is not cleared: a key still held from the start-up question stays held.
  // Text input starts off (the backend turns it off with the window).
  detail::ResetTextInput();
  if (backend.Open(k.config) != 0) return -1;
  k.started = true;
  k.quit = false;
  // Stays in place after Shutdown: it does nothing while the kit is not started.
  detail::SetAfterSleep(AdvanceSilentMixerAfterSleep);
  k.cursorVisible = k.config.windowed;
  backend.SetCursorVisible(k.cursorVisible);
  detail::StartSoundSystem(backend.HasAudioDevice(), TimerMs());
  return 0;
}

void Shutdown() {
  KitState& k = Kit();
  if (!k.started) return;
  detail::ResetKitState();
  detail::ActiveBackend().Close();
  k.started = false;
}

bool IsStarted() { return Kit().started; }

int ProcessMessages() {
  KitState& k = Kit();
  if (!k.started) return -1;
  detail::BeginInputFrame();
  if (!detail::ActiveBackend().PumpEvents()) k.quit = true;
  KeepMixerInStep();
  return k.quit ? -1 : 0;
}

int ChangeWindowMode(bool windowed) {
  KitState& k = Kit();
  if (!k.started) {
    k.config.windowed = windowed;
    return 0;
  }
  if (k.config.windowed == windowed) return 0;
  int rc = detail::ActiveBackend().SetWindowed(windowed);
  k.config.windowed = windowed;
  // Re-creating the display resets the default font and the draw target, and puts the
  // cursor back to the mode's default.
  ResetFontState();
  SetDrawTargetToBackBuffer();
  k.cursorVisible = windowed;
  detail::ActiveBackend().SetCursorVisible(k.cursorVisible);
  return rc;
}

bool IsWindowed() { return Kit().config.windowed; }

void SetMouseCursorVisible(bool visible) {
  Kit().cursorVisible = visible;
  if (Kit().started) detail::ActiveBackend().SetCursorVisible(visible);
}

bool IsMouseCursorVisible() { return Kit().cursorVisible; }

int Present() {
  if (!Kit().started) return -1;
  detail::FlushDrawing();
  const bool unchanged = detail::BackBufferUnchangedSincePresent();
  detail::NoteBackBufferPresented();
  int rc = detail::ActiveBackend().Present(detail::PeekBackBuffer().pixels, unchanged);
  // The frame just shown tells whether a field is being edited, and where.
  detail::UpdateTextInput();
  KeepMixerInStep();
  return rc;
}

void GetScreenSize(int* width, int* height) {
  if (width) *width = kScreenWidth;
  if (height) *height = kScreenHeight;
}

int ShowMessageBox(const char* text, const char* caption, MessageBoxButtons buttons,
                   MessageBoxIcon icon) {
  std::string t = text ? text : "", c = caption ? caption : "";
  return detail::ActiveBackend().MessageBox(detail::Cp932ToUtf8(t), detail::Cp932ToUtf8(c), t, c,
                                            buttons, icon);
}

}  // namespace kit
