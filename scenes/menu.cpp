/*
 * Runs the title menu around one index, selection, which picks an item's rectangle, label and
 * target scene from three parallel tables. Update lets the mouse set the index first, then the
 * keys, and a choice goes to the scene changer. Draw only reads the index to place the box, glow
 * and marker. Initialize acquires the images and sounds that Finalize releases after its fade, so
 * the two must be called in pairs.
 */
#include "scenes/menu.h"

#include <cstring>

#include "app/key_hold_frames.h"
#include "kit/kit.h"
#include "scenes/draw_glow.h"
#include "widgets/drawing_helpers.h"

// Width and height must agree with the corners (360 - 280 = 80), since MoveSelection uses the
// former and Draw the latter.
ButtonRect timerMenuButton = {20, 0, 0, 280, 240, 360, 260, 80, 20};
ButtonRect configMenuButton = {20, 0, 0, 280, 270, 320, 290, 40, 20};
ButtonRect exitMenuButton = {20, 0, 0, 280, 300, 320, 320, 40, 20};

int menuMouseHoldFrames = 0;
int menuLastSelection = 0;

namespace {

const ButtonRect* const kItems[3] = {&timerMenuButton, &configMenuButton, &exitMenuButton};
const char* const kLabels[3] = {"タイマー", "設定", "終了"};
constexpr SceneId kTargets[3] = {SceneId::Game, SceneId::Config, SceneId::End};

const kit::Colour kWhite = kit::MakeColour(255, 255, 255);
const kit::Colour kGrey = kit::MakeColour(190, 190, 190);

}  // namespace

Menu::Menu(ISceneChanger* changer) : BaseScene(changer), selection(0) {}

void Menu::Initialize() {
  fadeImage = kit::MakeBlankImage(640, 480);
  hoverSound = kit::LoadSound("sound/system/menu_4.mp3", 3);
  enterSound = kit::LoadSound("sound/system/enter.mp3", 3);
  backgroundImage = kit::LoadImage("image/back.bmp");
}

void Menu::Choose(int item) {
  kit::PlaySound(enterSound, kit::PlayMode::kToEnd, true);
  changer->ChangeScene(kTargets[item]);
}

void Menu::MoveSelection(int item) {
  selection = item;
  const ButtonRect& b = *kItems[item];
  // The pointer follows the keys to the item's centre, (320, 250) for the first; left on another
  // item, it would take the selection back in the next Update.
  kit::SetMousePosition(b.x1 + static_cast<int>(b.width / 2u),
                        b.y1 + static_cast<int>(b.height / 2u));
  kit::PlaySound(hoverSound, kit::PlayMode::kBackground, true);
}

void Menu::Update() {
  const int buttons = kit::GetMouseButtons();
  int mx = 0, my = 0;
  kit::GetMousePosition(&mx, &my);
  if ((buttons & kit::kMouseLeft) != 0) {
    // Only a count of exactly 1 is a click, so a button held while sliding onto an item chooses
    // nothing; the cap keeps the count from overflowing.
    if (++menuMouseHoldFrames > 100) menuMouseHoldFrames = 100;
  } else {
    menuMouseHoldFrames = 0;
  }

  for (int i = 0; i < 3; ++i) {
    if (IsInsideButton(*kItems[i], mx, my) == 0) continue;
    selection = i;
    if (menuLastSelection != i) kit::PlaySound(hoverSound, kit::PlayMode::kBackground, true);
    if (menuMouseHoldFrames == 1) Choose(i);
  }

  if (KeyHoldFrames[kit::key::kDown] == 1) MoveSelection((selection + 1) % 3);
  // Adding 2 steps back by one without a negative remainder: 0 becomes 2.
  if (KeyHoldFrames[kit::key::kUp] == 1) MoveSelection((selection + 2) % 3);
  if (KeyHoldFrames[kit::key::kEnter] == 1) Choose(selection);
  if (KeyHoldFrames[kit::key::kN] == 1) {
    kit::PlaySound(enterSound, kit::PlayMode::kToEnd, true);
    changer->ChangeScene(SceneId::Network);
  }

  // Stored after the keys, so the pointer resting on a key-selected item doesn't repeat the hover
  // sound.
  menuLastSelection = selection;
}

void Menu::Draw() {
  const ButtonRect& b = *kItems[selection];
  kit::DrawImage(0, 0, backgroundImage, false);
  kit::DrawBox(b.x1 - 5, b.y1 - 5, b.x2 + 5, b.y2 + 5, kit::MakeColour(30, 0, 0), true);

  kit::SetFontSize(35);
  int screenWidth = 0;
  kit::GetScreenSize(&screenWidth, nullptr);
  const char* title = "Quillmoor";
  kit::DrawText(
      screenWidth / 2 - kit::GetTextWidth(title, static_cast<int>(std::strlen(title))) / 2, 150,
      title, kWhite);

  kit::SetFontSize(20);
  for (int i = 0; i < 3; ++i) kit::DrawText(280, kItems[i]->y1, kLabels[i], kWhite);

  DrawGlow(b.x1 - 5, b.y1 - 5, b.x2 + 5, b.y2 + 5, 300);

  kit::SetFontSize(20);
  kit::DrawText(250, b.y1, "■", kWhite);

  // The network screen has no item of its own: a key, named small in the corner.
  kit::SetFontSize(14);
  const char* hint = "N: ネットワーク";
  kit::DrawText(screenWidth - kit::GetTextWidth(hint, -1) - 8, 480 - 14 - 8, hint, kGrey);
  kit::SetFontSize(20);
}

void Menu::Finalize() {
  kit::CaptureDrawTarget(0, 0, 640, 480, fadeImage);
  // 19 presents; each image is drawn with the brightness set in the step before.
  for (int n = 255; n > 0; n -= 14) {
    kit::DrawImage(0, 0, fadeImage, false);
    kit::SetDrawBrightness(n, n, n);
    kit::Present();
  }
  // The loop leaves brightness at 3, which would darken later drawing.
  kit::SetDrawBrightness(255, 255, 255);
  kit::DeleteImage(fadeImage);
  kit::DeleteImage(backgroundImage);
  kit::StopSound(hoverSound);
  kit::StopSound(enterSound);
  kit::DeleteSound(hoverSound);
  kit::DeleteSound(enterSound);
}
