// Recorded drawing against drawing every call at once: any sequence of drawing calls over
// a few frames (shapes, text, images and surfaces made, drawn on, captured, blurred,
// blended and deleted; blend, brightness, clip and target changed; pixels read back),
// each frame often a repeat of the one before, is run both ways from the same start.
// After every frame the back buffer and every surface, and every pixel read back on the
// way, must be the same both ways.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "draw/draw_record.h"
#include "fuzz_support.h"
#include "kit/draw.h"
#include "kit/image.h"
#include "kit/text.h"
#include "window/kit_state.h"

namespace {

// One call, as bytes of the input: a kind and its arguments.
struct Call {
  std::uint8_t kind;
  std::uint8_t a[8];
};

constexpr int kCallBytes = 1 + 8;
constexpr int kSlots = 4;  // surfaces a run keeps by slot, as handles differ per run

// What one run saw: per frame, the back buffer, each slot's pixels, and pixels read.
using Snapshot = std::vector<std::uint32_t>;

// Small coordinates around the screen's top-left corner and beyond its edges.
int Coord(std::uint8_t v) { return static_cast<int>(v) - 32; }

class Run {
 public:
  void Do(const Call& c) {
    const std::uint8_t* a = c.a;
    const kit::Colour colour = kit::MakeColour(a[5], a[6], a[7]);
    switch (c.kind % 18) {
      case 0:
        kit::ClearDrawTarget();
        break;
      case 1:
        kit::DrawBox(Coord(a[0]), Coord(a[1]), Coord(a[2]), Coord(a[3]), colour, a[4] & 1);
        break;
      case 2:
        kit::DrawLine(Coord(a[0]), Coord(a[1]), Coord(a[2]), Coord(a[3]), colour, a[4] % 5);
        break;
      case 3:
        kit::DrawCircle(Coord(a[0]), Coord(a[1]), a[2] % 64, colour, a[4] & 1);
        break;
      case 4:
        kit::DrawQuadrangle(Coord(a[0]), Coord(a[1]), Coord(a[2]), Coord(a[1]), Coord(a[3]),
                            Coord(a[4]), Coord(a[0]), Coord(a[3]), colour, a[4] & 1);
        break;
      case 5:
        kit::DrawPixel(Coord(a[0]), Coord(a[1]), colour);
        break;
      case 6: {
        static const kit::BlendMode kModes[] = {kit::BlendMode::kNone, kit::BlendMode::kAlpha,
                                                kit::BlendMode::kAdditive};
        kit::SetBlendMode(kModes[a[0] % 3], a[1]);
        break;
      }
      case 7:
        kit::SetDrawBrightness(a[0], a[1], a[2]);
        break;
      case 8:
        if (a[4] & 1) {
          kit::ResetClipArea();
        } else {
          kit::SetClipArea(Coord(a[0]), Coord(a[1]), Coord(a[2]), Coord(a[3]));
        }
        break;
      case 9:
        if (a[0] % (kSlots + 1) == kSlots) {
          kit::SetDrawTargetToBackBuffer();
        } else {
          kit::SetDrawTarget(slots_[a[0] % kSlots]);
        }
        break;
      case 10: {
        int& slot = slots_[a[0] % kSlots];
        kit::DeleteImage(slot);
        slot = kit::MakeSurface(1 + a[1] % 48, 1 + a[2] % 48, a[3] & 1);
        break;
      }
      case 11: {
        int& slot = slots_[a[0] % kSlots];
        kit::DeleteImage(slot);
        slot = -1;
        break;
      }
      case 12:
        kit::DrawImage(Coord(a[1]), Coord(a[2]), slots_[a[0] % kSlots], a[3] & 1);
        break;
      case 13:
        kit::DrawImageStretched(Coord(a[1]), Coord(a[2]), Coord(a[3]), Coord(a[4]),
                                slots_[a[0] % kSlots], a[5] & 1);
        break;
      case 14: {
        const int h = slots_[a[0] % kSlots];
        int w = 0, ht = 0;
        if (kit::GetImageSize(h, &w, &ht)) {
          kit::CaptureDrawTarget(Coord(a[1]), Coord(a[2]), Coord(a[1]) + w, Coord(a[2]) + ht, h);
        }
        break;
      }
      case 15:
        kit::GaussianBlur(slots_[a[0] % kSlots], 8 << (a[1] % 3), a[2] * 4);
        break;
      case 16:
        kit::ScreenBlend(slots_[a[0] % kSlots], slots_[a[1] % kSlots], a[2]);
        break;
      case 17:
        if (a[4] % 4 == 0) {
          read_.push_back(kit::ReadPixel(Coord(a[0]), Coord(a[1])));
        } else {
          kit::SetFontSize(8 + a[2] % 24);
          const char text[] = {static_cast<char>('0' + a[3] % 10), 'A', ':', '\0'};
          kit::DrawText(Coord(a[0]), Coord(a[1]), text, colour);
        }
        break;
    }
  }

  // Ends a frame: what the pictures show now, and the pixels read during it.
  Snapshot EndFrame() {
    kit::detail::FlushDrawing();
    Snapshot s = read_;
    read_.clear();
    const kit::detail::Surface& back = kit::detail::PeekBackBuffer();
    s.insert(s.end(), back.pixels.begin(), back.pixels.end());
    for (int h : slots_) {
      const auto img = kit::detail::PeekImage(h);
      s.push_back(img ? static_cast<std::uint32_t>(img->width * 1000 + img->height) : 0);
      if (img) s.insert(s.end(), img->pixels.begin(), img->pixels.end());
    }
    return s;
  }

 private:
  int slots_[kSlots] = {-1, -1, -1, -1};
  std::vector<std::uint32_t> read_;
};

// Frames of calls: each frame starts with a byte saying how many calls it has, or that
// it repeats the frame before.
std::vector<Snapshot> RunFrames(const std::vector<std::vector<Call>>& frames, bool recording) {
  kit::detail::ResetKitState();
  kit::detail::SetDrawRecording(recording);
  Run run;
  std::vector<Snapshot> shots;
  for (const auto& frame : frames) {
    for (const Call& c : frame) run.Do(c);
    shots.push_back(run.EndFrame());
  }
  kit::detail::ResetKitState();
  return shots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::vector<Call>> frames;
  std::size_t at = 0;
  while (at < size && frames.size() < 6) {
    const std::uint8_t head = data[at++];
    if ((head & 0x80) && !frames.empty()) {
      frames.push_back(frames.back());  // the same calls as the frame before
      continue;
    }
    std::vector<Call> calls;
    for (int n = head % 24; n > 0 && at + kCallBytes <= size; --n) {
      Call c{};
      c.kind = data[at];
      for (int i = 0; i < 8; ++i) c.a[i] = data[at + 1 + i];
      at += kCallBytes;
      calls.push_back(c);
    }
    frames.push_back(std::move(calls));
  }
  const std::vector<Snapshot> atOnce = RunFrames(frames, false);
  const std::vector<Snapshot> recorded = RunFrames(frames, true);
  FUZZ_CHECK(atOnce.size() == recorded.size());
  for (std::size_t i = 0; i < atOnce.size(); ++i) FUZZ_CHECK(atOnce[i] == recorded[i]);
  return 0;
}
