// A drop-down list of short strings: closed, one box showing the chosen item; open
// (while the mouse is over it) its item rows, or a window of `visibleRows` rows between
// an up and a down row when there are at least that many items.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/draw.h"

struct DropDownList {
  std::vector<const char*> items;  // not owned
  std::int32_t selected;
  std::int32_t hoverItem;
  std::int32_t open;
  std::int32_t visibleRows;
  std::int32_t scroll;
  std::int32_t x, y;
  std::int32_t width, rowHeight;
  std::int32_t fontSize;
};

// The reset-time digits on the timer screen.
extern DropDownList minuteTensList;
extern DropDownList minuteUnitsList;
extern DropDownList secondTensList;
extern DropDownList secondUnitsList;
// The four lists as at program start: empty, their geometry and four visible rows set,
// everything else 0.
void ResetDropDownLists();

// 0 outside, 1 head (or the item rows of the short layout), 2 up row, 3 item rows,
// 4 down row, for the list in its present state. Changes nothing.
int DropDownHitZone(const DropDownList& list, int px, int py);
// Opens or closes under the mouse, hovers, chooses on click, scrolls by the arrow rows
// and the wheel (positive: away from the user). 1 when an item was chosen.
int UpdateDropDownList(DropDownList& list, int mouseX, int mouseY, int click, int wheel);
// Leaves the default font size at the list's fontSize.
void DrawDropDownList(const DropDownList& list, kit::Colour text, kit::Colour item,
                      kit::Colour highlight);
