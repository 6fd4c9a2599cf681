#include "selector/picklayout.h"

#include <gtest/gtest.h>

#include "selector/pickkeys.h"

using namespace selector;

namespace {

PickGeometry Geometry(uint16_t count, uint16_t columns, int innerRows, int innerWidth = 75) {
    PickGeometry g;
    EXPECT_TRUE(MakePickGeometry(count, columns, innerWidth, innerRows, g));
    return g;
}

TEST(PickLayoutTest, RowsColumnsAndWrap) {
    struct Case {
        uint16_t count, columns;
        int innerWidth, innerRows;
        uint16_t width, rows, visible;
        bool wrap;
    };
    const Case cases[] = {
        {6, 5, 75, 18, 15, 2, 2, true},       {100, 5, 75, 18, 15, 20, 18, false},
        {90, 5, 75, 18, 15, 18, 18, true},    {91, 5, 75, 18, 15, 19, 18, false},
        {1, 5, 75, 18, 15, 1, 1, true},       {3, 5, 75, 18, 15, 1, 1, true},
        {500, 5, 75, 18, 15, 100, 18, false}, {7, 2, 30, 18, 15, 4, 4, true},
        {40, 1, 10, 1, 10, 40, 1, false},     {65535, 1, 14, 18, 14, 65535, 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " items, " + std::to_string(c.columns) + " columns");
        PickGeometry g;
        ASSERT_TRUE(MakePickGeometry(c.count, c.columns, c.innerWidth, c.innerRows, g));
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.visible, c.visible);
        EXPECT_EQ(g.wrap, c.wrap);
    }
    PickGeometry g;
    EXPECT_FALSE(MakePickGeometry(0, 5, 75, 18, g));
    EXPECT_FALSE(MakePickGeometry(10, 0, 75, 18, g));
    EXPECT_FALSE(MakePickGeometry(10, 5, 4, 18, g));  // columns narrower than a cell
    EXPECT_FALSE(MakePickGeometry(10, 5, 75, 0, g));
    EXPECT_FALSE(MakePickGeometry(10, 1, 0, 5, g));
    EXPECT_FALSE(MakePickGeometry(10, 1, -5, 5, g));
}

// (count, columns, rows) and a start (choice, row) -> after the command (choice, row, F).
TEST(PickLayoutTest, CommandsMoveTheBar) {
    struct Case {
        uint16_t count, columns;
        int rows;
        uint16_t choice, row;
        uint8_t command;
        uint16_t wantChoice, wantRow, wantFirst;
    };
    const Case cases[] = {
        // 6 items in 3 of 5 columns, every row fits: wrap.
        {6, 5, 18, 5, 1, kPickRight, 2, 2, 1},  // first column, next row
        {6, 5, 18, 6, 2, kPickRight, 1, 1, 1},  // wrap
        {6, 5, 18, 1, 1, kPickUp, 6, 2, 1},
        {6, 5, 18, 6, 2, kPickDown, 1, 1, 1},
        {6, 5, 18, 2, 2, kPickDown, 3, 1, 1},  // down the columns
        {6, 5, 18, 3, 1, kPickUp, 2, 2, 1},
        {6, 5, 18, 1, 1, kPickLeft, 6, 2, 1},  // to the last item: the last column, brought back
        {6, 5, 18, 2, 2, kPickLeft, 5, 1, 1},  // the last column, one row up
        {6, 5, 18, 3, 1, kPickLeft, 1, 1, 1},
        {6, 5, 18, 1, 1, kPickPageDown, 2, 2, 1},
        {6, 5, 18, 2, 2, kPickPageDown, 3, 1, 1},  // nothing below: as Down with wrap
        {6, 5, 18, 3, 1, kPickPageUp, 2, 2, 1},
        {6, 5, 18, 1, 1, kPickEnd, 6, 2, 1},
        {6, 5, 18, 6, 2, kPickHome, 1, 1, 1},
        {6, 5, 18, 4, 2, kPickNone, 4, 2, 1},
        {6, 5, 18, 4, 2, kPickHelp, 4, 2, 1},
        // 100 items, 5 columns of 20 rows, 18 shown: no wrap.
        {100, 5, 18, 1, 1, kPickUp, 1, 1, 1},
        {100, 5, 18, 20, 18, kPickDown, 20, 18, 3},
        {100, 5, 18, 1, 1, kPickEnd, 100, 18, 3},  // the last page, the bar in the bottom row
        {100, 5, 18, 100, 18, kPickDown, 100, 18, 3},
        {100, 5, 18, 18, 18, kPickDown, 19, 18, 2},  // the view scrolls by one
        {100, 5, 18, 21, 1, kPickUp, 21, 1, 1},
        {100, 5, 18, 1, 1, kPickPageDown, 19, 18, 2},
        {100, 5, 18, 19, 18, kPickPageDown, 20, 18, 3},
        {100, 5, 18, 20, 18, kPickPageDown, 20, 18, 3},
        {100, 5, 18, 20, 18, kPickPageUp, 2, 1, 2},
        {100, 5, 18, 2, 1, kPickPageUp, 1, 1, 1},
        {100, 5, 18, 1, 1, kPickPageUp, 1, 1, 1},
        {100, 5, 18, 81, 1, kPickRight, 2, 2, 1},
        {100, 5, 18, 100, 18, kPickRight, 100, 18, 3},
        {100, 5, 18, 25, 5, kPickLeft, 5, 5, 1},
        {100, 5, 18, 2, 2, kPickLeft, 81, 1, 1},
        {100, 5, 18, 1, 1, kPickLeft, 1, 1, 1},
        {100, 5, 18, 100, 18, kPickHome, 1, 1, 1},
        {100, 5, 18, 5, 5, kPickRight, 25, 5, 1},
        // 7 items in columns of 3, 3 and 1.
        {7, 3, 18, 5, 2, kPickRight, 3, 3, 1},
        {7, 3, 18, 4, 1, kPickRight, 7, 1, 1},
        {7, 3, 18, 1, 1, kPickLeft, 6, 3, 1},
        {7, 3, 18, 4, 1, kPickPageDown, 6, 3, 1},
        {7, 3, 18, 7, 1, kPickPageDown, 7, 1, 1},  // past the end: the last item
        {7, 3, 18, 7, 1, kPickDown, 1, 1, 1},
        // 25 items in columns of 13 and 12, 10 rows shown.
        {25, 2, 10, 1, 1, kPickEnd, 25, 9, 4},
        {25, 2, 10, 25, 10, kPickDown, 25, 9, 4},  // the view moves down while column 1 has rows below
        {25, 2, 10, 25, 9, kPickDown, 25, 9, 4},
        {25, 2, 10, 13, 10, kPickDown, 13, 10, 4},  // the last row of a column without the last item
        {25, 2, 10, 12, 10, kPickRight, 25, 10, 3},
        {25, 2, 10, 13, 10, kPickRight, 13, 10, 4},
        // One row shown.
        {40, 1, 1, 1, 1, kPickDown, 2, 1, 2},
        {40, 1, 1, 40, 1, kPickPageUp, 39, 1, 39},
        {40, 1, 1, 1, 1, kPickPageDown, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.columns) + "/" +
                     std::to_string(c.rows) + " from " + std::to_string(c.choice) + "," +
                     std::to_string(c.row) + " command " + std::to_string(c.command));
        PickGeometry g = Geometry(c.count, c.columns, c.rows);
        PickPosition p{c.choice, c.row, 0};
        BringIntoRange(g, p);
        ASSERT_EQ(p.row, c.row) << "the start is no position the list can have";
        MovePick(g, p, c.command, g.wrap);
        BringIntoRange(g, p);
        EXPECT_EQ(p.choice, c.wantChoice);
        EXPECT_EQ(p.row, c.wantRow);
        EXPECT_EQ(p.first, c.wantFirst);
    }
}

TEST(PickLayoutTest, WrapIsOnlyWhereEveryRowFits) {
    PickGeometry g = Geometry(6, 5, 18);
    PickPosition p{1, 1, 1};
    MovePick(g, p, kPickUp, false);  // the scroll bar's arrow never wraps
    BringIntoRange(g, p);
    EXPECT_EQ(p.choice, 1);
    p = PickPosition{6, 2, 1};
    MovePick(g, p, kPickDown, false);
    BringIntoRange(g, p);
    EXPECT_EQ(p.choice, 6);
}

TEST(PickLayoutTest, ARowThatWrapsAroundComesBackIntoRange) {
    // What a search that finds an item above the bar does: the row falls below 1 as a 16-bit
    // number and the range rule brings it back.
    PickGeometry g = Geometry(50, 1, 18);
    PickPosition p{50, 18, 0};
    BringIntoRange(g, p);
    ASSERT_EQ(p.first, 33);
    p.row = uint16_t(p.row + 3 - 50);
    p.choice = 3;
    BringIntoRange(g, p);
    EXPECT_EQ(p.row, 3);
    EXPECT_EQ(p.first, 1);
}

TEST(PickLayoutTest, ClicksOnItems) {
    struct Case {
        uint16_t count, columns, choice, row;
        int x, y;
        PickClick result;
        uint16_t wantChoice, wantRow, wantFirst;
    };
    const Case cases[] = {
        {100, 5, 45, 5, 2, 1, PickClick::Moved, 1, 1, 1},
        {100, 5, 45, 5, 16, 3, PickClick::Moved, 23, 3, 1},
        {100, 5, 45, 5, 31, 5, PickClick::Selected, 45, 5, 1},
        {100, 5, 45, 5, 44, 5, PickClick::Selected, 45, 5, 1},
        {100, 5, 45, 5, 45, 5, PickClick::Ignored, 45, 5, 1},  // the blank between columns
        {100, 5, 45, 5, 15, 1, PickClick::Ignored, 45, 5, 1},
        {100, 5, 45, 5, 75, 1, PickClick::Ignored, 45, 5, 1},
        {100, 5, 45, 5, 76, 1, PickClick::Ignored, 45, 5, 1},  // beyond the inside
        {100, 5, 45, 5, 1, 19, PickClick::Ignored, 45, 5, 1},  // below the shown rows
        {100, 5, 100, 18, 1, 1, PickClick::Moved, 3, 1, 3},    // on the last page
        {7, 3, 1, 1, 51, 2, PickClick::Ignored, 1, 1, 1},      // a blank cell of the short column
        {7, 3, 1, 1, 51, 1, PickClick::Moved, 7, 1, 1},        // columns of 25 in 75 columns
        {7, 3, 1, 1, 25, 1, PickClick::Ignored, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        PickGeometry g = Geometry(c.count, c.columns, 18);
        PickPosition p{c.choice, c.row, 0};
        BringIntoRange(g, p);
        EXPECT_EQ(ClickItem(g, p, c.x, c.y), c.result);
        BringIntoRange(g, p);
        EXPECT_EQ(p.choice, c.wantChoice);
        EXPECT_EQ(p.row, c.wantRow);
        EXPECT_EQ(p.first, c.wantFirst);
    }
}

TEST(PickLayoutTest, SliderAndJump) {
    // The selector's window: inner rows 4 to 21.
    PickGeometry g = Geometry(100, 5, 18);
    EXPECT_EQ(SliderRow(g, 1, 4, 21), 4);
    EXPECT_EQ(SliderRow(g, 10, 4, 21), 12);
    EXPECT_EQ(SliderRow(g, 20, 4, 21), 21);
    struct Case {
        uint16_t count, choice;
        int y;
        uint16_t wantChoice, wantRow, wantFirst;
    };
    const Case cases[] = {
        {100, 45, 12, 50, 8, 3},  // row 10 of column 3, whose slider row is the click's
        {100, 45, 4, 41, 1, 1},  {100, 45, 21, 60, 18, 3},
        {100, 1, 13, 12, 10, 3}, {93, 80, 21, 93, 16, 2},  // past the short last column: its last item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " from " + std::to_string(c.choice) + " at row " +
                     std::to_string(c.y));
        PickGeometry h = Geometry(c.count, 5, 18);
        PickPosition p{c.choice, 1, 0};
        BringIntoRange(h, p);
        JumpTo(h, p, c.y, 4, 21);
        BringIntoRange(h, p);
        EXPECT_EQ(p.choice, c.wantChoice);
        EXPECT_EQ(p.row, c.wantRow);
        EXPECT_EQ(p.first, c.wantFirst);
        EXPECT_EQ(SliderRow(h, RowInColumn(h, p.choice), 4, 21) <= c.y, true);
    }
    // A single inner row divides by nothing: the jump lands on the column's first row.
    PickGeometry one = Geometry(40, 1, 1);
    PickPosition p{20, 1, 0};
    BringIntoRange(one, p);
    JumpTo(one, p, 2, 2, 2);
    EXPECT_EQ(p.choice, 1);
}

}  // namespace
