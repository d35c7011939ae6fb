#include "widgets/drop_down_list.h"

#include <algorithm>
#include <cstdint>

#include "kit/text.h"
#include "widgets/drawing_helpers.h"

namespace {

// Every digit list shows four item rows; the timer screen sets the same value again
// before first use, so a list is never seen with an empty window.
constexpr std::int32_t kDigitListVisibleRows = 4;

DropDownList InitialDigitList(std::int32_t x) {
  DropDownList list{};
  list.visibleRows = kDigitListVisibleRows;
  list.x = x;
  list.y = 0;
  list.width = 20;
  list.rowHeight = 20;
  list.fontSize = 16;
  return list;
}

int ItemCount(const DropDownList& list) { return static_cast<int>(list.items.size()); }

bool ScrollingLayout(const DropDownList& list) { return ItemCount(list) >= list.visibleRows; }

// The highest `scroll` the window can reach.
int LastScroll(const DropDownList& list) { return ItemCount(list) - list.visibleRows; }

// Moves `scroll` by `steps` (positive: down the list) within 0 and LastScroll. A move
// only ever goes in its own direction: a scroll already past a bound stays where it is.
void MoveScroll(DropDownList& list, long long steps) {
  const long long current = list.scroll;
  if (steps > 0 && current < LastScroll(list)) {
    list.scroll = static_cast<std::int32_t>(std::min<long long>(current + steps, LastScroll(list)));
  } else if (steps < 0 && current > 0) {
    list.scroll = static_cast<std::int32_t>(std::max<long long>(current + steps, 0));
  }
}

bool InsideColumn(const DropDownList& list, int px) {
  return px > list.x && px < list.x + list.width;
}

int TextWidth(const char* text) { return kit::GetTextWidth(text, -1); }

const char* ItemAt(const DropDownList& list, int index) {
  if (index < 0 || index >= ItemCount(list)) return nullptr;
  return list.items[static_cast<std::size_t>(index)];
}

// Right-aligned in the column, vertically centred in row `row`.
void DrawItemRow(const DropDownList& list, int row, const char* text, kit::Colour colour) {
  if (text == nullptr) return;
  const int h = list.rowHeight;
  kit::DrawText(list.x + list.width - TextWidth(text), list.y + row * h + h / 2 - list.fontSize / 2,
                text, colour);
}

void DrawArrowRow(const DropDownList& list, int row, const char* text, kit::Colour textColour,
                  kit::Colour fill) {
  const int h = list.rowHeight;
  const int top = list.y + row * h;
  kit::DrawBox(list.x, top, list.x + list.width, top + h, fill, true);
  kit::DrawText(list.x + list.width / 2 - TextWidth(text) / 2, top + h / 2 - list.fontSize / 2,
                text, textColour);
}

}  // namespace

DropDownList minuteTensList = InitialDigitList(220);
DropDownList minuteUnitsList = InitialDigitList(240);
DropDownList secondTensList = InitialDigitList(280);
DropDownList secondUnitsList = InitialDigitList(300);

void ResetDropDownLists() {
  minuteTensList = InitialDigitList(220);
  minuteUnitsList = InitialDigitList(240);
  secondTensList = InitialDigitList(280);
  secondUnitsList = InitialDigitList(300);
}

int DropDownHitZone(const DropDownList& list, int px, int py) {
  if (!InsideColumn(list, px)) return 0;
  const int y = list.y;
  const int h = list.rowHeight;
  if (list.open == 0) return (py > y && py < y + h) ? 1 : 0;
  if (!ScrollingLayout(list)) return (py > y && py < y + (ItemCount(list) + 1) * h) ? 1 : 0;
  const int v = list.visibleRows;
  if (py >= y && py <= y + h) return 1;
  if (py > y + h && py <= y + 2 * h) return 2;
  if (py > y + 2 * h && py < y + (v + 2) * h) return 3;
  if (py >= y + (v + 2) * h && py <= y + (v + 3) * h) return 4;
  return 0;
}

int UpdateDropDownList(DropDownList& list, int mouseX, int mouseY, int click, int wheel) {
  if (DropDownHitZone(list, mouseX, mouseY) != 0) {
    list.open = 1;
  } else {
    list.open = 0;
    list.hoverItem = 0;
  }
  const int zone = DropDownHitZone(list, mouseX, mouseY);
  const int n = ItemCount(list);
  const int y = list.y;
  const int h = list.rowHeight;
  const bool inColumn = InsideColumn(list, mouseX);
  int chosen = 0;
  switch (zone) {
    case 1:
      // Item rows of the short layout; in the scrolling layout zone 1 is the head alone.
      for (int i = 0; i < n; ++i) {
        if (inColumn && mouseY > y + (i + 1) * h && mouseY < y + (i + 2) * h) {
          list.hoverItem = i;
          if (click != 0) {
            list.selected = i;
            chosen = 1;
            break;
          }
        }
      }
      break;
    case 2:
      if (click != 0) MoveScroll(list, -1);
      break;
    case 3:
      for (int j = 0; j < n - list.scroll; ++j) {
        if (inColumn && mouseY > y + (j + 2) * h && mouseY < y + (j + 3) * h) {
          list.hoverItem = list.scroll + j;
          if (click != 0) {
            list.selected = list.scroll + j;
            chosen = 1;
            break;
          }
        }
      }
      break;
    case 4:
      if (click != 0) MoveScroll(list, 1);
      break;
    default:
      break;
  }
  // The wheel also counts in the frame in which a click chose an item. Turning it away
  // from the user moves the window up the list.
  if (zone != 0 && wheel != 0) MoveScroll(list, -static_cast<long long>(wheel));
  return chosen;
}

void DrawDropDownList(const DropDownList& list, kit::Colour text, kit::Colour item,
                      kit::Colour highlight) {
  kit::SetFontSize(list.fontSize);
  const int x = list.x;
  const int y = list.y;
  const int h = list.rowHeight;
  const int n = ItemCount(list);

  FillVerticalGradient(x, y, x + list.width, y + h, item, highlight);
  if (n > 0) DrawItemRow(list, 0, ItemAt(list, list.selected), text);
  if (list.open == 0) return;

  if (!ScrollingLayout(list)) {
    for (int r = 1; r <= n; ++r) {
      const kit::Colour fill = list.hoverItem == r - 1 ? highlight : item;
      kit::DrawBox(x, y + r * h, x + list.width, y + (r + 1) * h, fill, true);
      DrawItemRow(list, r, ItemAt(list, r - 1), text);
    }
    return;
  }
  if (list.visibleRows < 1) return;

  DrawArrowRow(list, 1, list.scroll > 0 ? "▲" : "-", text, item);
  for (int r = 2; r <= list.visibleRows + 1; ++r) {
    const int k = list.scroll + r - 2;
    const kit::Colour fill = list.hoverItem == k ? highlight : item;
    kit::DrawBox(x, y + r * h, x + list.width, y + (r + 1) * h, fill, true);
    DrawItemRow(list, r, ItemAt(list, k), text);
  }
  DrawArrowRow(list, list.visibleRows + 2, list.scroll < LastScroll(list) ? "▼" : "-", text, item);
}
