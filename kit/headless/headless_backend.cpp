// The headless backend and its test harness: virtual clock, scripted input, captured
// frames, message-box answers and the sound log. The harness puts itself in place of
// SDL through the kit's one backend hook (detail::UseBackend).
#include <span>
#include <stdexcept>

#include "core/backend.h"
#include "core/civil_time.h"
#include "draw/canvas.h"
#include "input/input_state.h"
#include "input/text_composition.h"
#include "kit/headless.h"
#include "kit/window.h"
#include "sound/sound_system.h"
#include "window/kit_state.h"

namespace kit::headless {
namespace {
// Set by the constructor and cleared by the destructor, so one harness at a time: a second would
// take over this pointer and the kit's backend, and its end would leave both null.
Harness* g_current = nullptr;
}

Harness* Current() { return g_current; }

// Outside the picture, or before a frame holds pixels, the result is 0, the same as black. The
// alpha byte is masked off, so 0xFF102030 reads as 0x00102030.
std::uint32_t Frame::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight || pixels.empty()) return 0;
  return pixels[static_cast<std::size_t>(y) * kScreenWidth + x] & 0xFFFFFFu;
}

bool Frame::SavePng(const std::string& path) const {
  detail::Surface s;
  s.width = kScreenWidth;
  s.height = kScreenHeight;
  s.pixels = pixels;
  return detail::WritePngFile(path, s);
}

// One object plays both roles: the kit calls it as its backend, and script steps receive it as
// Input, whose methods feed the kit's own input state.
struct Harness::Impl final : public detail::Backend, public Input {
  std::uint32_t clock = 0x00100000u;
  // 2027-01-02 01:00:00 UTC, 10:00 in Japan.
  std::int64_t wallSeconds = 1798851600;
  int wallOffsetMinutes = 540;
  // Clock value at which wallSeconds was true. It is initialised from clock, so it must stay
  // declared after it.
  std::uint32_t wallSetAt = clock;
  // Keyed by the present count. A multimap keeps equal keys in insertion order, which gives steps
  // for the same frame their order.
  std::multimap<int, Step> frameSteps;
  // Time steps in the order given. The clock wraps, so their due times cannot be sorted
  // as plain numbers: each pass picks the earliest one that is due, relative to now.
  struct TimeStep {
    std::uint32_t due;
    Step step;
  };
  std::vector<TimeStep> timeSteps;
  std::deque<int> answers;
  std::vector<MessageBoxRecord> boxes;
  std::map<int, Frame> frames;
  Frame last;
  bool keepFrames = false;
  int presents = 0;
  int presentLimit = 100000;
  std::vector<std::function<void(const Frame&)>> presentCallbacks;
  bool closed = false;
  bool failStart = false;
  bool windowed = true;
  bool cursorVisible = true;
  std::string title;
  bool textInputOn = false;
  std::vector<TextInputChange> textInputChanges;

  // --- Backend ---
  int Open(const detail::WindowConfig& config) override {
    // Fails before any state is touched, so the window fields keep their former values.
    if (failStart) return -1;
    // Lets the kit start again under the same harness after a closed window. The present count is
    // not reset and goes on from the earlier run.
    closed = false;
    windowed = config.windowed;
    title = config.titleUtf8;
    textInputOn = false;
    return 0;
  }
  void Close() override {}
  // The frame is stamped with the index and clock from before this present; both move on
  // afterwards. The integer divisions spread the rounding: the first three presents add 16, 17 and
  // 17 ms, 50 ms in all.
  int Present(std::span<const std::uint32_t> backBuffer, bool unchanged) override {
    last.index = presents;
    last.timeMs = clock;
    // The last frame already holds an unchanged picture.
    if (!unchanged || last.pixels.size() != backBuffer.size()) {
      last.pixels.assign(backBuffer.begin(), backBuffer.end());
    }
    // One 60 Hz refresh: 16 or 17 ms so that 60 presents take 1000 ms.
    clock += static_cast<std::uint32_t>((presents + 1) * 1000 / 60 - presents * 1000 / 60);
    ++presents;
    // Callbacks get the frame after the count and clock have moved on, so PresentCount() already
    // includes it.
    for (auto& cb : presentCallbacks) cb(last);
    if (keepFrames) frames[last.index] = last;
    // The present itself still succeeds; the program learns of the close at its next PumpEvents.
    if (presents >= presentLimit) closed = true;
    return 0;
  }
  // Steps run before closed is read, so a CloseWindow step ends the run in the same pump that
  // delivers it.
  bool PumpEvents() override {
    RunDueSteps();
    return !closed;
  }
  std::uint32_t Ticks() override { return clock; }
  // Only moves the clock. Time steps that fall due during the sleep wait for the next PumpEvents.
  void Sleep(int ms) override {
    if (ms > 0) clock += static_cast<std::uint32_t>(ms);
  }
  int MessageBox(const std::string&, const std::string&, const std::string& textCp932,
                 const std::string& captionCp932, MessageBoxButtons buttons,
                 MessageBoxIcon) override {
    bool yesNo = buttons == MessageBoxButtons::kYesNo;
    int answer = yesNo ? kAnswerYes : kAnswerOk;
    // Answers are used up in order whatever the kind of box, so a script must list one for each
    // box that comes before the one it cares about.
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    boxes.push_back({textCp932, captionCp932, yesNo, answer});
    return answer;
  }
  int SetWindowed(bool w) override {
    windowed = w;
    return 0;
  }
  void SetCursorVisible(bool visible) override { cursorVisible = visible; }
  void WarpMouse(int, int) override {}
  bool HasAudioDevice() override { return false; }
  LocalDateTime LocalNow() override {
    // The unsigned difference survives a wrap: from 0xFFFFFF00 to 0x2E8 is 1000 ms, one second. It
    // holds for less than 2^32 ms since wallSetAt, about 49 days.
    return detail::LocalDateTimeAt(wallSeconds + (clock - wallSetAt) / 1000, wallOffsetMinutes);
  }
  void SetTextInput(bool on, const detail::TextInputRect& where) override {
    textInputOn = on;
    textInputChanges.push_back({presents, on, Rect{where.x, where.y, where.w, where.h}});
  }

  // --- Input ---
  void KeyDown(int scanCode) override { detail::OnKeyDown(scanCode, false); }
  void KeyUp(int scanCode) override { detail::OnKeyUp(scanCode); }
  void MouseMove(int x, int y) override {
    detail::Input().mouseX = x;
    detail::Input().mouseY = y;
  }
  void MouseDown(int mask) override { detail::OnMouseDown(mask); }
  void MouseUp(int mask) override { detail::OnMouseUp(mask); }
  // The kit counts in eighths of a notch, so 2 notches add 16 and -1 takes off 8; turns add up
  // until the kit reads them.
  void Wheel(int notches) override { detail::Input().wheelEighths += notches * 8; }
  void TypeText(const std::string& utf8) override { detail::OnTextTyped(utf8); }
  void CloseWindow() override { closed = true; }
  void Compose(const std::string& utf8, int cursor, int selectionLength) override {
    detail::OnCompositionChanged(utf8, cursor, selectionLength);
  }
  void EndComposition() override { detail::OnCompositionChanged("", 0, 0); }
  void CommitComposition(const std::string& utf8) override {
    EndComposition();
    TypeText(utf8);
  }
  void FocusLost() override { detail::OnFocusLost(); }

  // Delivers what is due, frame steps before time steps. Each step is moved out and erased before
  // it runs, because it may schedule more steps through the harness and so change the container;
  // one added that is already due can still run in this pass.
  void RunDueSteps() {
    while (!frameSteps.empty() && frameSteps.begin()->first <= presents) {
      Step step = std::move(frameSteps.begin()->second);
      frameSteps.erase(frameSteps.begin());
      step(*this);
    }
    for (;;) {
      // The step that has been due longest; among equals, the first given.
      auto earliest = timeSteps.end();
      // Starting at -1 lets a step due exactly now (0) qualify while future ones, which come out
      // negative, do not. The strict comparison below keeps the first given among equals.
      std::int32_t longest = -1;
      for (auto it = timeSteps.begin(); it != timeSteps.end(); ++it) {
        // Signed view of the wrapped difference: at clock 5, a step due at 0xFFFFFFFB is 10 ms
        // overdue. A due time more than 2^31 ms ahead would count as past.
        const auto overdue = static_cast<std::int32_t>(clock - it->due);
        if (overdue > longest) {
          longest = overdue;
          earliest = it;
        }
      }
      if (earliest == timeSteps.end()) break;
      Step step = std::move(earliest->step);
      timeSteps.erase(earliest);
      step(*this);
    }
  }
};

Harness::Harness() : impl_(std::make_unique<Impl>()) {
  g_current = this;
  // The kit gets a plain pointer and impl_ keeps the ownership, so the backend has to be taken out
  // again before impl_ goes.
  detail::UseBackend(impl_.get());
  detail::ResetInput();
  detail::SoundLog().clear();
  detail::EnableSoundLog(true);
}

Harness::~Harness() {
  // Done first, while this backend is still installed, for a test that left the kit running.
  if (IsStarted()) Shutdown();
  detail::ResetKitState();
  detail::EnableSoundLog(false);
  detail::ResetInput();
  // impl_ is destroyed only after this body, so the kit lets go of the pointer before the object
  // it points to is freed.
  detail::UseBackend(nullptr);
  g_current = nullptr;
}

void Harness::SetClock(std::uint32_t ms) {
  // The wall clock keeps its reading: only the virtual time after this moves it.
  impl_->wallSeconds += (impl_->clock - impl_->wallSetAt) / 1000;
  // Comes after the seconds passed so far have been added to wallSeconds, as that sum needs the
  // old clock. With 2500 ms passed, 2 seconds are added and the clock may then jump either way.
  impl_->clock = ms;
  impl_->wallSetAt = ms;
}
std::uint32_t Harness::Clock() const { return impl_->clock; }
void Harness::SetWallClock(std::int64_t unixSeconds, int utcOffsetMinutes) {
  impl_->wallSeconds = unixSeconds;
  impl_->wallOffsetMinutes = utcOffsetMinutes;
  // Ties the new time to the present clock, so virtual time that passed earlier does not count
  // towards it.
  impl_->wallSetAt = impl_->clock;
}
void Harness::AtFrame(int presents, Step step) {
  impl_->frameSteps.emplace(presents, std::move(step));
}
void Harness::AtTime(std::uint32_t clockMs, Step step) {
  impl_->timeSteps.push_back({clockMs, std::move(step)});
}
// Skips the queue and the pump; a CloseWindow given here is still noticed only at the next
// PumpEvents.
void Harness::Now(Step step) { step(*impl_); }
void Harness::FailStart(bool fail) { impl_->failStart = fail; }
void Harness::AnswerMessageBoxes(std::vector<int> answers) {
  // Replaces answers not yet used instead of adding to them.
  impl_->answers.assign(answers.begin(), answers.end());
}
const std::vector<Harness::MessageBoxRecord>& Harness::MessageBoxes() const { return impl_->boxes; }
// Affects later presents only; frames already stored stay when it is turned off.
void Harness::KeepFrames(bool keep) { impl_->keepFrames = keep; }
int Harness::PresentCount() const { return impl_->presents; }
const Frame& Harness::LastFrame() const { return impl_->last; }
const Frame& Harness::GetFrame(int index) const {
  // A kept frame first: the last one changes with the next present (a reference
  // picture drawn after the run), a kept one does not.
  auto it = impl_->frames.find(index);
  if (it != impl_->frames.end()) return it->second;
  // The count is checked because last.index is 0 before the first present, and frame 0 would
  // otherwise seem to exist.
  if (impl_->presents > 0 && index == impl_->last.index) return impl_->last;
  throw std::out_of_range("frame not kept");
}
bool Harness::HasFrame(int index) const {
  return impl_->frames.count(index) > 0 || (impl_->presents > 0 && index == impl_->last.index);
}
void Harness::OnPresent(std::function<void(const Frame&)> callback) {
  impl_->presentCallbacks.push_back(std::move(callback));
}
void Harness::SetPresentLimit(int presents) { impl_->presentLimit = presents; }
const std::vector<SoundEvent>& Harness::SoundLog() const { return detail::SoundLog(); }
std::vector<SoundEvent> Harness::SoundEvents(SoundAction action, const std::string& suffix) const {
  std::vector<SoundEvent> out;
  for (const SoundEvent& e : detail::SoundLog()) {
    if (e.action != action) continue;
    // The length test comes first: for a path shorter than the suffix the unsigned subtraction
    // would wrap and compare would throw. The suffix start.mp3 matches sound/system/start.mp3.
    if (e.path.size() >= suffix.size() &&
        e.path.compare(e.path.size() - suffix.size(), suffix.size(), suffix) == 0) {
      out.push_back(e);
    }
  }
  return out;
}
int Harness::MouseX() const { return detail::Input().mouseX; }
int Harness::MouseY() const { return detail::Input().mouseY; }
const std::vector<Harness::TextInputChange>& Harness::TextInputChanges() const {
  return impl_->textInputChanges;
}
bool Harness::TextInputOn() const { return impl_->textInputOn; }
bool Harness::CursorVisible() const { return impl_->cursorVisible; }
bool Harness::Windowed() const { return impl_->windowed; }
std::string Harness::WindowTitle() const { return impl_->title; }

}  // namespace kit::headless
