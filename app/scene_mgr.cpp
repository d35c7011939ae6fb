#include "app/scene_mgr.h"

#include "kit/file_report.h"
#include "scenes/config.h"
#include "scenes/end.h"
#include "scenes/game.h"
#include "scenes/menu.h"
#include "scenes/network.h"

SceneMgr::SceneMgr() : currentScene(new Menu(this)), nextScene(SceneId::None), quitRequested(0) {}

SceneMgr::~SceneMgr() { delete currentScene; }

void SceneMgr::ChangeScene(SceneId next) { nextScene = next; }

void SceneMgr::Initialize() { currentScene->Initialize(); }

void SceneMgr::Finalize() { currentScene->Finalize(); }

BaseScene* SceneMgr::CreateScene(SceneId id) {
  currentId = id;
  switch (id) {
    case SceneId::Game:
      return new Game(this);
    case SceneId::Config:
      return new Config(this);
    case SceneId::End:
      return new End(this, this);
    case SceneId::Network:
      return new NetworkScreen(this);
    case SceneId::Menu:
    default:
      // No scene asks for another id; the title menu is the safe place to land.
      currentId = SceneId::Menu;
      return new Menu(this);
  }
}

void SceneMgr::Update() {
  if (nextScene != SceneId::None) {
    currentScene->Finalize();
    delete currentScene;
    currentScene = CreateScene(nextScene);
    nextScene = SceneId::None;
    // Each visit of a screen says once which of the operator's files it cannot use.
    kit::ForgetReportedFiles();
    currentScene->Initialize();
  }
  currentScene->Update();
}

void SceneMgr::Draw() { currentScene->Draw(); }
