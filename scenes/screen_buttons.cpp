/*
 * Holds the button areas twice: as constants with the starting layout, and as writable records
 * that also carry image handles. ResetScreenButtons copies the constants back, handles included,
 * without deleting an image, so ReleaseScreenButtonImages has to run first when images are loaded.
 */
#include "scenes/screen_buttons.h"

#include <initializer_list>

#include "kit/image.h"

namespace {

// font size, image, hover image, x1, y1, x2, y2, width, height
constexpr ButtonRect kTop = {20, 0, 0, 10, 0, 43, 20, 33, 20};
// Width and height repeat what the corners give and must change with them: 530 - 450 = 80 and 54 -
// 30 = 24.
constexpr ButtonRect kStart = {24, 0, 0, 450, 30, 530, 54, 80, 24};
constexpr ButtonRect kReset = {24, 0, 0, 540, 30, 620, 54, 80, 24};
constexpr ButtonRect kVictory1 = {20, 0, 0, 0, 260, 40, 280, 40, 20};
constexpr ButtonRect kVictory2 = {20, 0, 0, 600, 260, 640, 280, 40, 20};
constexpr ButtonRect kAllReset = {15, 0, 0, 284, 260, 356, 275, 72, 15};
// The eight score buttons fill the bottom row, 8 * 80 = 640 pixels, with the first team's four
// ending at x = 320.
constexpr ButtonRect kMinus5Of1 = {30, 0, 0, 0, 450, 80, 480, 80, 30};
constexpr ButtonRect kMinus1Of1 = {30, 0, 0, 80, 450, 160, 480, 80, 30};
constexpr ButtonRect kPlus1Of1 = {30, 0, 0, 160, 450, 240, 480, 80, 30};
constexpr ButtonRect kPlus5Of1 = {30, 0, 0, 240, 450, 320, 480, 80, 30};
constexpr ButtonRect kMinus5Of2 = {30, 0, 0, 320, 450, 400, 480, 80, 30};
constexpr ButtonRect kMinus1Of2 = {30, 0, 0, 400, 450, 480, 480, 80, 30};
constexpr ButtonRect kPlus1Of2 = {30, 0, 0, 480, 450, 560, 480, 80, 30};
constexpr ButtonRect kPlus5Of2 = {30, 0, 0, 560, 450, 640, 480, 80, 30};
constexpr ButtonRect kSave = {40, 0, 0, 275, 410, 365, 450, 90, 40};

}  // namespace

ButtonRect topButton = kTop;
ButtonRect startButton = kStart;
ButtonRect resetButton = kReset;
ButtonRect victoryButton1 = kVictory1;
ButtonRect victoryButton2 = kVictory2;
ButtonRect allResetButton = kAllReset;
ButtonRect minus5Button1 = kMinus5Of1;
ButtonRect minus1Button1 = kMinus1Of1;
ButtonRect plus1Button1 = kPlus1Of1;
ButtonRect plus5Button1 = kPlus5Of1;
ButtonRect minus5Button2 = kMinus5Of2;
ButtonRect minus1Button2 = kMinus1Of2;
ButtonRect plus1Button2 = kPlus1Of2;
ButtonRect plus5Button2 = kPlus5Of2;
ButtonRect saveButton = kSave;

// A new button needs a line here and an entry in the release list below, besides its constant and
// record.
void ResetScreenButtons() {
  topButton = kTop;
  startButton = kStart;
  resetButton = kReset;
  victoryButton1 = kVictory1;
  victoryButton2 = kVictory2;
  allResetButton = kAllReset;
  minus5Button1 = kMinus5Of1;
  minus1Button1 = kMinus1Of1;
  plus1Button1 = kPlus1Of1;
  plus5Button1 = kPlus5Of1;
  minus5Button2 = kMinus5Of2;
  minus1Button2 = kMinus1Of2;
  plus1Button2 = kPlus1Of2;
  plus5Button2 = kPlus5Of2;
  saveButton = kSave;
}

// The records keep their old handle numbers afterwards, so a second call needs a reset or fresh
// images in between.
void ReleaseScreenButtonImages() {
  for (ButtonRect* b :
       {&topButton, &startButton, &resetButton, &victoryButton1, &victoryButton2, &allResetButton,
        &minus5Button1, &minus1Button1, &plus1Button1, &plus5Button1, &minus5Button2,
        &minus1Button2, &plus1Button2, &plus5Button2, &saveButton}) {
    // 0 is the "never loaded" value, not a handle of ours.
    if (b->image != 0) kit::DeleteImage(b->image);
    // Tested apart from the main image, so a record with just one of the two loaded releases only
    // that one.
    if (b->hoverImage != 0) kit::DeleteImage(b->hoverImage);
  }
}
