// Video services of interrupt 10h over the machine's BIOS data area and video memory.
#include <gtest/gtest.h>

#include <string>

#include "pc/bios.h"
#include "pc/machine_state.h"
#include "program/program.h"

namespace {

// Text memory holds two bytes a cell, the character first and its attribute after it, 80 cells a
// row. Column 79 of row 24 is cell 1999, so its character is at offset 3998 and its attribute at
// 3999.
uint8_t CharAt(uint32_t base, int col, int row) {
    return *pc::MemoryAt(base + uint32_t((row * 80 + col) * 2));
}
uint8_t AttrAt(uint32_t base, int col, int row) {
    return *pc::MemoryAt(base + uint32_t((row * 80 + col) * 2 + 1));
}
// Reads through VideoBase(), so it follows whichever buffer the current mode uses. Trailing blanks
// are cut; on a blank row the search gives npos, npos + 1 wraps to 0, and the result is empty.
std::string RowText(int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += char(CharAt(pc::VideoBase(), c, row));
    return s.substr(0, s.find_last_not_of(' ') + 1);
}
void Fill(uint32_t base, uint8_t ch, uint8_t attr) {
    for (int i = 0; i < 2000; ++i) {
        *pc::MemoryAt(base + uint32_t(2 * i)) = ch;
        *pc::MemoryAt(base + uint32_t(2 * i + 1)) = attr;
    }
}

class BiosVideoTest : public ::testing::Test {
   protected:
    void SetUp() override { pc::StartHeadlessMachine(); }
};

TEST_F(BiosVideoTest, SetModeClearsThatBufferAndResetsCursor) {
    struct Case {
        uint8_t mode;
        uint32_t base;
        uint16_t shape;
    } cases[] = {{pc::kModeMono, pc::kMonoVideo, 0x0B0C}, {pc::kModeColour, pc::kColourVideo, 0x0607}};
    for (const Case& c : cases) {
        // Both buffers get non-blank cells first, so a clear that missed its buffer, or hit both,
        // would show.
        Fill(pc::kMonoVideo, 'x', 0x4F);
        Fill(pc::kColourVideo, 'y', 0x1E);
        // Moved and hidden beforehand, so the position and shape read back below can only come
        // from the mode change.
        pc::BiosSetCursorPos(40, 12);
        pc::BiosSetCursorShape(pc::kCursorOff);
        pc::BiosSetVideoMode(c.mode);
        uint8_t mode, columns, col, row;
        pc::BiosGetVideoMode(mode, columns);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(columns, 80);
        EXPECT_EQ(pc::VideoBase(), c.base);
        pc::BiosGetCursorPos(col, row);
        EXPECT_EQ(col, 0);
        EXPECT_EQ(row, 0);
        EXPECT_EQ(pc::BiosGetCursorShape(), c.shape);
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(CharAt(c.base, i % 80, i / 80), ' ') << i;
            ASSERT_EQ(AttrAt(c.base, i % 80, i / 80), 0x07) << i;
        }
        // The other adapter's buffer is left alone.
        uint32_t other = c.base == pc::kMonoVideo ? pc::kColourVideo : pc::kMonoVideo;
        EXPECT_NE(CharAt(other, 0, 0), ' ');
    }
}

TEST_F(BiosVideoTest, CursorStateLivesInTheBiosDataArea) {
    pc::BiosSetCursorPos(79, 24);
    EXPECT_EQ(pc::PeekByte(0x40, 0x50), 79);
    EXPECT_EQ(pc::PeekByte(0x40, 0x51), 24);
    pc::BiosSetCursorShape(0x3607);
    EXPECT_EQ(pc::PeekWord(0x40, 0x60), 0x3607);
}

TEST_F(BiosVideoTest, CursorShapeHidden) {
    // The high byte of cx holds the start line and bits 5-6, the low byte the end line. 0x2607 has
    // high byte 0x26, with bit 5 set and bit 6 clear, so it is hidden; 0x4607 has only bit 6 set
    // and shows.
    struct Case {
        uint16_t cx;
        bool hidden;
    } cases[] = {
        {0x0607, false}, {0x0B0C, false}, {0x0007, false},
        {0x2000, true},  {0x2607, true},  {0x3607, true},  // bit 5 set: the BIOS way to hide it
        {0x4607, false}, {0x6607, false},                  // bits 5-6 = 10 or 11 still show it
        {0x0706, true},                                    // start line below the end line
    };
    for (const Case& c : cases) EXPECT_EQ(pc::CursorShapeHidden(c.cx), c.hidden) << std::hex << c.cx;
}

TEST_F(BiosVideoTest, TeletypeKeepsAttributesAndActsOnControlCodes) {
    pc::BiosSetVideoMode(3);
    // Differs from the 0x07 a mode change leaves, so a teletype write that touched attributes
    // would be noticed.
    for (int c = 0; c < 80; ++c) *pc::MemoryAt(pc::kColourVideo + uint32_t(c * 2 + 1)) = 0x1E;
    // "abc" leaves the cursor at column 3, the backspace moves it to 2 without erasing, X replaces
    // c, and after the carriage return Z replaces a.
    for (char ch : std::string("abc\bX\rZ")) pc::BiosTeletype(uint8_t(ch));
    EXPECT_EQ(RowText(0), "ZbX");
    EXPECT_EQ(AttrAt(pc::kColourVideo, 0, 0), 0x1E);
    uint8_t col, row;
    pc::BiosGetCursorPos(col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 0);
    pc::BiosTeletype('\n');  // line feed keeps the column
    pc::BiosGetCursorPos(col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
    pc::BiosSetCursorPos(0, 0);
    pc::BiosTeletype('\b');  // not past the left edge
    pc::BiosGetCursorPos(col, row);
    EXPECT_EQ(col, 0);
}

TEST_F(BiosVideoTest, TeletypeWrapsAtTheRowEndAndScrollsTheWholeScreenAtTheBottom) {
    pc::BiosSetVideoMode(3);
    for (int r = 0; r < 25; ++r) {
        // Each row is positioned directly, not reached by line feeds, so nothing scrolls while the
        // labels are written.
        pc::BiosSetCursorPos(0, uint8_t(r));
        for (char ch : "row " + std::to_string(r)) pc::BiosTeletype(uint8_t(ch));
    }
    pc::BiosSetCursorPos(78, 24);
    for (char ch : std::string("ABCD")) pc::BiosTeletype(uint8_t(ch));
    // "AB" filled row 24 to its end; "C" wrapped, which scrolled the screen up one row.
    EXPECT_EQ(RowText(0), "row 1");
    // The label's 6 characters and 72 blanks make 78, which puts "AB" in columns 78 and 79.
    EXPECT_EQ(RowText(23), "row 24" + std::string(72, ' ') + "AB");
    EXPECT_EQ(RowText(24), "CD");
    uint8_t col, row;
    pc::BiosGetCursorPos(col, row);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 24);
    pc::BiosTeletype('\r');
    // On the bottom row a line feed scrolls too: "CD" moves up to row 23 and a blank row comes in
    // below.
    pc::BiosTeletype('\n');
    EXPECT_EQ(RowText(23), "CD");
    EXPECT_EQ(RowText(24), "");
}

}  // namespace
