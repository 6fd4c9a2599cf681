/*
 * Checks a stack of text windows through the video memory they change. A typical test fills the
 * screen with a seeded pattern, takes a snapshot, opens windows and compares cells, then removes
 * them and expects the earlier snapshot back. The rest cover the limits on window count and heap,
 * title placement, the sequence of growing frames, and the pacing of video writes by retrace and
 * interrupt counters. The window stack, cursor, text region, attribute, heap budget and counters
 * are shared state, so the order of calls within a test matters, and counters are read as
 * differences or after a fresh InitWindows.
 */
#include "screen/windows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "pc/machine_state.h"
#include "pc/ports.h"
#include "program/program.h"
#include "screen_fixture.h"

using namespace console;
using namespace screen;

namespace {

class WindowsTest : public ScreenTest {
   protected:
    // The base fixture goes first; InitWindows then gives each test a blank screen in attribute
    // 0x07, no open windows and a frame record that starts at zero.
    void SetUp() override {
        ScreenTest::SetUp();
        InitWindows();
    }
    // The count is tested before each removal because RemoveWindow on an empty stack prints a
    // message and pops nothing.
    void TearDown() override {
        // The stack is module state: leave it empty for the next test.
        while (WindowCount() > 0) RemoveWindow();
    }

    // The region is in absolute screen coordinates, counted from 1, with right and bottom
    // inclusive: the full screen is 1, 1, 80, 25.
    static void ExpectRegion(int left, int top, int right, int bottom) {
        int l, t, r, b;
        GetTextRegion(l, t, r, b);
        EXPECT_EQ(l, left);
        EXPECT_EQ(t, top);
        EXPECT_EQ(r, right);
        EXPECT_EQ(b, bottom);
    }
    // The cursor is relative to the current text region, so 1, 1 is the first inside cell of a
    // framed window, not the screen corner.
    static void ExpectCursor(int column, int row) {
        EXPECT_EQ(WhereX(), column);
        EXPECT_EQ(WhereY(), row);
    }
    // Screen cells (column, row) that differ between two snapshots.
    static std::set<std::pair<int, int>> Changed(const std::vector<uint8_t>& a,
                                                 const std::vector<uint8_t>& b) {
        std::set<std::pair<int, int>> cells;
        for (int i = 0; i < 2000; ++i) {
            // A cell is two bytes, character then attribute, and a difference in either counts.
            // Cell 81 maps to column 81 % 80 + 1 = 2 and row 81 / 80 + 1 = 2.
            if (a[2 * i] != b[2 * i] || a[2 * i + 1] != b[2 * i + 1]) cells.insert({i % 80 + 1, i / 80 + 1});
        }
        return cells;
    }
};

TEST_F(WindowsTest, MakeAttrCombinesColours) {
    struct Case {
        uint16_t foreground, background;
        uint8_t attr;
    };
    // Foreground bits 0 to 3 stay in place, the background moves up four bits, and foreground bit
    // 4 lands in bit 7. For 20 on 1 that is 0x04 + 0x10 + 0x80 = 0x94. A background of 16 adds
    // nothing, as the 0x00 case shows.
    const Case cases[] = {
        {15, 4, 0x4F}, {7, 0, 0x07},  {15, 0, 0x0F}, {20, 1, 0x94},
        {16, 0, 0x80}, {31, 7, 0xFF}, {0, 16, 0x00}, {14, 1, 0x1E},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeAttr(c.foreground, c.background), c.attr) << c.foreground << "," << c.background;
    }
}

TEST_F(WindowsTest, InitWindowsClearsTheScreenToGreyOnBlack) {
    // SetUp has already cleared the screen, so it is dirtied first; otherwise the second
    // InitWindows could do nothing and still pass.
    Scramble(11);
    InitWindows();
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            ASSERT_EQ(CharAt(x, y), ' ');
            ASSERT_EQ(AttrAt(x, y), 0x07);
        }
    }
    EXPECT_EQ(WindowCount(), 0);
}

// Every combination of frame, shadow and grow puts back every cell it covered, and draws nothing
// outside its save rectangle.
TEST_F(WindowsTest, RemoveRestoresEveryCellOfTheSaveRectangle) {
    const int16_t top = 5, left = 10, height = 8, width = 20;
    for (uint16_t style = 0; style <= 5; ++style) {
        for (uint16_t shadow : {0, 1, 2, 3}) {
            for (uint16_t grow : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "style " << style << " shadow " << shadow << " grow " << grow);
                // The seed differs for each combination, from 0 up to 531 for style 5, shadow 3,
                // grow 1, so the pattern to be restored changes from round to round.
                Scramble(style * 100 + shadow * 10 + grow);
                const std::vector<uint8_t> before = Snapshot();
                OpenWindow(top, left, height, width, 0x1E, style, shadow, grow);
                ASSERT_EQ(WindowCount(), 1);
                // A shadow widens the save rectangle by two columns on its side and one row below.
                // Here the window spans columns 10 to 29 and rows 5 to 12; shadow 1 extends that
                // to columns 8 to 29, shadow 2 to columns 10 to 31, and both to row 13. Kind 3 is
                // expected to behave like 0, with no extension.
                const int firstColumn = shadow == 1 ? left - 2 : left;
                const int lastColumn = shadow == 2 ? left + width + 1 : left + width - 1;
                const int lastRow = (shadow == 1 || shadow == 2) ? top + height : top + height - 1;
                for (auto [x, y] : Changed(before, Snapshot())) {
                    ASSERT_TRUE(x >= firstColumn && x <= lastColumn && y >= top && y <= lastRow)
                        << x << "," << y;
                }
                // The shadow corner cell is drawn black on black whenever a shadow is wanted.
                if (shadow == 1 || shadow == 2) {
                    const int shadowColumn = shadow == 1 ? left - 2 : left + width + 1;
                    EXPECT_EQ(CharAt(shadowColumn, top + height), ' ');
                    EXPECT_EQ(AttrAt(shadowColumn, top + height), 0x00);
                }
                RemoveWindow();
                ASSERT_EQ(WindowCount(), 0);
                // The whole screen is compared, so damage outside the save rectangle fails here as
                // well as a cell that was not put back.
                ASSERT_EQ(Snapshot(), before);
            }
        }
    }
}

TEST_F(WindowsTest, ShadowsFallOnTheirSide) {
    // The window covers columns 10 to 21 and rows 5 to 10, which puts the bottom shadow on row 11.
    const int16_t top = 5, left = 10, height = 6, width = 12;
    struct Case {
        uint16_t kind;
        int sideColumn;                              // first of the two shadow columns
        int bottomFrom;                              // bottom shadow row starts here, width columns long
        std::vector<std::pair<int, int>> untouched;  // corners of the save rectangle left alone
    };
    const Case cases[] = {
        {1, 8, 8, {{8, 5}, {9, 5}, {20, 11}, {21, 11}}},
        {2, 22, 12, {{22, 5}, {23, 5}, {10, 11}, {11, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Scramble(c.kind);
        const std::vector<uint8_t> before = Snapshot();
        OpenWindow(top, left, height, width, 0x70, 1, c.kind, 0);
        std::set<std::pair<int, int>> shadow;
        // The side shadow starts one row below the window's top, and the bottom row is as long as
        // the window but shifted two columns. For kind 2 that gives columns 22 and 23 on rows 6 to
        // 10, then columns 12 to 23 on row 11, which leaves two cells free at each of two corners.
        for (int y = top + 1; y <= top + height - 1; ++y) {
            shadow.insert({c.sideColumn, y});
            shadow.insert({c.sideColumn + 1, y});
        }
        for (int x = c.bottomFrom; x < c.bottomFrom + width; ++x) shadow.insert({x, top + height});
        for (auto [x, y] : shadow) {
            EXPECT_EQ(CharAt(x, y), ' ') << x << "," << y;
            EXPECT_EQ(AttrAt(x, y), 0x00) << x << "," << y;
        }
        const std::vector<uint8_t> after = Snapshot();
        for (auto [x, y] : c.untouched) {
            // Byte offset of the cell's character in a snapshot: column 8, row 5 gives (4 * 80 +
            // 7) * 2 = 654, with the attribute at 655.
            const size_t at = size_t(((y - 1) * 80 + (x - 1)) * 2);
            EXPECT_EQ(after[at], before[at]) << x << "," << y;
            EXPECT_EQ(after[at + 1], before[at + 1]) << x << "," << y;
        }
        // The window itself is exactly its rectangle, drawn in its attribute.
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) ASSERT_EQ(AttrAt(x, y), 0x70) << x << "," << y;
        }
        RemoveWindow();
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(WindowsTest, FrameStylesDrawTheirCharacters) {
    // Indexed directly by style, so the row for style 0 is empty and the loop starts at 1. Within
    // a row the order is top left, top edge, top right, left side, right side, bottom left, bottom
    // edge, bottom right. Style 5 differs from style 2 only in its top left character.
    const uint8_t frames[6][8] = {
        {},
        {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9},
        {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},
        {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD},
        {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE},
        {0x11, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},
    };
    const int top = 3, left = 4, height = 5, width = 7;
    const int right = left + width - 1, bottom = top + height - 1;
    for (uint16_t style = 1; style <= 5; ++style) {
        SCOPED_TRACE(style);
        Scramble(style);
        OpenWindow(top, left, height, width, 0x2B, style, 0, 0);
        const uint8_t* f = frames[style];
        EXPECT_EQ(CharAt(left, top), f[0]);
        EXPECT_EQ(CharAt(right, top), f[2]);
        EXPECT_EQ(CharAt(left, bottom), f[5]);
        EXPECT_EQ(CharAt(right, bottom), f[7]);
        for (int x = left + 1; x < right; ++x) {
            EXPECT_EQ(CharAt(x, top), f[1]);
            EXPECT_EQ(CharAt(x, bottom), f[6]);
        }
        for (int y = top + 1; y < bottom; ++y) {
            EXPECT_EQ(CharAt(left, y), f[3]);
            EXPECT_EQ(CharAt(right, y), f[4]);
            for (int x = left + 1; x < right; ++x) EXPECT_EQ(CharAt(x, y), ' ');
        }
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) EXPECT_EQ(AttrAt(x, y), 0x2B);
        }
        RemoveWindow();
    }
}

TEST_F(WindowsTest, StyleZeroFillsTheWholeWindowAndTakesItAsRegion) {
    Scramble(5);
    OpenWindow(5, 10, 8, 20, 0x4F, 0, 0, 0);
    for (int y = 5; y <= 12; ++y) {
        for (int x = 10; x <= 29; ++x) {
            ASSERT_EQ(CharAt(x, y), ' ');
            ASSERT_EQ(AttrAt(x, y), 0x4F);
        }
    }
    ExpectRegion(10, 5, 29, 12);
    ExpectCursor(1, 1);
    // The same rectangle again, now with a frame: the region shrinks by one cell on each side,
    // from 10..29 by 5..12 to 11..28 by 6..11.
    OpenWindow(5, 10, 8, 20, 0x4F, 2, 0, 0);
    ExpectRegion(11, 6, 28, 11);
    ExpectCursor(1, 1);
    // The stack leaves the current attribute to the caller.
    SetTextAttr(0x5C);
    WriteText("ab");
    EXPECT_EQ(CharAt(11, 6), 'a');
    EXPECT_EQ(AttrAt(12, 6), 0x5C);
}

TEST_F(WindowsTest, SmallWindowsDrawOnlyWhatFits) {
    // Height 2: top and bottom edges, no sides, no inside.
    Scramble(9);
    OpenWindow(4, 6, 2, 5, 0x17, 1, 0, 0);
    EXPECT_EQ(TextAt(6, 4, 5), "\xDA\xC4\xC4\xC4\xBF");
    EXPECT_EQ(TextAt(6, 5, 5), "\xC0\xC4\xC4\xC4\xD9");
    RemoveWindow();

    // Height or width below 2: nothing drawn, yet the window is pushed and its area saved.
    for (auto [height, width] : {std::pair{1, 10}, std::pair{6, 1}, std::pair{1, 1}}) {
        SCOPED_TRACE(testing::Message() << height << " x " << width);
        for (uint16_t style : {0, 2}) {
            Scramble(height * 10 + width + style);
            const std::vector<uint8_t> before = Snapshot();
            OpenWindow(7, 8, int16_t(height), int16_t(width), 0x17, style, 0, 0);
            EXPECT_EQ(WindowCount(), 1);
            EXPECT_EQ(Snapshot(), before);
            // Scribble over the area; removing the window must put the saved cells back.
            for (int y = 7; y < 7 + height; ++y) {
                // Opening drew nothing, so without this change the final comparison would hold
                // even if no cells had been saved.
                for (int x = 8; x < 8 + width; ++x) Cell(x, y)[0] = '#';
            }
            RemoveWindow();
            EXPECT_EQ(WindowCount(), 0);
            EXPECT_EQ(Snapshot(), before);
        }
    }
}

TEST_F(WindowsTest, RemoveWindowPutsTheCursorBack) {
    // This position belongs to the full screen and must come back only when the last window is
    // gone. Each level gets its own cursor position below, so a restore from the wrong level shows
    // up.
    GotoXY(7, 3);
    OpenWindow(5, 10, 10, 30, 0x1F, 1, 2, 0);
    ExpectCursor(1, 1);
    GotoXY(4, 2);
    OpenWindow(8, 20, 5, 10, 0x70, 0, 0, 0);
    ExpectRegion(20, 8, 29, 12);
    ExpectCursor(1, 1);
    // Writing moves the cursor in the upper window; the removal must bring back 4, 2 from the
    // window underneath, not this position.
    WriteText("moved on");
    RemoveWindow();
    ExpectRegion(11, 6, 38, 13);
    ExpectCursor(4, 2);
    GotoXY(9, 1);
    RemoveWindow();
    ExpectRegion(1, 1, 80, 25);
    ExpectCursor(7, 3);
}

TEST_F(WindowsTest, TheThirtyFirstWindowIsRefused) {
    // Each window starts one column further right, so the region tells which one is on top: window
    // 30 covers columns 30 to 49 and its inside is 31 to 48.
    for (int i = 1; i <= 30; ++i) OpenWindow(2, int16_t(i), 5, 20, 0x1F, 1, 0, 0);
    ASSERT_EQ(WindowCount(), 30);
    ExpectRegion(31, 3, 48, 5);
    SetTextAttr(0x4E);
    const std::vector<uint8_t> before = Snapshot();
    // The refused window asks for a frame, a shadow and grow at a place away from the message, so
    // anything drawn before the refusal would appear among the changed cells.
    OpenWindow(10, 10, 5, 5, 0x70, 2, 2, 1);
    EXPECT_EQ(WindowCount(), 30);
    // Only the message changed the screen: a line at the cursor in the current attribute.
    EXPECT_EQ(TextAt(31, 3, 17), "Too many windows!");
    EXPECT_EQ(AttrAt(31, 3), 0x4E);
    EXPECT_EQ(AttrAt(47, 3), 0x4E);
    for (auto [x, y] : Changed(before, Snapshot()))
        EXPECT_TRUE(y == 3 && x >= 31 && x <= 47) << x << "," << y;
    // The message ends with a line break: the cursor is at the start of the second row of window
    // 30's region.
    ExpectCursor(1, 2);
    // The caller's matching remove takes window 30 off.
    RemoveWindow();
    // A refused open pushes nothing, so a caller that pairs its calls loses the window below
    // instead: the region is now that of window 29, columns 30 to 47.
    EXPECT_EQ(WindowCount(), 29);
    ExpectRegion(30, 3, 47, 5);
    // The stack is usable again.
    OpenWindow(10, 10, 5, 5, 0x70, 2, 2, 0);
    EXPECT_EQ(WindowCount(), 30);
}

TEST_F(WindowsTest, RemovingFromAnEmptyStackSaysSo) {
    Scramble(4);
    GotoXY(3, 4);
    SetTextAttr(0x1F);
    const std::vector<uint8_t> before = Snapshot();
    RemoveWindow();
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(TextAt(3, 4, 20), "No window to remove!");
    EXPECT_EQ(AttrAt(3, 4), 0x1F);
    // The message has 20 characters, so from column 3 it ends at column 22.
    for (auto [x, y] : Changed(before, Snapshot())) EXPECT_TRUE(y == 4 && x >= 3 && x <= 22) << x << "," << y;
    ExpectRegion(1, 1, 80, 25);
    ExpectCursor(1, 5);
}

TEST_F(WindowsTest, TheHeapBudgetMustExceedTheSaveBuffer) {
    struct Case {
        uint16_t shadow;
        size_t bytes;  // the save buffer of a 5 x 10 window
    };
    // Two bytes per cell of the save rectangle: 100 bytes without a shadow, and 144 with one,
    // since the shadow adds a row and two columns.
    for (const Case& c : {Case{0, 5 * 10 * 2}, Case{1, 6 * 12 * 2}, Case{2, 6 * 12 * 2}}) {
        SCOPED_TRACE(c.shadow);
        // A budget equal to the buffer is still refused; one byte more is accepted and leaves
        // exactly 1 free, so the buffer is charged with no overhead.
        pc::SetHeapBudget(c.bytes);
        // Reset in each round because the message moves the cursor. Row 20 lies below the window
        // and its shadow, so the message cannot be confused with drawing.
        GotoXY(1, 20);
        SetTextAttr(0x0C);
        const std::vector<uint8_t> before = Snapshot();
        OpenWindow(3, 5, 5, 10, 0x70, 1, c.shadow, 1);
        EXPECT_EQ(WindowCount(), 0);
        EXPECT_EQ(TextAt(1, 20, 22), "Not enough heap space!");
        EXPECT_EQ(AttrAt(1, 20), 0x0C);
        for (auto [x, y] : Changed(before, Snapshot())) EXPECT_EQ(y, 20) << x;
        EXPECT_EQ(pc::HeapFree(), c.bytes);

        pc::SetHeapBudget(c.bytes + 1);
        OpenWindow(3, 5, 5, 10, 0x70, 1, c.shadow, 1);
        EXPECT_EQ(WindowCount(), 1);
        EXPECT_EQ(pc::HeapFree(), 1u);
        RemoveWindow();
        EXPECT_EQ(pc::HeapFree(), c.bytes + 1);
    }
    pc::SetHeapBudget(0);
}

TEST_F(WindowsTest, TitlesSitOnTheBorder) {
    struct Case {
        int16_t position;
        int column, row;
    };
    // Window at left 10, width 20, rows 5 to 10.
    const Case cases[] = {{1, 12, 5}, {2, 16, 5}, {3, 22, 5}, {4, 12, 10}, {5, 16, 10}, {6, 22, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        OpenWindow(5, 10, 6, 20, 0x3F, 1, 0, 0);
        SetTextAttr(0x07);  // titles take the window's attribute, not the current one
        const std::vector<uint8_t> before = Snapshot();
        WindowTitle(c.position, "ABCDEF");
        EXPECT_EQ(TextAt(c.column, c.row, 6), "ABCDEF");
        for (auto [x, y] : Changed(before, Snapshot())) {
            EXPECT_TRUE(y == c.row && x >= c.column && x < c.column + 6) << x << "," << y;
        }
        for (int x = c.column; x < c.column + 6; ++x) EXPECT_EQ(AttrAt(x, c.row), 0x3F);
        // Edge and corner right of a position 3 title stay.
        EXPECT_EQ(CharAt(28, 5), 0xC4);
        EXPECT_EQ(CharAt(29, 5), 0xBF);
        RemoveWindow();
    }
    OpenWindow(5, 10, 6, 20, 0x3F, 1, 0, 0);
    const std::vector<uint8_t> before = Snapshot();
    // Positions outside 1 to 6 are ignored without drawing anything.
    for (int16_t position : {0, 7, -1, 100}) WindowTitle(position, "ABCDEF");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(WindowsTest, TitlesWithNoWindowUseTheWholeScreen) {
    Scramble(8);
    struct Case {
        int16_t position;
        int column, row;
    };
    // The screen counts as a window of 80 by 25 at 1, 1, under the same rules: a two character
    // title is centred at 1 + (80 - 2) / 2 - 1 = 39 and set right at 1 + 80 - 2 - 2 = 77. The
    // attribute is 0x07.
    const Case cases[] = {{1, 3, 1}, {2, 39, 1}, {3, 77, 1}, {4, 3, 25}, {5, 39, 25}, {6, 77, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        WindowTitle(c.position, "Hi");
        EXPECT_EQ(TextAt(c.column, c.row, 2), "Hi");
        EXPECT_EQ(AttrAt(c.column, c.row), 0x07);
        EXPECT_EQ(AttrAt(c.column + 1, c.row), 0x07);
    }
}

TEST_F(WindowsTest, TitlesAreCutToEightyCharacters) {
    const std::string title(100, 'X');
    WindowTitle(1, title);  // row 1 from column 3: 80 characters end at row 2, column 2
    EXPECT_EQ(TextAt(3, 1, 78), std::string(78, 'X'));
    EXPECT_EQ(TextAt(1, 2, 2), "XX");
    EXPECT_EQ(CharAt(3, 2), ' ');
}

TEST_F(WindowsTest, GrowDrawsSixFramesFor14By37) {
    const int16_t top = 5, left = 20;
    OpenWindow(top, left, 14, 37, 0x1E, 2, 0, 1);
    ASSERT_EQ(FramesDrawn(), 6);
    // Height grows by 2 and width by 6 per frame, each capped at its final size. Height reaches 14
    // in the fifth frame while width is still 35, so a sixth frame is needed to reach 37.
    const std::pair<int, int> sizes[] = {{6, 11}, {8, 17}, {10, 23}, {12, 29}, {14, 35}, {14, 37}};
    for (int i = 0; i < 6; ++i) {
        const FrameDrawn f = FrameDrawnAt(i);
        EXPECT_EQ(f.height, sizes[i].first) << i;
        EXPECT_EQ(f.width, sizes[i].second) << i;
    }
    // Smaller frames are centred in the final rectangle: (14 - 6) / 2 = 4 rows down and (37 - 11)
    // / 2 = 13 columns in.
    EXPECT_EQ(FrameDrawnAt(0).top, top + 4);
    EXPECT_EQ(FrameDrawnAt(0).left, left + 13);
    EXPECT_EQ(FrameDrawnAt(5).top, top);
    EXPECT_EQ(FrameDrawnAt(5).left, left);
    // The last frame covers the earlier ones: the screen is that of a window opened without grow.
    const std::vector<uint8_t> grown = Snapshot();
    RemoveWindow();
    OpenWindow(top, left, 14, 37, 0x1E, 2, 0, 0);
    EXPECT_EQ(Snapshot(), grown);
    // Removing and reopening do not reset the record: six growing frames plus one for the plain
    // window.
    EXPECT_EQ(FramesDrawn(), 7);
}

TEST_F(WindowsTest, LowWindowsGrowOnlyInWidth) {
    // 4 and 5 rows start at full height by the formula; below 4 rows they are kept at full height.
    for (int16_t height : {5, 4, 3, 2, 1}) {
        for (uint16_t style : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "height " << height << " style " << style);
            // Starts the frame record again for this round; otherwise index 0 would still be a
            // frame of the previous height and the widths would not rise steadily.
            InitWindows();
            Scramble(uint32_t(height));
            const std::vector<uint8_t> before = Snapshot();
            OpenWindow(10, 15, height, 30, 0x5F, style, 2, 1);
            const int frames = FramesDrawn();
            // Frames are recorded even for a height of 1, where a window opened without grow
            // leaves the screen untouched, so this counts steps and not visible drawing.
            ASSERT_GE(frames, 2);
            ASSERT_LE(frames, 10);
            for (int i = 0; i < frames; ++i) {
                EXPECT_EQ(FrameDrawnAt(i).top, 10);
                EXPECT_EQ(FrameDrawnAt(i).height, height);
                if (i > 0) {
                    EXPECT_GT(FrameDrawnAt(i).width, FrameDrawnAt(i - 1).width);
                }
            }
            EXPECT_EQ(FrameDrawnAt(frames - 1).left, 15);
            EXPECT_EQ(FrameDrawnAt(frames - 1).width, 30);
            RemoveWindow();
            EXPECT_EQ(Snapshot(), before);
        }
    }
}

TEST_F(WindowsTest, EveryCellWaitsForTheRetraceAndRowsRunWithInterruptsOff) {
    // These counters only run upwards across the program, so each check takes a starting value and
    // compares the difference.
    auto& ports = pc::Machine().ports;
    uint64_t reads = ports.statusReads;
    uint64_t disabled = pc::InterruptDisableCount();
    uint64_t enabled = pc::InterruptEnableCount();
    // Column and row count from 0 here, unlike in the checks: 2, 3 is screen column 3, row 4.
    // Three rows of 40 make 120 cells, hence at least 240 status reads, and one interrupt disable
    // and enable per row.
    FillBlock(2, 3, 3, 40, 'x', 0x1E);
    // A wait reads the port at least twice (bit clear, then set); one wait per row would not do.
    EXPECT_GE(ports.statusReads - reads, 2u * 120);
    EXPECT_EQ(pc::InterruptDisableCount() - disabled, 3u);
    EXPECT_EQ(pc::InterruptEnableCount() - enabled, 3u);
    EXPECT_EQ(TextAt(3, 4, 40), std::string(40, 'x'));
    EXPECT_EQ(AttrAt(42, 4), 0x1E);
    EXPECT_EQ(CharAt(43, 4), ' ');

    // A title is one string: interrupts off once for all of it.
    reads = ports.statusReads;
    disabled = pc::InterruptDisableCount();
    WindowTitle(1, "twelve chars");
    EXPECT_GE(ports.statusReads - reads, 2u * 12);
    EXPECT_EQ(pc::InterruptDisableCount() - disabled, 1u);

    // Nothing to write, nothing to wait for.
    reads = ports.statusReads;
    // Zero rows, a negative width and an empty title must all return before the first wait.
    FillBlock(2, 3, 0, 40, 'x', 0x1E);
    FillBlock(2, 3, 4, -1, 'x', 0x1E);
    WindowTitle(1, "");
    EXPECT_EQ(ports.statusReads, reads);
}

TEST_F(WindowsTest, MonochromeWindowsUseTheMonochromeBuffer) {
    UseMono();
    // SetUp ran InitWindows before the switch to monochrome, so it is repeated for the adapter
    // under test.
    InitWindows();
    // Kept to show at the end that opening and removing a window left the colour buffer alone.
    const std::vector<uint8_t> colour = Snapshot(pc::kColourVideo);
    Scramble(3, pc::kMonoVideo);
    const std::vector<uint8_t> before = Snapshot(pc::kMonoVideo);
    const uint64_t reads = pc::Machine().ports.statusReads;
    OpenWindow(3, 3, 5, 10, 0x70, 1, 2, 1);
    EXPECT_GT(pc::Machine().ports.statusReads, reads);  // paced on the monochrome adapter too
    EXPECT_EQ(CharAt(3, 3, pc::kMonoVideo), 0xDA);
    EXPECT_EQ(AttrAt(3, 3, pc::kMonoVideo), 0x70);
    // The window covers columns 3 to 12 and rows 3 to 7, so this is the outer corner of its right
    // shadow.
    EXPECT_EQ(AttrAt(14, 8, pc::kMonoVideo), 0x00);
    RemoveWindow();
    EXPECT_EQ(Snapshot(pc::kMonoVideo), before);
    EXPECT_EQ(Snapshot(pc::kColourVideo), colour);
}

}  // namespace
