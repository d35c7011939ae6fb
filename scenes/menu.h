// The title menu: "タイマー", "設定" and "終了", chosen with the mouse or Up, Down and
// Enter; N opens the network screen. Leaving it fades the last picture to black.
#pragma once

#include "app/scene.h"
#include "widgets/button_rect.h"

extern ButtonRect timerMenuButton;
extern ButtonRect configMenuButton;
extern ButtonRect exitMenuButton;

// Carried from one visit of the menu to the next.
extern int menuMouseHoldFrames;
extern int menuLastSelection;

class Menu : public BaseScene {
 public:
  explicit Menu(ISceneChanger* changer);
  void Initialize() override;
  void Finalize() override;
  void Update() override;
  void Draw() override;

  int selection;

 private:
  void Choose(int item);
  void MoveSelection(int item);

  int hoverSound = -1;
  int enterSound = -1;
  int fadeImage = -1;
  int backgroundImage = -1;
};
