// Placeholder until the game screen is built: Esc returns to the title menu.
#pragma once

#include "app/scene.h"

class Game : public BaseScene {
 public:
  explicit Game(ISceneChanger* changer) : BaseScene(changer) {}
  void Update() override;
  void Draw() override;
};
