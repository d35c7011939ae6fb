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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "draw/canvas.h"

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
  kTextFieldBarCall,
  kBlankImageCall,
};

// A recorded call's work: a callable kept in place when it is small (every call of a
// frame then costs no heap allocation), on the heap otherwise.
class RecordedDraw {
 public:
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, RecordedDraw>>>
  RecordedDraw(F&& f) {  // NOLINT: made from the lambdas the kit records
    using Fn = std::decay_t<F>;
    if constexpr (sizeof(Fn) <= kInline && alignof(Fn) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<Fn>) {
      ::new (static_cast<void*>(store_)) Fn(std::forward<F>(f));
      ops_ = &InlineOps<Fn>;
    } else {
      *reinterpret_cast<Fn**>(store_) = new Fn(std::forward<F>(f));
      ops_ = &HeapOps<Fn>;
    }
  }
  RecordedDraw(RecordedDraw&& o) noexcept : ops_(o.ops_) {
    ops_->move(store_, o.store_);
    o.ops_ = nullptr;
  }
  RecordedDraw& operator=(RecordedDraw&& o) noexcept {
    if (this != &o) {
      Reset();
      ops_ = o.ops_;
      ops_->move(store_, o.store_);
      o.ops_ = nullptr;
    }
    return *this;
  }
  RecordedDraw(const RecordedDraw&) = delete;
  RecordedDraw& operator=(const RecordedDraw&) = delete;
  ~RecordedDraw() { Reset(); }

  void operator()() { ops_->call(store_); }

 private:
  static constexpr std::size_t kInline = 64;
  struct Ops {
    void (*call)(void*);
    void (*move)(void* to, void* from);  // leaves `from` destroyed
    void (*destroy)(void*);
  };
  template <typename Fn>
  static constexpr Ops InlineOps{[](void* p) { (*static_cast<Fn*>(p))(); },
                                 [](void* to, void* from) {
                                   ::new (to) Fn(std::move(*static_cast<Fn*>(from)));
                                   static_cast<Fn*>(from)->~Fn();
                                 },
                                 [](void* p) { static_cast<Fn*>(p)->~Fn(); }};
  template <typename Fn>
  static constexpr Ops HeapOps{
      [](void* p) { (**static_cast<Fn**>(p))(); },
      [](void* to, void* from) { *static_cast<Fn**>(to) = *static_cast<Fn**>(from); },
      [](void* p) { delete *static_cast<Fn**>(p); }};

  void Reset() {
    if (ops_ != nullptr) ops_->destroy(store_);
    ops_ = nullptr;
  }

  alignas(std::max_align_t) unsigned char store_[kInline];
  const Ops* ops_ = nullptr;
};

// The hash of one drawing call: its kind, its arguments, what it reads.
class CallKey {
 public:
  explicit CallKey(std::uint64_t kind) : h_(Mix(kind + 0x9e3779b97f4a7c15ULL)) {}
  // One multiply-and-mix round a value: the key is built for every call of every frame.
  CallKey& Add(std::uint64_t value) {
    h_ = Mix(h_ ^ (value * 0x9e3779b97f4a7c15ULL + 0x632be59bd9b4e019ULL));
    return *this;
  }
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
  static std::uint64_t Mix(std::uint64_t k) {
    k ^= k >> 32;
    k *= 0xd6e8feb86659fd93ULL;
    k ^= k >> 32;
    return k;
  }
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
void RecordOn(const std::shared_ptr<Surface>& target, ContentId after, RecordedDraw draw);
// The id of what a call with this key makes of what the target will show.
inline ContentId OnTopOf(const Surface& target, CallKey key) {
  return key.Add(target.recordedId).Value();
}
// Records the deletion of a picture: `release` gives its pixels back for reuse. It runs
// in its turn, or at once when the queue is dropped.
void RecordRelease(const std::shared_ptr<Surface>& target, RecordedDraw release);
// A call onto the draw target, drawn over what is there: the key takes in the draw
// state. False when nothing is recorded (the saving is off, or a recorded call runs
// now): the caller draws at once.
bool RecordOnDrawTarget(CallKey key, RecordedDraw draw);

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
