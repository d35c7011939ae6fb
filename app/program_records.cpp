/*
 * Empties the menu buttons, screen buttons and time lists that live as long as the process.
 */
#include "app/program_records.h"

#include <initializer_list>

#include "kit/image.h"
#include "scenes/menu.h"
#include "scenes/screen_buttons.h"
#include "widgets/button_rect.h"
#include "widgets/drop_down_list.h"

void ReleaseProgramWideRecords() {
  for (ButtonRect* b : {&timerMenuButton, &configMenuButton, &exitMenuButton}) {
    kit::DeleteImage(b->image);
    kit::DeleteImage(b->hoverImage);
  }
  ReleaseScreenButtonImages();
  for (DropDownList* list :
       {&minuteTensList, &minuteUnitsList, &secondTensList, &secondUnitsList}) {
    // clear() keeps the capacity; shrink_to_fit() asks for the storage itself to be given back.
    list->items.clear();
    list->items.shrink_to_fit();
  }
}
