// The headless backend: the test and benchmark harness (the library kit_headless, which
// the program itself does not link).
//
// While a Harness exists, the kit uses it instead of SDL: no window and no audio
// device, a virtual millisecond clock that only sleeping and presenting move (a present
// advances it by one 60 Hz refresh), scripted input and message-box answers, the
// presented frames as pixels (the last one always, earlier ones on request), and a log
// of every sound action.
//
//   kit::headless::Harness h;
//   h.KeepFrames(true);
//   h.AnswerMessageBoxes({kit::kAnswerNo});
//   h.AtFrame(3, [](auto& in) { in.MouseMove(320, 250); });
//   int rc = QuillmoorMain();
//   EXPECT_EQ(h.GetFrame(5).Pixel(300, 250), ...);
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/sound_log.h"

namespace kit::headless {

// One presented picture: 640x480 ARGB pixels.
struct Frame {
  int index = 0;             // 0 for the first present
  std::uint32_t timeMs = 0;  // clock (32-bit count) when it was presented
  std::vector<std::uint32_t> pixels;
  std::uint32_t Pixel(int x, int y) const;  // 0x00RRGGBB
  int Red(int x, int y) const { return (Pixel(x, y) >> 16) & 0xFF; }
  int Green(int x, int y) const { return (Pixel(x, y) >> 8) & 0xFF; }
  int Blue(int x, int y) const { return Pixel(x, y) & 0xFF; }
  bool SavePng(const std::string& path) const;
};

// The mixer's record of sound actions (kit/sound_log.h), under the harness's names.
using kit::SoundAction;
using kit::SoundEvent;

// What a script step can do to the input.
class Input {
 public:
  virtual ~Input() = default;
  virtual void KeyDown(int scanCode) = 0;
  virtual void KeyUp(int scanCode) = 0;
  virtual void MouseMove(int x, int y) = 0;
  virtual void MouseDown(int buttonMask) = 0;
  virtual void MouseUp(int buttonMask) = 0;
  virtual void Wheel(int notches) = 0;  // whole notches, positive away from the user
  virtual void TypeText(const std::string& utf8) = 0;
  virtual void CloseWindow() = 0;
  // The input method, as the window system reports it. A composition starts or changes:
  // its whole text, the input method's cursor in it in characters (-1: none given, at
  // the end) and the length of the clause being converted from there (0: none).
  virtual void Compose(const std::string& utf8, int cursor, int selectionLength = 0) = 0;
  // The composition ends with no text: cancelled, or just before a commit's text.
  virtual void EndComposition() = 0;
  // A commit as Windows sends it: the composition ends, then its text is typed. (IBus
  // sends the text first: TypeText, then EndComposition.)
  virtual void CommitComposition(const std::string& utf8) = 0;
  // The window loses the keyboard focus.
  virtual void FocusLost() = 0;
};

// A rectangle of the 640x480 picture.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

using Step = std::function<void(Input&)>;

class Harness {
 public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // The 32-bit clock count at start (the 31-bit clock is this with the top bit cleared).
  void SetClock(std::uint32_t ms);
  std::uint32_t Clock() const;
  // The wall clock (kit::LocalNow): from now on it reads this time (seconds since
  // 1970-01-01 UTC, shown at the given offset from UTC) plus the virtual time that has
  // passed since. Until set it starts at 2027-01-02 10:00:00 +09:00, so a test's times
  // never depend on the machine's clock or time zone.
  void SetWallClock(std::int64_t unixSeconds, int utcOffsetMinutes);

  // Script. Steps are delivered like window events: at the first message processing
  // once `presents` frames have been presented (0: the first processing of all), or
  // once the clock has reached a time. Steps due together run in the order given.
  void AtFrame(int presents, Step step);
  void AtTime(std::uint32_t clockMs, Step step);
  // Runs a step now (for tests that drive the kit directly).
  void Now(Step step);

  // Makes kit::Start() fail, as with no display.
  void FailStart(bool fail);

  // Answers given to the system message boxes in order; when the list is used up,
  // a box is answered with its default (Yes for yes/no, OK for OK).
  void AnswerMessageBoxes(std::vector<int> answers);
  struct MessageBoxRecord {
    std::string text, caption;  // CP932 bytes
    bool yesNo;
    int answer;
  };
  const std::vector<MessageBoxRecord>& MessageBoxes() const;

  // Frames: every present is counted and handed to the OnPresent callbacks; the last
  // one is always kept. A test that looks back at earlier frames asks for them with
  // KeepFrames(true) before they are presented: each is 1.2 MB, and a long run would
  // otherwise hold gigabytes.
  void KeepFrames(bool keep);
  int PresentCount() const;
  const Frame& LastFrame() const;
  // The frame with the given index; fails the test (throws std::out_of_range) if it
  // was not kept (and is not the last one).
  const Frame& GetFrame(int index) const;
  bool HasFrame(int index) const;
  // Called on every present with the frame just made.
  void OnPresent(std::function<void(const Frame&)> callback);
  // Stops the run after this many presents by closing the window (a safety net for
  // tests; default 100000).
  void SetPresentLimit(int presents);

  const std::vector<SoundEvent>& SoundLog() const;
  // Events of one action whose path ends with the given suffix.
  std::vector<SoundEvent> SoundEvents(SoundAction action, const std::string& pathSuffix) const;

  // Text input (and the input method) turned on with the rectangle given (again when the
  // rectangle moves), or off; `presents` is the number of presents before the change.
  struct TextInputChange {
    int presents;
    bool on;
    Rect where;  // where the text is typed; empty when off
  };
  const std::vector<TextInputChange>& TextInputChanges() const;
  bool TextInputOn() const;

  // The cursor position the program last saw or set, and whether it is visible.
  int MouseX() const;
  int MouseY() const;
  bool CursorVisible() const;
  bool Windowed() const;
  std::string WindowTitle() const;  // UTF-8, as given to the window system

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The harness in force, or nullptr.
Harness* Current();

}  // namespace kit::headless
