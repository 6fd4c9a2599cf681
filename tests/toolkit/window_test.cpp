/*
 * Opens and closes text windows and compares the screen bytes and the free heap before and after.
 * OpenWindow keeps the cells it covers in a heap buffer, two bytes a cell, and CloseWindow puts
 * back those of the window opened last, so closes have to match the successful opens in number.
 * Where restoring is checked, random bytes from a fixed seed fill the screen first, since a blank
 * page could hide a cell that was not put back.
 */
#include "toolkit/window.h"

#include "toolkit_fixture.h"

namespace {

using WindowTest = ToolkitTest;

TEST_F(WindowTest, FramedWindowDrawsFrameTitleAndInsideAndRestoresTheScreen) {
    Scramble(1);
    std::vector<uint8_t> before = Snapshot();
    size_t heap = pc::HeapFree();
    // The three colours are the inside, the frame and the title, in that order.
    ASSERT_TRUE(tk::OpenWindow(2, 3, 21, 7, true, {0x1E, 0x1F, 0x4F}, " Title "));
    EXPECT_EQ(pc::HeapFree(), heap - 2 * 20 * 5);
    EXPECT_EQ(Char(2, 3), 0xD5);
    EXPECT_EQ(Char(21, 3), 0xB8);
    EXPECT_EQ(Char(2, 7), 0xD4);
    EXPECT_EQ(Char(21, 7), 0xBE);
    EXPECT_EQ(Char(3, 7), 0xCD);
    EXPECT_EQ(Char(2, 5), 0xB3);
    EXPECT_EQ(Char(21, 5), 0xB3);
    EXPECT_EQ(Attr(2, 5), 0x1F);
    // 18 inner columns, a 7-character title: (18 - 7) / 2 = 5 frame lines before it.
    EXPECT_EQ(Text(3, 3, 18), std::string(5, char(0xCD)) + " Title " + std::string(6, char(0xCD)));
    EXPECT_EQ(Attr(8, 3), 0x4F);
    for (int row = 4; row <= 6; ++row) {
        EXPECT_EQ(Text(3, row, 18), std::string(18, ' '));
        EXPECT_EQ(Attr(3, row), 0x1E);
        EXPECT_EQ(Attr(20, row), 0x1E);
    }
    EXPECT_EQ(Snapshot()[2 * (2 * 80 + 21) + 0], before[2 * (2 * 80 + 21)]);  // the cell right of it
    tk::CloseWindow();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(pc::HeapFree(), heap);
    EXPECT_EQ(tk::WindowCount(), 0);
}

TEST_F(WindowTest, TitleIsCutToTheInnerWidth) {
    // Eight columns less the two corners leave six for the title.
    ASSERT_TRUE(tk::OpenWindow(1, 1, 8, 3, true, {0x07, 0x07, 0x0F}, "ABCDEFGHIJ"));
    EXPECT_EQ(Text(1, 1, 8), std::string(1, char(0xD5)) + "ABCDEF" + std::string(1, char(0xB8)));
    tk::CloseWindow();
}

TEST_F(WindowTest, ColoursOneToThreeAreMappedOnMonochrome) {
    UseMode(pc::kModeMono);
    ASSERT_TRUE(tk::OpenWindow(1, 1, 20, 5, true, {0x1E, 0x30, 0x1F}, "T"));
    EXPECT_EQ(Attr(5, 3), 0x0F);  // yellow on blue: bright
    EXPECT_EQ(Attr(1, 1), 0x70);  // black on cyan: reverse
    // The one-letter title stands at column 2 + (18 - 1) / 2 = 10.
    EXPECT_EQ(Attr(10, 1), 0x0F);
    tk::CloseWindow();
}

TEST_F(WindowTest, WindowsCloseInReverseOrder) {
    Scramble(2);
    std::vector<uint8_t> start = Snapshot();
    ASSERT_TRUE(tk::OpenWindow(1, 1, 30, 10, true, {0x17, 0x17, 0x17}, "one"));
    std::vector<uint8_t> one = Snapshot();
    // This window covers columns 10 to 30 of rows 5 to 10 of the first, so its buffer holds part
    // of that window and must go back before the first closes.
    ASSERT_TRUE(tk::OpenWindow(10, 5, 50, 20, false, {0x20, 0x20, 0x20}, "ignored"));
    EXPECT_EQ(Char(10, 5), ' ');  // no frame, no title
    EXPECT_EQ(Attr(50, 20), 0x20);
    tk::CloseWindow();
    EXPECT_EQ(Snapshot(), one);
    tk::CloseWindow();
    EXPECT_EQ(Snapshot(), start);
    tk::CloseWindow();  // none open: nothing happens
    EXPECT_EQ(Snapshot(), start);
}

TEST_F(WindowTest, WindowsThatCannotBeMadeAreRefusedAndChangeNothing) {
    Scramble(3);
    std::vector<uint8_t> start = Snapshot();
    struct Case {
        int left, top, right, bottom;
        bool framed;
    };
    // A frame needs at least one cell inside it, so two columns or two rows are refused; three
    // rows, as in the title test, are enough.
    const Case cases[] = {
        {0, 1, 10, 5, true},  {1, 0, 10, 5, true}, {1, 1, 81, 5, true},
        {1, 1, 10, 26, true}, {5, 1, 4, 5, false}, {1, 5, 10, 4, false},
        {1, 1, 2, 5, true},   {1, 1, 10, 2, true}, {-100, -100, 2, 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(tk::OpenWindow(c.left, c.top, c.right, c.bottom, c.framed, {}, "x"))
            << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    }
    EXPECT_EQ(Snapshot(), start);
    EXPECT_EQ(tk::WindowCount(), 0);

    // No heap for the save buffer: refused, not a stop of the program.
    pc::SetHeapBudget(2 * 10 * 5 - 1);
    // The buffer takes 2 * 10 * 5 = 100 bytes: a budget of 99 is one short, and 100 is just
    // enough.
    EXPECT_FALSE(tk::OpenWindow(1, 1, 10, 5, true, {}, ""));
    pc::SetHeapBudget(2 * 10 * 5);
    EXPECT_TRUE(tk::OpenWindow(1, 1, 10, 5, true, {}, ""));
    tk::CloseWindow();

    pc::SetHeapBudget(0);
    // Each window is shifted by a column, so the last one ends at column 9 + kMaxWindows, which
    // has to stay within 80.
    for (int i = 0; i < tk::kMaxWindows; ++i) ASSERT_TRUE(tk::OpenWindow(1 + i, 1, 10 + i, 5, true, {}, ""));
    EXPECT_FALSE(tk::OpenWindow(1, 1, 10, 5, true, {}, ""));
    for (int i = 0; i < tk::kMaxWindows; ++i) tk::CloseWindow();
    EXPECT_EQ(Snapshot(), start);
}

}  // namespace
