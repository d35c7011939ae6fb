// The program-wide button areas of the timer and settings screens.
#pragma once

#include "widgets/button_rect.h"

// The "top" label, shared by the timer and settings screens.
extern ButtonRect topButton;

// Timer screen.
extern ButtonRect startButton;
extern ButtonRect resetButton;
extern ButtonRect victoryButton1;
extern ButtonRect victoryButton2;
extern ButtonRect allResetButton;
extern ButtonRect minus5Button1;
extern ButtonRect minus1Button1;
extern ButtonRect plus1Button1;
extern ButtonRect plus5Button1;
extern ButtonRect minus5Button2;
extern ButtonRect minus1Button2;
extern ButtonRect plus1Button2;
extern ButtonRect plus5Button2;

// Settings screen.
extern ButtonRect saveButton;

// Every record above, as at program start (image handles 0).
void ResetScreenButtons();
// Releases the image handles held by the records above.
void ReleaseScreenButtonImages();
