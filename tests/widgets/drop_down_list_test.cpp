// The drop-down digit lists: their zones, opening and closing, choosing, the arrow
// rows and the wheel, and the pixels of the head and the rows.
#include "widgets/drop_down_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "kit/headless.h"
#include "kit/kit.h"
#include "support/pixel_compare.h"

namespace {

kit::Colour Rgb(int r, int g, int b) { return kit::MakeColour(r, g, b); }

const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// Copies the first `count` digits, which may be at most 10, and replaces just the items: the
// choice, the window and the open state stay as they were.
void Fill(DropDownList& list, int count) { list.items.assign(kDigits, kDigits + count); }

class DropDownListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kit::Start(), 0);
    // The four lists are globals shared by all tests, so they are reset both before and after each
    // one. The reset empties their items, so the filling has to follow it.
    ResetDropDownLists();
    // As the timer screen fills them.
    Fill(minuteTensList, 6);
    Fill(minuteUnitsList, 10);
    Fill(secondTensList, 6);
    Fill(secondUnitsList, 10);
  }
  void TearDown() override {
    ResetDropDownLists();
    kit::Shutdown();
  }

  kit::headless::Harness harness_;
};

// lastScroll is the furthest the window can move: the number of items less the 4 visible rows, so
// 6 - 4 = 2 for the tens and 10 - 4 = 6 for the units.
struct Instance {
  DropDownList* list;
  int x;
  int lastScroll;
};
const Instance kInstances[] = {{&minuteTensList, 220, 2},
                               {&minuteUnitsList, 240, 6},
                               {&secondTensList, 280, 2},
                               {&secondUnitsList, 300, 6}};

TEST_F(DropDownListTest, ResetGivesEmptyListsWithTheirGeometryAndFourRows) {
  // Three fields get values that differ from their reset state, and SetUp has filled the items, so
  // the checks below can tell a reset from a call that does nothing.
  minuteUnitsList.open = 1;
  minuteUnitsList.scroll = 3;
  minuteUnitsList.selected = 7;
  ResetDropDownLists();
  for (const Instance& in : kInstances) {
    const DropDownList& l = *in.list;
    EXPECT_TRUE(l.items.empty());
    EXPECT_EQ(l.x, in.x);
    EXPECT_EQ(l.y, 0);
    EXPECT_EQ(l.width, 20);
    EXPECT_EQ(l.rowHeight, 20);
    EXPECT_EQ(l.fontSize, 16);
    EXPECT_EQ(l.visibleRows, 4);
    EXPECT_EQ(l.selected, 0);
    EXPECT_EQ(l.hoverItem, 0);
    EXPECT_EQ(l.open, 0);
    EXPECT_EQ(l.scroll, 0);
  }
}

TEST_F(DropDownListTest, ClosedListOpensOnlyStrictlyInsideItsHead) {
  DropDownList& list = minuteTensList;
  struct Case {
    int x, y, open;
  };
  // The head covers x 220..240 and y 0..20. The first four points each lie on one of its borders
  // and the last two just inside opposite corners.
  for (const Case c : {Case{220, 10, 0}, Case{230, 0, 0}, Case{240, 10, 0}, Case{230, 20, 0},
                       Case{221, 1, 1}, Case{239, 19, 1}}) {
    // An earlier case may have left the list open, and an open list has different zones.
    list.open = 0;
    EXPECT_EQ(DropDownHitZone(list, c.x, c.y), c.open) << c.x << "," << c.y;
    UpdateDropDownList(list, c.x, c.y, 0, 0);
    EXPECT_EQ(list.open, c.open) << c.x << "," << c.y;
  }
  // Once open, the head's top border belongs to the head zone.
  UpdateDropDownList(list, 230, 0, 0, 0);
  // The last case left the list open. The same point (230, 0) did not open it in the loop above,
  // so the border keeps a list open without opening it.
  EXPECT_EQ(list.open, 1);
}

TEST_F(DropDownListTest, ZonesOfTheOpenListAtEachRowBorder) {
  struct Case {
    int dx, y, zone;
  };
  // Measured down from the top: the head to 20 (zone 1), the up row to 40 (2), four item rows to
  // 120 (3) and the down row to 140 (4). A shared border goes to the zone above it, except y =
  // 120, which goes to the down row. The side borders, dx 0 and 20, are outside, which is zone 0.
  const Case cases[] = {{10, 0, 1},  {10, 20, 1},  {10, 21, 2},  {10, 40, 2},  {10, 41, 3},
                        {10, 60, 3}, {10, 119, 3}, {10, 120, 4}, {10, 140, 4}, {10, 141, 0},
                        {10, -1, 0}, {0, 70, 0},   {20, 70, 0},  {1, 70, 3},   {19, 70, 3},
                        {0, 10, 0},  {20, 130, 0}, {-5, 70, 0},  {25, 70, 0}};
  for (const Instance& in : kInstances) {
    for (const Case& c : cases) {
      // A case in zone 0 closes the list, so it is opened again for the next one.
      in.list->open = 1;
      EXPECT_EQ(DropDownHitZone(*in.list, in.x + c.dx, c.y), c.zone)
          << "x " << in.x << " + " << c.dx << ", y " << c.y;
      UpdateDropDownList(*in.list, in.x + c.dx, c.y, 0, 0);
      EXPECT_EQ(in.list->open, c.zone != 0 ? 1 : 0)
          << "x " << in.x << " + " << c.dx << ", y " << c.y;
    }
  }
}

TEST_F(DropDownListTest, HoverAndChoiceOnItemRowsButNotOnTheirBorders) {
  DropDownList& list = minuteUnitsList;
  UpdateDropDownList(list, 250, 10, 0, 0);
  ASSERT_EQ(list.open, 1);
  EXPECT_EQ(list.hoverItem, 0);

  // Item rows start at y = 40 and are 20 high, so y = 90 is in row (90 - 40) / 20 = 2. Without a
  // click this moves the hover alone, and the call returns 0.
  EXPECT_EQ(UpdateDropDownList(list, 250, 90, 0, 0), 0);
  EXPECT_EQ(list.hoverItem, 2);
  EXPECT_EQ(list.selected, 0);

  // y = 60 lies between the first two item rows: neither hover nor choice changes.
  EXPECT_EQ(UpdateDropDownList(list, 250, 60, 1, 0), 0);
  EXPECT_EQ(list.hoverItem, 2);
  EXPECT_EQ(list.selected, 0);

  // The call returns 1 in the pass in which an item is chosen. y = 70 is in row 1, which is item 1
  // while scroll is 0.
  EXPECT_EQ(UpdateDropDownList(list, 250, 70, 1, 0), 1);
  EXPECT_EQ(list.selected, 1);
  EXPECT_EQ(list.hoverItem, 1);
  EXPECT_EQ(list.open, 1) << "a choice does not close the list";

  // With the window moved on, a row stands for the item scroll + row.
  list.scroll = 4;
  // y = 110 is in row 3, and 4 + 3 gives item 7.
  EXPECT_EQ(UpdateDropDownList(list, 250, 110, 1, 0), 1);
  EXPECT_EQ(list.selected, 7);

  // Clicks on the head choose nothing.
  EXPECT_EQ(UpdateDropDownList(list, 250, 10, 1, 0), 0);
  EXPECT_EQ(list.selected, 7);

  // Leaving closes the list and forgets the hovered row, not the choice or the window.
  UpdateDropDownList(list, 250, 141, 0, 0);
  EXPECT_EQ(list.open, 0);
  EXPECT_EQ(list.hoverItem, 0);
  EXPECT_EQ(list.selected, 7);
  EXPECT_EQ(list.scroll, 4);
}

TEST_F(DropDownListTest, ArrowRowsMoveTheWindowWithinItsRange) {
  for (const Instance& in : kInstances) {
    DropDownList& list = *in.list;
    const int mx = in.x + 10;
    list.open = 1;
    UpdateDropDownList(list, mx, 30, 1, 0);
    EXPECT_EQ(list.scroll, 0) << "up at the top";
    // Eight clicks are more than either range allows, so the window must stop at lastScroll.
    for (int i = 1; i <= 8; ++i) {
      UpdateDropDownList(list, mx, 130, 1, 0);
      EXPECT_EQ(list.scroll, std::min(i, in.lastScroll)) << "x " << in.x << " click " << i;
    }
    // One click up moves the window at once: the clicks past the end were not saved up.
    UpdateDropDownList(list, mx, 30, 1, 0);
    EXPECT_EQ(list.scroll, in.lastScroll - 1);
    // Without a click the arrow rows do nothing.
    UpdateDropDownList(list, mx, 130, 0, 0);
    EXPECT_EQ(list.scroll, in.lastScroll - 1);
  }
}

TEST_F(DropDownListTest, WheelMovesTheWindowOnlyWhileTheMouseIsOverTheList) {
  DropDownList& list = secondUnitsList;
  struct Case {
    int x, y, wheel, scroll;
  };
  // Negative notches (toward the user) go down the list.
  for (const Case c : {Case{310, 10, -3, 3}, Case{310, 70, -7, 6}, Case{310, 130, 2, 4},
                       Case{310, 30, 10, 0}, Case{330, 70, -3, 0}, Case{310, 200, -3, 0},
                       Case{310, 10, -1000000, 6}, Case{310, 10, 1000000, 0}}) {
    UpdateDropDownList(list, c.x, c.y, 0, c.wheel);
    EXPECT_EQ(list.scroll, c.scroll) << c.x << "," << c.y << " wheel " << c.wheel;
  }
}

TEST_F(DropDownListTest, WheelStillMovesInTheFrameOfAChoice) {
  DropDownList& list = minuteUnitsList;
  list.open = 1;
  // y = 50 is in row 0. The choice is item 0 and not item 2, so the row is looked up in the window
  // as it was before the wheel moved it.
  EXPECT_EQ(UpdateDropDownList(list, 250, 50, 1, -2), 1);
  EXPECT_EQ(list.selected, 0);
  EXPECT_EQ(list.scroll, 2);
}

TEST_F(DropDownListTest, ShortLayoutHasItsItemsInTheHeadZone) {
  // A copy, so the shared list keeps its six items.
  DropDownList list = minuteTensList;
  Fill(list, 2);  // fewer items than visibleRows
  list.open = 1;
  struct Case {
    int y, zone;
  };
  // Two items need no arrow rows: the head and two item rows end at y = 60, and everything between
  // is zone 1. Here the top border is outside even though the list is open, unlike in the layout
  // with arrows.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{59, 1}, Case{60, 0}}) {
    EXPECT_EQ(DropDownHitZone(list, 230, c.y), c.zone) << c.y;
  }
  EXPECT_EQ(UpdateDropDownList(list, 230, 40, 1, 0), 0) << "border between the two item rows";
  // The item rows directly follow the head, item 0 at y 20..40 and item 1 at 40..60.
  EXPECT_EQ(UpdateDropDownList(list, 230, 50, 0, 0), 0);
  EXPECT_EQ(list.hoverItem, 1);
  EXPECT_EQ(UpdateDropDownList(list, 230, 30, 1, 0), 1);
  EXPECT_EQ(list.selected, 0);
  EXPECT_EQ(UpdateDropDownList(list, 230, 50, 1, 0), 1);
  EXPECT_EQ(list.selected, 1);
  // The wheel leaves the window alone where there is nothing to scroll.
  UpdateDropDownList(list, 230, 50, 0, -3);
  EXPECT_EQ(list.scroll, 0);
}

TEST_F(DropDownListTest, EmptyListChoosesNothing) {
  DropDownList list = minuteTensList;
  list.items.clear();
  // A list without items still opens over its head, but nothing lies below that: y = 30 is
  // outside.
  UpdateDropDownList(list, 230, 10, 0, 0);
  EXPECT_EQ(list.open, 1);
  EXPECT_EQ(UpdateDropDownList(list, 230, 10, 1, -2), 0);
  EXPECT_EQ(list.selected, 0);
  EXPECT_EQ(list.scroll, 0);
  EXPECT_EQ(DropDownHitZone(list, 230, 30), 0);
}

class DropDownDrawTest : public DropDownListTest {
 protected:
  static constexpr kit::Colour kBackground = 0x0A141E;  // (10, 20, 30)
  void SetUp() override {
    // The base class starts the kit and fills the lists, so it goes first. The plain background
    // painted afterwards shows at any pixel the list leaves alone.
    DropDownListTest::SetUp();
    kit::SetDrawTargetToBackBuffer();
    kit::DrawBox(0, 0, 640, 480, kBackground, true);
  }
  static void Draw(const DropDownList& list) {
    // White is the text. The dark grey is the top of the head's gradient and the colour of plain
    // rows; the blue is the gradient's bottom and the highlighted row.
    DrawDropDownList(list, Rgb(255, 255, 255), Rgb(39, 39, 39), Rgb(0, 52, 127));
  }
  static kit::Colour At(int x, int y) { return kit::ReadPixel(x, y); }
  // Rows (from the top of the box) that hold white text pixels.
  static int WhiteRows(int x1, int y1, int x2, int y2) {
    // Counting rows instead of pixels tells the thin bar of "-", at most 3 rows, from a triangle
    // or a digit, at least 5.
    int rows = 0;
    for (int y = y1; y < y2; ++y) {
      bool any = false;
      for (int x = x1; x < x2; ++x) any = any || At(x, y) == Rgb(255, 255, 255);
      rows += any;
    }
    return rows;
  }
};

// Head rows from (39, 39, 39) toward (0, 52, 127) over 20 rows, each channel
// top + (bottom - top) * i / 20 rounded toward zero.
TEST_F(DropDownDrawTest, ClosedListIsTheGradientHeadOnly) {
  Draw(minuteTensList);
  EXPECT_EQ(At(221, 0), Rgb(39, 39, 39));
  // For i = 10 the channels are 39 - 19, 39 + 6 and 39 + 44, because -39 * 10 / 20 = -19.5 is cut
  // to -19. For i = 19 they are 39 - 37, 39 + 12 and 39 + 83.
  EXPECT_EQ(At(221, 10), Rgb(20, 45, 83));
  EXPECT_EQ(At(221, 19), Rgb(2, 51, 122));
  // Drawing covers x 220..239, so the left border at 220 is painted although a click on it does
  // not open the list.
  EXPECT_EQ(At(220, 0), Rgb(39, 39, 39));
  EXPECT_EQ(At(219, 0), kBackground);
  EXPECT_EQ(At(240, 0), kBackground);
  EXPECT_EQ(At(221, 20), kBackground);
  EXPECT_EQ(kit::GetFontSize(), 16);
}

// The chosen item sits right-aligned: exactly where the kit puts the text at
// (x + 20 - its width, 20 / 2 - 16 / 2).
TEST_F(DropDownDrawTest, HeadShowsTheChoiceRightAligned) {
  for (const int choice : {0, 1, 7}) {
    DropDownList& list = minuteUnitsList;
    // scroll stays 0, so item 7 is outside the window of four rows, yet the head must show it.
    list.selected = choice;
    kit::DrawBox(0, 0, 640, 480, kBackground, true);
    Draw(list);
    // The list and the reference are drawn in turn on the same back buffer, so this copy is taken
    // before the buffer is painted over.
    const testing_support::Picture drawn = testing_support::PictureOfDrawTarget();
    kit::DrawBox(0, 0, 640, 480, kBackground, true);
    kit::SetFontSize(16);
    kit::DrawText(260 - kit::GetTextWidth(kDigits[choice], -1), 2, kDigits[choice],
                  Rgb(255, 255, 255));
    const testing_support::Picture reference = testing_support::PictureOfDrawTarget();
    int inked = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 240; x < 260; ++x) inked += reference.At(x, y) == Rgb(255, 255, 255);
    }
    // Without this, two pictures with no white pixels at all would pass as equal.
    EXPECT_GT(inked, 5) << "digit " << choice;
    // The same pixels are white; the head's gradient differs from the plain background.
    const auto sameInk = [](std::uint32_t a, std::uint32_t e) {
      return (a == 0xFFFFFFu) == (e == 0xFFFFFFu);
    };
    EXPECT_TRUE(testing_support::PicturesMatch(drawn, reference, {240, 0, 260, 20},
                                               "digit " + std::to_string(choice), sameInk));
  }
}

TEST_F(DropDownDrawTest, OpenListHighlightsTheHoveredRowAndMarksItsArrows) {
  DropDownList& list = minuteUnitsList;
  // Opening sets hoverItem to 0, although the mouse is on the head and not on an item.
  UpdateDropDownList(list, 250, 10, 0, 0);
  Draw(list);
  // Right after opening, item 0 (the first item row, y 40..60) is highlighted.
  EXPECT_EQ(At(241, 40), Rgb(0, 52, 127));
  EXPECT_EQ(At(241, 59), Rgb(0, 52, 127));
  for (const int y : {20, 39, 60, 80, 100, 120, 139}) EXPECT_EQ(At(241, y), Rgb(39, 39, 39)) << y;
  EXPECT_EQ(At(241, 140), kBackground);
  // At the top the up row shows "-" (a thin bar), the down row "▼".
  EXPECT_LE(WhiteRows(240, 20, 260, 40), 3);
  EXPECT_GE(WhiteRows(240, 120, 260, 140), 5);

  // The click moves the window to items 1..4. Then y = 90 is in row 2, so the hovered item is 1 +
  // 2 = 3, and its highlight starts at y = 40 + 2 * 20 = 80.
  UpdateDropDownList(list, 250, 130, 1, 0);
  UpdateDropDownList(list, 250, 90, 0, 0);
  ASSERT_EQ(list.scroll, 1);
  ASSERT_EQ(list.hoverItem, 3);
  Draw(list);
  EXPECT_EQ(At(241, 40), Rgb(39, 39, 39));
  EXPECT_EQ(At(241, 80), Rgb(0, 52, 127));
  EXPECT_GE(WhiteRows(240, 20, 260, 40), 5);
  EXPECT_GE(WhiteRows(240, 120, 260, 140), 5);

  // The last position for ten items: now the down row has the bar and the up row the triangle.
  list.scroll = 6;
  Draw(list);
  EXPECT_GE(WhiteRows(240, 20, 260, 40), 5);
  EXPECT_LE(WhiteRows(240, 120, 260, 140), 3);
  EXPECT_EQ(kit::GetFontSize(), 16);
}

TEST_F(DropDownDrawTest, ShortLayoutDrawsOneRowPerItem) {
  DropDownList list = minuteTensList;
  Fill(list, 2);
  list.open = 1;
  list.hoverItem = 1;
  Draw(list);
  EXPECT_EQ(At(221, 20), Rgb(39, 39, 39));
  EXPECT_EQ(At(221, 40), Rgb(0, 52, 127));
  EXPECT_EQ(At(221, 59), Rgb(0, 52, 127));
  // No down row follows the last item.
  EXPECT_EQ(At(221, 60), kBackground);
  EXPECT_GE(WhiteRows(220, 20, 240, 40), 5);
  EXPECT_GE(WhiteRows(220, 40, 240, 60), 5);
}

TEST_F(DropDownDrawTest, EmptyOpenListDrawsOnlyItsHead) {
  DropDownList list = minuteTensList;
  list.items.clear();
  list.open = 1;
  Draw(list);
  EXPECT_EQ(At(221, 0), Rgb(39, 39, 39));
  // selected is 0 but there is no item 0, so the head stays without text.
  EXPECT_EQ(WhiteRows(220, 0, 240, 20), 0);
  EXPECT_EQ(At(221, 20), kBackground);
  EXPECT_EQ(At(221, 50), kBackground);
}

}  // namespace
