/*
 * Checks the toolkit's text output against the bytes in video memory, and its cursor calls against
 * the BIOS. A cell is a character byte followed by an attribute byte, so column c of row r, both
 * from 1, starts at 2 * ((r - 1) * width + c - 1). InitScreen picks up the mode and the column
 * count from the BIOS data area, so a test that pokes either runs it again before writing.
 */
#include "toolkit/screen.h"

#include "toolkit_fixture.h"

namespace {

using ScreenTest = ToolkitTest;

TEST_F(ScreenTest, MonochromeMappingKeepsLightOnDarkAndReversesDarkOnLight) {
    struct Case {
        uint8_t colour, mono;
    };
    // The low four bits are the text colour, the next three the background and bit 7 blink. 0x71,
    // blue on light grey, becomes 0x70, but 0x77, one colour on both, becomes 0x00.
    const Case cases[] = {
        {0x07, 0x07}, {0x0F, 0x0F}, {0x70, 0x70}, {0x1E, 0x0F},  // yellow on blue: bright
        {0x1F, 0x0F}, {0x13, 0x07}, {0x4F, 0x0F}, {0x30, 0x70},  // black on cyan: reverse
        {0x3F, 0x0F}, {0x60, 0x70}, {0x8F, 0x8F}, {0xF0, 0xF0},  // blink is kept
        {0x00, 0x00}, {0x77, 0x00}, {0x17, 0x07}, {0x71, 0x70},  // nothing to see stays unseen
    };
    for (const Case& c : cases) EXPECT_EQ(tk::MonoAttr(c.colour), c.mono) << std::hex << int(c.colour);
}

TEST_F(ScreenTest, WindowColoursAreMappedOnlyInTheBlackAndWhiteModes) {
    // The casts give the list a single element type, without which the loop would not compile.
    for (uint8_t mode : {uint8_t(0), uint8_t(2), pc::kModeMono}) {
        UseMode(mode);
        EXPECT_TRUE(tk::BlackAndWhite()) << int(mode);
        EXPECT_EQ(tk::WindowAttr(0x1E), 0x0F) << int(mode);
    }
    for (uint8_t mode : {uint8_t(1), pc::kModeColour}) {
        UseMode(mode);
        EXPECT_FALSE(tk::BlackAndWhite()) << int(mode);
        EXPECT_EQ(tk::WindowAttr(0x1E), 0x1E) << int(mode);
    }
}

TEST_F(ScreenTest, WritesGoToTheAdapterOfTheMode) {
    tk::WriteText(3, 2, "ab", 0x1E);
    EXPECT_EQ(pc::MemoryAt(pc::kColourVideo)[2 * (80 + 2)], 'a');
    EXPECT_EQ(pc::MemoryAt(pc::kColourVideo)[2 * (80 + 3) + 1], 0x1E);
    UseMode(pc::kModeMono);
    tk::WriteText(1, 1, "m", 0x70);
    EXPECT_EQ(pc::MemoryAt(pc::kMonoVideo)[0], 'm');
    EXPECT_EQ(pc::MemoryAt(pc::kMonoVideo)[1], 0x70);
}

TEST_F(ScreenTest, WritesNeverLeaveTheScreen) {
    // The visible page and 64 bytes of video memory on either side of it.
    auto memory = [] {
        // The range is 64 + 4000 + 64 bytes, so a write just off either end of the page shows up
        // in the comparison.
        return std::vector<uint8_t>(pc::MemoryAt(pc::kColourVideo - 64),
                                    pc::MemoryAt(pc::kColourVideo + 4000 + 64));
    };
    struct Case {
        int col, row, length;
        int firstCol, cells;  // what lands on the screen
    };
    // Cells left of the screen use up length: five from column -3 cover -3 to 1, so one lands, at
    // column 1.
    const Case cases[] = {
        {79, 5, 10, 79, 2}, {-3, 6, 5, 1, 1},   {1, 0, 5, 0, 0},    {1, 26, 5, 0, 0},
        {81, 7, 5, 0, 0},   {-300, 8, 4, 0, 0}, {1, 25, 80, 1, 80}, {5, 9, 0, 0, 0},
    };
    for (int repeat = 0; repeat < 2; ++repeat) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row) +
                         (repeat ? " repeat" : " text"));
            Scramble(uint32_t(c.col * 31 + c.row));
            std::vector<uint8_t> expected = memory();
            for (int i = 0; i < c.cells; ++i) {
                // The copy begins 64 bytes before the page: column 79 of row 5 is at 64 + 2 * (4 *
                // 80 + 78) = 860.
                size_t at = 64 + size_t(2 * ((c.row - 1) * 80 + c.firstCol - 1 + i));
                expected[at] = 'x';
                expected[at + 1] = 0x5F;
            }
            if (repeat) {
                tk::WriteRepeat(c.col, c.row, 'x', c.length, 0x5F);
            } else {
                tk::WriteText(c.col, c.row, std::string(size_t(c.length), 'x'), 0x5F);
            }
            EXPECT_EQ(memory(), expected);
        }
    }
    EXPECT_EQ(tk::CharAt(0, 1), 0);
    EXPECT_EQ(tk::CharAt(1, 26), 0);
}

TEST_F(ScreenTest, FortyColumnScreensUseTheirOwnRowLength) {
    pc::PokeWord(0x40, pc::kBdaColumns, 40);
    tk::InitScreen();
    EXPECT_EQ(tk::ScreenWidth(), 40);
    // Row 2 starts at cell 40 here, and only "abc" fits in columns 38 to 40.
    tk::WriteText(38, 2, "abcdef", 0x07);
    const uint8_t* video = pc::MemoryAt(pc::kColourVideo);
    EXPECT_EQ(video[2 * (40 + 37)], 'a');
    EXPECT_EQ(video[2 * (40 + 39)], 'c');
    EXPECT_NE(video[2 * (80 + 0)], 'd');  // cut at the right edge, not wrapped onto row 3
}

TEST_F(ScreenTest, HiddenCursorComesBackAsItWas) {
    for (uint16_t shape :
         {pc::kCursorShapeColour, pc::kCursorShapeMono, uint16_t(0x4607), uint16_t(0x0000)}) {
        pc::BiosSetCursorShape(shape);
        pc::BiosSetCursorPos(12, 7);
        tk::CursorState saved = tk::SaveCursor();
        tk::HideCursor();
        EXPECT_TRUE(pc::CursorShapeHidden(pc::BiosGetCursorShape())) << shape;
        // Moving the cursor while it is hidden makes the restore answer for its position as well
        // as its shape.
        tk::PutCursor(40, 20);
        tk::RestoreCursor(saved);
        uint8_t col = 0, row = 0;
        pc::BiosGetCursorPos(col, row);
        EXPECT_EQ(pc::BiosGetCursorShape(), shape);
        EXPECT_EQ(col, 12);
        EXPECT_EQ(row, 7);
    }
    tk::PutCursor(81, 1);  // off the screen: the cursor stays
    uint8_t col = 0, row = 0;
    pc::BiosGetCursorPos(col, row);
    EXPECT_EQ(col, 12);
}

}  // namespace
