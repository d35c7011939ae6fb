// Inside the kit: the message box as the kit draws it, apart from any window system:
// its layout, its picture and how it answers keys and the pointer.
//
// The box draws everything itself with the kit's fonts (caption included), so it reads
// the same in any locale and under any window manager. Keys answer when they are let
// go, and only keys pressed while the box was shown count: a key still held from
// before answers nothing, and the answering key is not left held for the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "draw/canvas.h"
#include "kit/window.h"

namespace kit::detail {

inline constexpr int kNoAnswerYet = 0;

class MessageBoxPanel {
 public:
  struct Button {
    int answer;  // kAnswerOk, kAnswerYes or kAnswerNo
    std::u32string label;
    int x1, y1, x2, y2;  // x1 <= x < x2
    bool isDefault;      // answers Enter
  };

  // Text and caption are CP932; "\n" starts a new line and long lines wrap. faceId is
  // the font to draw with (characters it lacks come from the kit's default face).
  MessageBoxPanel(std::string_view textCp932, std::string_view captionCp932,
                  MessageBoxButtons buttons, MessageBoxIcon icon, int faceId);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The picture, opaque ARGB, redrawn when the pointer or a key changed how it looks.
  const Surface& Picture();

  // Areas, for the window system (dragging by the caption) and for tests.
  ClipRect CaptionArea() const { return {1, 1, width_ - 1, 1 + kCaptionHeight}; }
  ClipRect TextArea() const { return textArea_; }
  const std::vector<Button>& Buttons() const { return buttons_; }

  // Pointer in box pixels. A button answers when it was both pressed and released.
  void PointerMoved(int x, int y);
  void PointerPressed(int x, int y);
  int PointerReleased(int x, int y);  // an answer or kNoAnswerYet
  // Keys by the kit's scan code: Enter answers the default button (Yes, OK), Esc
  // answers No (OK in an OK box).
  void KeyPressed(int scanCode);
  int KeyReleased(int scanCode);  // an answer or kNoAnswerYet

 private:
  static constexpr int kCaptionHeight = 30;

  int ButtonAt(int x, int y) const;  // index or -1
  int AnswerForKey(int scanCode) const;
  void Layout(int faceId);
  void Draw();

  std::u32string caption_;
  std::vector<std::u32string> lines_;
  MessageBoxIcon icon_;
  int faceId_;
  std::vector<Button> buttons_;
  int width_ = 0, height_ = 0;
  ClipRect textArea_{};
  int iconX_ = 0, iconY_ = 0;
  int hovered_ = -1, pressed_ = -1;
  std::vector<int> keysDown_;  // scan codes pressed while the box was shown
  bool dirty_ = true;
  Surface picture_;
};

}  // namespace kit::detail
