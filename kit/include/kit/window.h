// Window, screen and program life cycle of the kit.
//
// The kit is one program-wide object: configure it, Start() it, use it, Shutdown().
// Two backends sit behind it: the SDL one (a real window, sound and input) and the
// headless one used by tests (see kit/headless.h). Handles are small ints; -1 is
// "none" and every operation on an invalid handle does nothing.
#pragma once

#include <cstdint>

namespace kit {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// --- Configuration before Start() -------------------------------------------------
// The icon is compiled into the binary; resource id 103 names it. Other ids are ignored.
void SetWindowIconResource(int resourceId);
// Window title, CP932 text.
void SetWindowTitle(const char* title);
// When on, the kit never waits for the window to become active again and sound keeps
// playing while another window has the focus.
void SetKeepRunningWhileInactive(bool on);
// Back buffer size, colour depth and refresh rate. Only 640x480x32 is supported;
// the values are recorded as asked.
void SetScreenMode(int width, int height, int colourBits, int refreshHz);
// Windowed (true) or desktop full screen with the picture letterboxed (false).
void SetWindowed(bool windowed);

// --- Life cycle ---------------------------------------------------------------------
// Opens the window, the audio device (a missing sound card is not an error) and input.
// Returns 0, or -1 when the kit cannot start. With no display (also when the only video
// driver at hand shows nothing, such as offscreen, dummy or evdev) the SDL backend says
// so in one line on stderr.
int Start();
// Releases every handle, forgets the fonts registered with RegisterPrivateFont, puts the
// input, drawing and font state back to their defaults, and closes the window. The
// configuration above is kept, so Start() opens the same window again. Safe to call
// when not started.
void Shutdown();
bool IsStarted();
// Handles window events. Returns nonzero once the window was closed or the program
// must end (SIGINT or SIGTERM, also one received before Start()); it stays nonzero from
// then on. A click or key made while the program was busy is still delivered. Each call
// begins a frame of input: a short press the frame before left unread is dropped.
int ProcessMessages();

// --- Screen -------------------------------------------------------------------------
// Switches live between a window and full screen. Asking for the mode in force does
// nothing and returns 0. A real switch resets the default font state and the draw
// target (to the back buffer), as re-creating the display does.
int ChangeWindowMode(bool windowed);
bool IsWindowed();
// Cursor visibility. Full screen hides it by default, a window shows it.
void SetMouseCursorVisible(bool visible);
bool IsMouseCursorVisible();
// Clears the draw target: the back buffer to the background colour (black), an
// off-screen surface to fully transparent. Returns 0, nonzero on error.
int ClearDrawTarget();
// Shows the back buffer. The back buffer keeps its content. Returns 0, nonzero on error.
// The SDL backend waits for vertical sync; the headless one advances its clock by one
// 60 Hz refresh (16 or 17 ms).
int Present();
// Width and height of the back buffer.
void GetScreenSize(int* width, int* height);

// --- System message box -------------------------------------------------------------
enum class MessageBoxButtons { kOk, kYesNo };
enum class MessageBoxIcon { kNone, kQuestion, kInformation, kWarning, kError };
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
// Shows a message box (CP932 text and caption) and waits for the answer: kAnswerOk,
// kAnswerYes or kAnswerNo; -1 when it was closed or could not be shown (no display).
// Works before Start() (centred on the screen) as well as after (modal, over the
// window). The kit draws the box itself in a small window of its own, caption, text and
// buttons alike, with the current default font face (the kit's default Japanese face
// when none is set), so it reads the same in every locale. Enter answers Yes (OK), Esc
// answers No (OK); keys answer when let go, and only if pressed while the box was
// shown; a button answers a click on it. While it is shown the program's window takes
// no input. SIGINT or SIGTERM closes it (-1), and ProcessMessages() then reports that
// the program must end.
int ShowMessageBox(const char* text, const char* caption, MessageBoxButtons buttons,
                   MessageBoxIcon icon);

}  // namespace kit
