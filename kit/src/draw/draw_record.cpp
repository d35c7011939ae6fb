// The queue of recorded drawing calls, and the one decision: do them, or drop them.
#include "draw/draw_record.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace kit::detail {
namespace {

struct RecordedCall {
  Surface* target;  // kept alive by the queue's `kept`
  ContentId after;  // the target's id once this call is done
  DrawState state;
  RecordedDraw draw;
  bool releases = false;  // gives a deleted picture's pixels back: done even when dropped
};

struct RecordState {
  bool on = !AtOnceAsked();
  bool running = false;  // a recorded call is being done: calls draw at once
  std::vector<RecordedCall> calls;
  std::vector<RecordedCall> spare;
  // The pictures the queued calls draw on, kept alive until the queue is done: one
  // entry for a run of calls onto the same picture.
  std::vector<std::shared_ptr<Surface>>
      kept;  // the queue being done or dropped: its room is reused
  // The last draw state hashed, and its hash: it seldom changes between calls.
  DrawState hashedState;
  std::uint64_t stateHash = 0;
  bool stateHashed = false;
  ContentId presented = kNoPixels;
  std::uint64_t nextUnique = 1;
  long long dropped = 0;

  static bool AtOnceAsked() {
    const char* v = std::getenv("QUILLMOOR_DRAW_AT_ONCE");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }
};

// At namespace scope rather than in a function: every recorded call reaches it several
// times, and a function's static would be checked for its first use each time.
RecordState gRecord;

RecordState& Record() { return gRecord; }

void Keep(const std::shared_ptr<Surface>& target) {
  std::vector<std::shared_ptr<Surface>>& kept = Record().kept;
  if (kept.empty() || kept.back() != target) kept.push_back(target);
}

// A 64-bit finaliser (MurmurHash3's): every input bit reaches every output bit.
std::uint64_t Fmix(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

// Does every call in order; each picture's shown id follows.
void RunAll(std::vector<RecordedCall>& calls) {
  RecordState& r = Record();
  const DrawState saved = State();
  r.running = true;
  for (RecordedCall& c : calls) {
    State() = c.state;
    SetExecutingTarget(c.target);
    c.draw();
    if (!c.releases) c.target->shownId = c.after;
  }
  SetExecutingTarget(nullptr);
  State() = saved;
  r.running = false;
}

}  // namespace

ContentId NewContentId() {
  // Odd constants keep these apart from every recipe's hash in practice; 0 is never made.
  const ContentId id = Fmix(0x5bd1e9955bd1e995ULL ^ Record().nextUnique++);
  return id == kNoPixels ? 1 : id;
}

CallKey& CallKey::AddBytes(std::string_view bytes) {
  Add(static_cast<std::uint64_t>(bytes.size()));
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    Add(word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  return Add(tail);
}

namespace {

bool SameKeyedState(const DrawState& a, const DrawState& b) {
  return a.blend == b.blend && a.blendParam == b.blendParam && a.brightR == b.brightR &&
         a.brightG == b.brightG && a.brightB == b.brightB && a.clip.x1 == b.clip.x1 &&
         a.clip.y1 == b.clip.y1 && a.clip.x2 == b.clip.x2 && a.clip.y2 == b.clip.y2;
}

}  // namespace

CallKey& CallKey::AddDrawState(const DrawState& s) {
  RecordState& r = Record();
  if (!r.stateHashed || !SameKeyedState(s, r.hashedState)) {
    r.stateHash = CallKey(0)
                      .Add(static_cast<int>(s.blend))
                      .Add(s.blendParam)
                      .Add(s.brightR)
                      .Add(s.brightG)
                      .Add(s.brightB)
                      .Add(s.clip.x1)
                      .Add(s.clip.y1)
                      .Add(s.clip.x2)
                      .Add(s.clip.y2)
                      .Value();
    r.hashedState = s;
    r.stateHashed = true;
  }
  return Add(r.stateHash);
}

ContentId CallKey::Value() const {
  const ContentId id = Fmix(h_);
  return id == kNoPixels ? 1 : id;
}

bool Recording() { return Record().on && !Record().running; }

bool DrawRecordingOn() { return Record().on; }

void SetDrawRecording(bool on) {
  RecordState& r = Record();
  if (r.on == on) return;
  FlushDrawing();
  r.on = on;
  // Drawing done at once keeps no ids: start afresh from what the pixels hold.
  ForgetContentIds();
  r.presented = kNoPixels;
}

void RecordOn(const std::shared_ptr<Surface>& target, ContentId after, RecordedDraw draw) {
  target->recordedId = after;
  Keep(target);
  Record().calls.push_back({target.get(), after, State(), std::move(draw)});
}

void RecordRelease(const std::shared_ptr<Surface>& target, RecordedDraw release) {
  Keep(target);
  Record().calls.push_back({target.get(), target->recordedId, State(), std::move(release), true});
}

bool RecordOnDrawTarget(CallKey key, RecordedDraw draw) {
  if (!Recording()) return false;
  key.AddDrawState(State());
  Surface* target = &Target();  // no recorded call runs now: the draw target itself
  target->recordedId = OnTopOf(*target, key);
  RecordState& r = Record();
  if (r.kept.empty() || r.kept.back().get() != target) r.kept.push_back(TargetShared());
  r.calls.push_back({target, target->recordedId, State(), std::move(draw)});
  return true;
}

void FlushDrawing() {
  RecordState& r = Record();
  if (r.calls.empty() || r.running) return;
  // Pictures deleted meanwhile are not looked at: only what they gave others counts,
  // and that is in the others' ids.
  bool needed = false;
  for (const RecordedCall& c : r.calls) {
    if (c.target->live && c.target->shownId != c.target->recordedId) {
      needed = true;
      break;
    }
  }
  // The queue is swapped out first: a call done now may record nothing, but a flush
  // must find an empty queue. Both vectors keep their room for the next frames.
  std::vector<RecordedCall> calls;
  calls.swap(r.spare);
  calls.swap(r.calls);
  if (needed) {
    RunAll(calls);
  } else {
    ++r.dropped;
    // Every live picture holds its result already; a deleted one's buffer goes back
    // to the pool as its deletion would have given it.
    for (RecordedCall& c : calls) {
      if (c.releases) c.draw();
    }
  }
  calls.clear();
  calls.swap(r.spare);
  r.kept.clear();
}

void DropRecordedDrawing() {
  Record().calls.clear();
  Record().kept.clear();
  Record().presented = kNoPixels;
}

bool BackBufferUnchangedSincePresent() {
  const RecordState& r = Record();
  return r.on && PeekBackBuffer().shownId == r.presented;
}

long long DroppedFlushCount() { return Record().dropped; }

void NoteBackBufferPresented() { Record().presented = PeekBackBuffer().shownId; }

}  // namespace kit::detail
