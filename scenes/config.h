// Placeholder until the config screen is built: Esc returns to the title menu.
#pragma once

#include "app/scene.h"

class Config : public BaseScene {
 public:
  explicit Config(ISceneChanger* changer) : BaseScene(changer) {}
  void Update() override;
  void Draw() override;
};
