#include "scenes/end.h"

#include <cstring>

#include "app/key_hold_frames.h"
#include "app/scene_mgr.h"
#include "kit/kit.h"
#include "widgets/drawing_helpers.h"

namespace {

void DrawRightAligned(int rightX, int y, const char* text, kit::Colour colour) {
  kit::DrawText(rightX - kit::GetTextWidth(text, static_cast<int>(std::strlen(text))), y, text,
                colour);
}

}  // namespace

End::End(ISceneChanger* changer, SceneMgr* manager) : BaseScene(changer), manager(manager) {}

void End::Initialize() { frameCount = 0; }

void End::Update() {
  // Held Esc counts in every frame, not only the first. Esc in the last frame still
  // ends the program: the loop stops once that frame is presented, before the change
  // to the menu would be made at the start of the next one.
  if (KeyHoldFrames[kit::key::kEscape] != 0) changer->ChangeScene(SceneId::Menu);
  // The 151st frame (the count at 150) is the last.
  if (frameCount++ >= 150) manager->quitRequested = 1;
}

void End::Draw() {
  FillVerticalGradient(0, 0, 640, 480, kit::MakeColour(39, 39, 39), kit::MakeColour(0, 0, 0));
  kit::SetFontSize(28);
  DrawRightAligned(540, 190, "Quillmoor", kit::MakeColour(255, 255, 255));
  DrawRightAligned(540, 220, "ver1.0", kit::MakeColour(255, 255, 255));
  kit::SetFontSize(18);
  DrawRightAligned(540, 255, "Brindlecroft", kit::MakeColour(127, 127, 127));
  kit::SetFontSize(20);
}
