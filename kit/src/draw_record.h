// Inside the kit: drawing is recorded, and done only when its result would differ from
// what the pixels already show.
//
// Every picture (the back buffer, each image and surface) carries two content ids: the
// id of what its pixels show now (`shownId`) and the id of what they will show once the
// drawing recorded for it is done (`recordedId`). A drawing call does not touch pixels:
// it works out the new content id of the picture it changes from the old one, its own
// arguments, the draw state and the content ids of the pictures it reads, and queues
// itself. An id is a 64-bit hash of that whole recipe, so two pictures made the same way
// from the same pictures get the same id, whichever handles they had.
//
// At the next flush (a present, a pixel read back, a direct look at the pixels), when
// every picture still alive already shows what its recorded drawing would make, the
// queue is dropped: no pixel is touched. Otherwise the whole queue is done in order, as
// the calls would have done at once, so every picture ends exactly as without the
// recording. A frame that clears and draws the same as the frame before thus costs its
// calls' bookkeeping only, however much it draws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "canvas.h"

namespace kit::detail {

using ContentId = std::uint64_t;
// The id of pixels that do not exist yet (a surface whose making is still queued).
inline constexpr ContentId kNoPixels = 0;

// An id no recipe yields: for pixels loaded from a file or written directly.
ContentId NewContentId();

// The kinds of call, each a key's first word.
enum CallKind : std::uint64_t {
  kClearCall = 1,
  kBoxCall,
  kPixelCall,
  kLineCall,
  kCircleCall,
  kQuadrangleCall,
  kImageCall,
  kStretchedImageCall,
  kCaptureCall,
  kBlurCall,
  kScreenBlendCall,
  kTextCall,
  kTextFieldCursorCall,
  kBlankImageCall,
};

// The hash of one drawing call: its kind, its arguments, what it reads.
class CallKey {
 public:
  explicit CallKey(std::uint64_t kind);
  CallKey& Add(std::uint64_t value);
  CallKey& Add(long long value) { return Add(static_cast<std::uint64_t>(value)); }
  CallKey& Add(int value) { return Add(static_cast<std::uint64_t>(static_cast<long long>(value))); }
  CallKey& Add(bool value) { return Add(static_cast<std::uint64_t>(value ? 1 : 0)); }
  CallKey& Add(unsigned value) { return Add(static_cast<std::uint64_t>(value)); }
  CallKey& AddBytes(std::string_view bytes);
  // Blend mode and parameter, brightness and clip: what a call onto the draw target
  // depends on besides its arguments.
  CallKey& AddDrawState(const DrawState& state);
  ContentId Value() const;

 private:
  std::uint64_t h_;
};

// Whether calls are recorded now: the saving is on and no recorded call is being done.
bool Recording();
// Turns the saving on or off (tests compare both). Whatever was recorded is done first.
// The environment variable QUILLMOOR_DRAW_AT_ONCE=1 turns it off from the start.
void SetDrawRecording(bool on);
bool DrawRecordingOn();

// Records a call that makes `target` show the content `after`: the call's key, chained
// on the target's id (OnTopOf) unless it sets every pixel whatever was there (a clear,
// a capture). The draw state in force is given back to `draw` when it runs, with
// `target` as the draw target.
void RecordOn(const std::shared_ptr<Surface>& target, ContentId after, std::function<void()> draw);
// The id of what a call with this key makes of what the target will show.
ContentId OnTopOf(const Surface& target, CallKey key);
// Records the deletion of a picture: `release` gives its pixels back for reuse. It runs
// in its turn, or at once when the queue is dropped.
void RecordRelease(const std::shared_ptr<Surface>& target, std::function<void()> release);
// A call onto the draw target, drawn over what is there: the key takes in the draw
// state. False when nothing is recorded (the saving is off, or a recorded call runs
// now): the caller draws at once.
bool RecordOnDrawTarget(CallKey key, std::function<void()> draw);

// Does what was recorded, or drops it when every live picture already shows its result.
void FlushDrawing();
// Forgets what was recorded without doing it (the kit's reset).
void DropRecordedDrawing();
// Whether the back buffer shows what it showed at the last present (the backend then
// need not show it again). Call after FlushDrawing.
bool BackBufferUnchangedSincePresent();
void NoteBackBufferPresented();
// How many flushes found their recorded drawing already shown, and dropped it (tests).
long long DroppedFlushCount();

}  // namespace kit::detail
