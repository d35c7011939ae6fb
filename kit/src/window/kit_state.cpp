// The one reset of the kit's program-wide state (kit_state.h).
#include "window/kit_state.h"

#include <algorithm>

#include "draw/canvas.h"
#include "draw/draw_record.h"
#include "input/input_state.h"
#include "input/text_composition.h"
#include "kit/file_report.h"
#include "kit/text.h"
#include "sound/sound_system.h"
#include "text/font_faces.h"

namespace kit::detail {

void ResetKitState() {
  // Sounds first: their read-ahead thread and the audio callback are the only other
  // threads that touch the kit's state.
  ShutdownSoundSystem();
  DropRecordedDrawing();  // recorded calls hold fonts and pictures released below
  ReleaseAllTextFields();
  ResetTextInput();
  ReleaseAllFonts();  // handles, glyphs, opened faces and the default font state
  ForgetPrivateFonts();
  ReleaseAllImages();
  ReleaseImageBuffers();
  ResetBlurCaches();
  ResetDrawState();
  ResetBackBuffer();
  ResetInput();
  ForgetReportedFiles();
}

}  // namespace kit::detail
