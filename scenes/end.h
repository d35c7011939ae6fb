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
  // Frames shown since Initialize, counted in Update: every frame runs Update once and
  // then Draw, so the frame that asks to quit is still drawn and presented.
  int frameCount = 0;
};
