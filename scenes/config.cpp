#include "scenes/config.h"

#include "app/key_hold_frames.h"
#include "kit/kit.h"

void Config::Update() {
  if (KeyHoldFrames[1] == 1) changer->ChangeScene(SceneId::Menu);
}

void Config::Draw() {
  kit::SetFontSize(20);
  kit::DrawText(20, 20, "Config: Esc", kit::MakeColour(255, 255, 255));
}
