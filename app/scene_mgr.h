// Owns the current scene and performs requested changes at the start of the next
// frame's update.
#pragma once

#include "app/scene.h"

class SceneMgr : public ISceneChanger, Task {
 public:
  SceneMgr();
  // Frees the scene object left when the program ends without the quit path (window
  // closed): its Finalize is not called, as the kit's shut-down releases its handles.
  ~SceneMgr() override;
  SceneMgr(const SceneMgr&) = delete;
  SceneMgr& operator=(const SceneMgr&) = delete;

  void ChangeScene(SceneId next) override;
  void Initialize() override;
  void Finalize() override;
  void Update() override;
  void Draw() override;

  BaseScene* currentScene;
  // Which screen currentScene is.
  SceneId currentId = SceneId::Menu;
  SceneId nextScene;
  int quitRequested;

 private:
  BaseScene* CreateScene(SceneId id);
};
