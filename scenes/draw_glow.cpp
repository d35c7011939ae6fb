/*
 * Copies the rectangle twice, blurs one copy, screens the sharp one into it and draws that back in
 * place, so only what was already drawn glows.
 */
#include "scenes/draw_glow.h"

#include "kit/image.h"

void DrawGlow(int x1, int y1, int x2, int y2, int strength) {
  const int w = x2 - x1;
  const int h = y2 - y1;
  const int sharp = kit::MakeSurface(w, h, true);
  const int blurred = kit::MakeSurface(w, h, true);
  kit::CaptureDrawTarget(x1, y1, x2, y2, sharp);
  kit::CaptureDrawTarget(x1, y1, x2, y2, blurred);
  // The kit's blur parameter is in hundredths, as strength is.
  kit::GaussianBlur(blurred, 8, strength);
  kit::ScreenBlend(sharp, blurred, 255);
  kit::DrawImage(x1, y1, blurred, true);
  kit::DeleteImage(sharp);
  kit::DeleteImage(blurred);
}
