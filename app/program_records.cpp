#include "app/program_records.h"

#include <initializer_list>

#include "kit/image.h"
#include "scenes/menu.h"
#include "widgets/button_rect.h"

void ReleaseProgramWideRecords() {
  for (ButtonRect* b : {&timerMenuButton, &configMenuButton, &exitMenuButton}) {
    kit::DeleteImage(b->image);
    kit::DeleteImage(b->hoverImage);
  }
}
