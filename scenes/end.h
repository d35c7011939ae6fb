// The credits screen: shown for 151 frames, then the program ends. Esc returns to the
// title menu.
#pragma once

#include "app/scene.h"

class SceneMgr;

class End : public BaseScene {
 public:
  End(ISceneChanger* changer, SceneMgr* manager);
  void Initialize() override;
  void Update() override;
  void Draw() override;

  SceneMgr* manager;
  int frameCount = 0;
};
