/*
 * Checks how the screen code picks its video buffer, moves rectangles between that buffer and
 * memory, and decides whether the screen is blank. Each test writes the adapter bits into the
 * equipment word and then calls SetupVideo, which derives the mode, width and buffer that
 * MoveBlock and ScreenIsBlank go on to use. Results are compared with video memory read directly,
 * and with running counts of retrace waits and status port reads.
 */
#include "screen/video.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "pc/machine_state.h"
#include "program/program.h"
#include "screen_fixture.h"

using namespace console;
using namespace screen;

namespace {

using VideoTest = ScreenTest;

// Replaces bits 4-5 of the equipment word and keeps the rest; bits must be 0 to 3. It changes
// nothing else, so SetupVideo has to run afterwards for the new adapter to count.
void SetEquipmentMode(uint16_t bits) {
    uint16_t equipment = pc::PeekWord(0x40, pc::kBdaEquipment);
    pc::PokeWord(0x40, pc::kBdaEquipment, uint16_t((equipment & ~0x30) | (bits << 4)));
}

TEST_F(VideoTest, SetupVideoFollowsTheEquipmentWord) {
    struct Case {
        uint16_t bits;
        int16_t mode, columns;
        uint32_t buffer;
    };
    // The buffer is a segment in the high word and an offset in the low one: 0xB0008000 is
    // B000:8000, linear address 0xB8000.
    const Case cases[] = {
        {3, pc::kModeMono, 80, 0xB0000000u},
        {2, pc::kModeColour, 80, 0xB0008000u},
        {1, 1, 40, 0xB0008000u},
        {0, 0, 40, 0xB0008000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // A small region set beforehand shows that SetupVideo widens it to the whole screen, 40 or
        // 80 columns by 25 rows.
        SetTextRegion(5, 5, 10, 10);
        SetEquipmentMode(c.bits);
        SetupVideo();
        EXPECT_EQ(VideoMode, c.mode);
        EXPECT_EQ(ScreenColumns, c.columns);
        EXPECT_EQ(VideoBuffer, c.buffer);
        int left, top, right, bottom;
        GetTextRegion(left, top, right, bottom);
        EXPECT_EQ(left, 1);
        EXPECT_EQ(top, 1);
        EXPECT_EQ(right, c.columns);
        EXPECT_EQ(bottom, 25);
    }
}

TEST_F(VideoTest, ColourBlocksMoveInRetraceGroups) {
    struct Case {
        int16_t width, height;
        uint64_t waits;
    };
    // A group is 138 / width rows, at most 6, and each group costs one wait, so the waits are the
    // height divided by the group size, rounded up. For 48 x 20 that is 138 / 48 = 2 rows a group
    // and 10 waits; for 1 x 25 it is 6 rows and 5 waits.
    const Case cases[] = {
        {20, 20, 4},               // 6, 6, 6, then 2 rows
        {48, 20, 10},              // the help viewer's box: groups of 2
        {80, 25, 25},              // a full screen: one row per retrace
        {20, 12, 2},               // exact groups leave no remainder wait
        {20, 13, 3},  {69, 5, 3},  // 138 div 69 = 2 rows a group
        {70, 5, 5},                // 138 div 70 = 1
        {1, 1, 1},    {23, 7, 2},  // 138 div 23 = 6 exactly
        {10, 20, 4},               // 138 div 10 = 13, held to 6 rows a retrace
        {1, 25, 5},
    };
    SetEquipmentMode(2);
    SetupVideo();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::vector<uint8_t> buffer(size_t(c.width) * c.height * 2);
        // Both counters keep running from case to case, so only their growth across the move is
        // compared.
        const uint64_t waitsBefore = RetraceWaitCount();
        const uint64_t readsBefore = pc::Machine().ports.statusReads;
        MoveBlock(1, 1, c.width, c.height, buffer.data(), false);
        EXPECT_EQ(RetraceWaitCount() - waitsBefore, c.waits);
        // Each wait reads the port at least twice: once to see no retrace, once to see one begin.
        EXPECT_GE(pc::Machine().ports.statusReads - readsBefore, 2 * c.waits);
    }
}

// The buffer is packed, with no gap between rows: at 30 columns, cell (11, 5) starts at byte 60.
// Thirty columns also make groups of 4 rows, so the 16 rows cross group boundaries, where a wrong
// step would show.
TEST_F(VideoTest, SaveCopiesTheRectangleRowAfterRow) {
    SetEquipmentMode(2);
    SetupVideo();
    Scramble(7);
    const int16_t left = 11, top = 4, right = 40, bottom = 19;
    const int w = right - left + 1;
    std::vector<uint8_t> buffer(size_t(w) * (bottom - top + 1) * 2, 0);
    MoveBlock(left, top, right, bottom, buffer.data(), false);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const size_t at = size_t(((y - top) * w + (x - left)) * 2);
            ASSERT_EQ(buffer[at], CharAt(x, y)) << x << "," << y;
            ASSERT_EQ(buffer[at + 1], AttrAt(x, y)) << x << "," << y;
        }
    }
}

// Saves a rectangle, scrambles the screen with another seed and restores it, so inside cells must
// match the first snapshot and outside cells the second. The rectangle reaches the right and
// bottom edges but leaves out row 1 and columns 1-2, where a stray write would be seen.
TEST_F(VideoTest, RestoreReproducesTheRectangleAndTouchesNothingElse) {
    for (uint16_t bits : {2, 3}) {
        SCOPED_TRACE(bits);
        SetEquipmentMode(bits);
        SetupVideo();
        const uint32_t base = bits == 3 ? pc::kMonoVideo : pc::kColourVideo;
        Scramble(1, base);
        const std::vector<uint8_t> original = Snapshot(base);
        const int16_t left = 3, top = 2, right = 80, bottom = 25;
        const int w = right - left + 1;
        std::vector<uint8_t> buffer(size_t(w) * (bottom - top + 1) * 2);
        MoveBlock(left, top, right, bottom, buffer.data(), false);
        Scramble(2, base);
        const std::vector<uint8_t> other = Snapshot(base);
        MoveBlock(left, top, right, bottom, buffer.data(), true);
        for (int y = 1; y <= 25; ++y) {
            for (int x = 1; x <= 80; ++x) {
                const bool inside = x >= left && x <= right && y >= top && y <= bottom;
                const std::vector<uint8_t>& expected = inside ? original : other;
                const size_t at = size_t(((y - 1) * 80 + (x - 1)) * 2);
                ASSERT_EQ(CharAt(x, y, base), expected[at]) << x << "," << y;
                ASSERT_EQ(AttrAt(x, y, base), expected[at + 1]) << x << "," << y;
            }
        }
    }
}

// The counts are taken before both moves, so neither the save nor the restore may wait or read the
// status port. A full-width block has the layout of the screen itself, which lets the buffer be
// compared with a snapshot directly.
TEST_F(VideoTest, MonochromeMovesReadNoPort) {
    SetEquipmentMode(3);
    SetupVideo();
    Scramble(3, pc::kMonoVideo);
    std::vector<uint8_t> buffer(80 * 25 * 2);
    const uint64_t readsBefore = pc::Machine().ports.statusReads;
    const uint64_t waitsBefore = RetraceWaitCount();
    MoveBlock(1, 1, 80, 25, buffer.data(), false);
    MoveBlock(1, 1, 80, 25, buffer.data(), true);
    EXPECT_EQ(pc::Machine().ports.statusReads, readsBefore);
    EXPECT_EQ(RetraceWaitCount(), waitsBefore);
    EXPECT_EQ(buffer, Snapshot(pc::kMonoVideo));
}

// The cell lies at (2 * 40 + 1) * 2 = byte 162; a row step of 80 cells would read byte 322
// instead.
TEST_F(VideoTest, FortyColumnRowsAreFortyCellsApart) {
    SetEquipmentMode(1);
    SetupVideo();
    uint8_t* video = pc::MemoryAt(pc::kColourVideo);
    // Cell (2, 3) of a 40-column screen.
    const size_t at = size_t(((3 - 1) * 40 + (2 - 1)) * 2);
    video[at] = 'Q';
    video[at + 1] = 0x5A;
    uint8_t cell[2] = {};
    MoveBlock(2, 3, 2, 3, cell, false);
    EXPECT_EQ(cell[0], 'Q');
    EXPECT_EQ(cell[1], 0x5A);
}

TEST_F(VideoTest, ScreenIsBlankLooksOnlyAtCharacters) {
    SetEquipmentMode(2);
    SetupVideo();
    uint8_t* video = pc::MemoryAt(pc::kColourVideo);
    // Puts b in every third cell, starting with the first, and a in the others, so fill(' ', 0)
    // mixes both characters that count as blank.
    auto fill = [&](uint8_t a, uint8_t b) {
        for (int i = 0; i < 2000; ++i) {
            video[2 * i] = (i % 3) ? a : b;
            video[2 * i + 1] = uint8_t(i * 37);  // every attribute, blink included
        }
    };
    fill(' ', ' ');
    EXPECT_TRUE(ScreenIsBlank());
    fill(0, 0);
    EXPECT_TRUE(ScreenIsBlank());
    fill(' ', 0);
    EXPECT_TRUE(ScreenIsBlank());

    struct Spot {
        int column, row;
        uint8_t ch;
    };
    // The last, first and two inner cells are tried, so a scan that stops short or starts late
    // fails. Refilling each time removes the previous spot, leaving one character to be found.
    for (const Spot& s : {Spot{80, 25, 'x'}, Spot{1, 1, 0xFF}, Spot{40, 13, '.'}, Spot{17, 9, 0x01}}) {
        SCOPED_TRACE(testing::Message() << s.column << "," << s.row);
        fill(' ', 0);
        Cell(s.column, s.row)[0] = s.ch;
        EXPECT_FALSE(ScreenIsBlank());
    }
}

TEST_F(VideoTest, ScreenIsBlankReadsTheMonochromeBuffer) {
    SetEquipmentMode(3);
    SetupVideo();
    uint8_t* colour = pc::MemoryAt(pc::kColourVideo);
    colour[0] = 'C';  // not the adapter in use
    EXPECT_TRUE(ScreenIsBlank());
    Cell(80, 25, pc::kMonoVideo)[0] = 'M';
    EXPECT_FALSE(ScreenIsBlank());
}

}  // namespace
