#include "scenes/game.h"

#include "app/key_hold_frames.h"
#include "kit/kit.h"

void Game::Update() {
  if (KeyHoldFrames[1] == 1) changer->ChangeScene(SceneId::Menu);
}

void Game::Draw() {
  kit::SetFontSize(20);
  kit::DrawText(20, 20, "Game: Esc", kit::MakeColour(255, 255, 255));
}
