// The settings screen: the music and victory-sound paths, the reset time and the
// field side, edited in place in `settings` and written to Settings.dat by SAVE; F and
// W switch between full screen and a window.
#pragma once

#include <cstdint>

#include "app/scene.h"

// The row whose text-entry field is taking the keyboard.
enum class EditRow : std::int32_t { Music = 0, Victory = 1, Minutes = 2, Seconds = 3, None = 4 };

// What the mouse is over.
enum class ConfigHoverId : std::int32_t {
  Top = 0,
  Music = 1,
  Victory = 2,
  Minutes = 3,
  Seconds = 4,
  Save = 5,
  Nothing = 6,
};

class Config : public BaseScene {
 public:
  explicit Config(ISceneChanger* changer) : BaseScene(changer) {}
  void Initialize() override;
  void Finalize() override;
  void Update() override;
  void Draw() override;

 private:
  void StartPathEdit(EditRow row, int field, const char (&path)[255]);
  void StartNumberEdit(EditRow row, int field, std::int32_t value);
  void DrawPathValue(EditRow row, int field, char (&path)[255], int x, int y, bool hovered);
  void DrawNumberValue(EditRow row, int field, std::int32_t& value, int x, int y, bool hovered);

  int minutesField = -1;
  int secondsField = -1;
  int musicField = -1;
  int victoryField = -1;
  EditRow editRow = EditRow::None;
  ConfigHoverId hover = ConfigHoverId::Nothing;
  std::int32_t leftWasDown = 0;
};
