// The scene framework: tasks, scenes and the interface through which a scene asks
// for another screen.
#pragma once

enum class SceneId { Menu = 0, Game = 1, Config = 7, End = 8, None = 9, Network = 10 };

class Task {
 public:
  virtual ~Task() = default;
  virtual void Initialize() {}
  virtual void Finalize() {}
  virtual void Update() = 0;
  virtual void Draw() = 0;
};

class ISceneChanger {
 public:
  virtual ~ISceneChanger() = default;
  virtual void ChangeScene(SceneId next) = 0;
};

// Base of every screen. `changer` is the manager that created it (not owned).
class BaseScene : public Task {
 public:
  explicit BaseScene(ISceneChanger* changer) : changer(changer) {}

 protected:
  ISceneChanger* changer;
};
