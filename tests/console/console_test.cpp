// The screen output and key input over a headless machine: video memory, the BIOS cursor, the
// keyboard buffer and the speaker's record are read back.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/bios.h"
#include "pc/machine_state.h"
#include "pc/speaker.h"
#include "program/program.h"
#include "tests/support/keys.h"

using namespace console;

namespace {

// A text cell is two bytes, the character and then its attribute, with 80 cells to a row. Column
// 10 of row 5 is at offset ((5 - 1) * 80 + 10 - 1) * 2 = 658. The pointer leads into the machine's
// own memory, so tests write through it as well as read.
uint8_t* Cell(int col, int row) {  // screen coordinates from 1
    return pc::MemoryAt(pc::VideoBase() + uint32_t(((row - 1) * 80 + col - 1) * 2));
}
std::string Text(int col, int row, int width) {
    std::string s;
    for (int c = col; c < col + width; ++c) s += char(Cell(c, row)[0]);
    return s;
}
uint8_t Attr(int col, int row) {
    return Cell(col, row)[1];
}
// The BIOS counts columns and rows from 0, the tests count them from 1 as Cell does.
void ScreenCursor(int& col, int& row) {
    uint8_t c, r;
    pc::BiosGetCursorPos(c, r);
    col = c + 1;
    row = r + 1;
}

// Each test starts on a newly started machine with a dotted screen in attribute 07h and the cursor
// in the top left corner. A dot found later is a cell the console left alone, a blank is one it
// cleared.
class ConsoleTest : public ::testing::Test {
   protected:
    void SetUp() override {
        pc::StartHeadlessMachine();
        // Tests check that nothing sounded before the bell and count the entries exactly, so the
        // record has to start empty.
        pc::SpeakerClearRecord();
        // A screen of dots, so that every cell the console touches shows.
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) {
                Cell(c, r)[0] = '.';
                Cell(c, r)[1] = 0x07;
            }
        pc::BiosSetCursorPos(0, 0);
        // Comes last because it takes the attribute from the cell under the cursor and the
        // position from the BIOS cursor. Run before the screen is filled, it would pick up other
        // values than 07h.
        InitConsole();
    }
};

TEST_F(ConsoleTest, InitTakesTheAttributeUnderTheCursorWithoutBlink) {
    // 9Eh has the blink bit 80h set; without it 1Eh is left. The BIOS position 10, 5 set next is
    // this same cell, column 11 of row 6.
    Cell(11, 6)[1] = 0x9E;
    pc::BiosSetCursorPos(10, 5);
    InitConsole();
    EXPECT_EQ(TextAttr(), 0x1E);
    int l, t, r, b;
    GetTextRegion(l, t, r, b);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(r, 80);
    EXPECT_EQ(b, 25);
    EXPECT_EQ(WhereX(), 11);
    EXPECT_EQ(WhereY(), 6);
}

TEST_F(ConsoleTest, ColoursSetTheirBitsOnly) {
    SetTextAttr(0x00);
    TextBackground(1);
    // Background 1 has made the attribute 10h; colour 14 adds 0Eh in the low four bits.
    TextColor(14);
    EXPECT_EQ(TextAttr(), 0x1E);
    // 20 is 16 + 4: the 16 becomes the blink bit 80h, the 4 replaces the 14, and the background
    // 10h stays, which makes 94h.
    TextColor(20);  // above 15: blinking colour 4
    EXPECT_EQ(TextAttr(), 0x94);
    // 15 is cut to its low three bits, 7. The blink bit is not part of the background and stays:
    // 80h + 70h + 4 = F4h.
    TextBackground(15);  // only three background bits
    EXPECT_EQ(TextAttr(), 0xF4);
    // A colour below 16 takes the blink bit away again, so F4h becomes 77h.
    TextColor(7);
    EXPECT_EQ(TextAttr(), 0x77);
}

TEST_F(ConsoleTest, WritesWrapAtTheRegionEdgeInTheCurrentAttribute) {
    SetTextRegion(10, 5, 14, 7);
    SetTextAttr(0x4F);
    // The region is five columns wide: "abcde" fills its first row and "fg" goes to the second.
    WriteText("abcdefg");
    EXPECT_EQ(Text(9, 5, 7), ".abcde.");
    EXPECT_EQ(Text(9, 6, 7), ".fg....");
    EXPECT_EQ(Attr(10, 5), 0x4F);
    EXPECT_EQ(Attr(9, 5), 0x07);
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 2);
    int col, row;
    // WhereX and WhereY count within the region, the BIOS cursor on the whole screen: 10 + 3 - 1 =
    // 12 and 5 + 2 - 1 = 6.
    ScreenCursor(col, row);
    EXPECT_EQ(col, 12);
    EXPECT_EQ(row, 6);
}

TEST_F(ConsoleTest, LineEndsOnTheLastRowScrollTheRegionOnly) {
    SetTextRegion(10, 5, 14, 7);
    SetTextAttr(0x1F);
    WriteLine("1");
    WriteLine("2");
    // "3" lands on the last of the three rows, so its line end pushes "1" out at the top and moves
    // "2" and "3" up one row.
    WriteLine("3");
    // Cursor on the last row: this line end scrolls; the row that comes in is blank.
    EXPECT_EQ(Text(10, 5, 5), "2....");  // whole rows of the region move, not just the text
    EXPECT_EQ(Text(10, 6, 5), "3....");
    EXPECT_EQ(Text(10, 7, 5), "     ");
    EXPECT_EQ(Attr(14, 7), 0x1F);
    EXPECT_EQ(WhereY(), 3);
    // Wrapping past the last row scrolls as well.
    WriteText("abcdefgh");
    EXPECT_EQ(Text(10, 5, 5), "3....");
    EXPECT_EQ(Text(10, 6, 5), "abcde");
    EXPECT_EQ(Text(10, 7, 5), "fgh  ");
    // Nothing outside the region moved.
    for (int r = 4; r <= 8; ++r) {
        EXPECT_EQ(Text(9, r, 1), ".") << r;
        EXPECT_EQ(Text(15, r, 1), ".") << r;
    }
    // The rows right above and below the region, over its full width, show that the scroll took
    // neither in.
    EXPECT_EQ(Text(10, 4, 5), ".....");
    EXPECT_EQ(Text(10, 8, 5), ".....");
}

TEST_F(ConsoleTest, RegionsOutsideTheScreenOrInvertedAreIgnored) {
    SetTextRegion(3, 4, 60, 20);
    GotoXY(5, 6);
    // One entry for each limit broken alone: left, top, right, bottom, then right before left and
    // bottom above top. The last is negative at two edges.
    struct Case {
        int left, top, right, bottom;
    } bad[] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26},
               {10, 1, 9, 25}, {1, 10, 80, 9}, {-5, -5, 3, 3}};
    for (const Case& c : bad) {
        SetTextRegion(c.left, c.top, c.right, c.bottom);
        int l, t, r, b;
        GetTextRegion(l, t, r, b);
        EXPECT_EQ(l, 3);
        EXPECT_EQ(t, 4);
        EXPECT_EQ(r, 60);
        EXPECT_EQ(b, 20);
        // The cursor has to stay as well. Setting a valid region homes it to 1, 1, as the one-cell
        // region below shows, so a region wrongly taken would show here too.
        EXPECT_EQ(WhereX(), 5);
        EXPECT_EQ(WhereY(), 6);
    }
    SetTextRegion(80, 25, 80, 25);  // a one-cell region is valid
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
    int col, row;
    ScreenCursor(col, row);
    EXPECT_EQ(col, 80);
    EXPECT_EQ(row, 25);
}

TEST_F(ConsoleTest, CursorMovesOutsideTheRegionAreIgnored) {
    SetTextRegion(21, 11, 40, 15);
    // The region is 20 columns by 5 rows, so this is its last cell and still allowed. One column
    // or row further is refused.
    GotoXY(20, 5);
    EXPECT_EQ(WhereX(), 20);
    EXPECT_EQ(WhereY(), 5);
    // The first pair names its type because the list takes its element type from it; the bare
    // braces behind it convert to that type.
    for (auto [x, y] : {std::pair{21, 1}, {1, 6}, {0, 1}, {1, 0}, {-1, 3}}) {
        GotoXY(x, y);
        EXPECT_EQ(WhereX(), 20);
        EXPECT_EQ(WhereY(), 5);
    }
}

TEST_F(ConsoleTest, ControlCodesActAndEveryOtherCodeShowsItsGlyph) {
    SetTextRegion(5, 2, 20, 4);
    WriteText("ab\bc");  // backspace moves back one: c over b
    EXPECT_EQ(Text(5, 2, 3), "ac.");
    WriteText("\rX");  // carriage return to the region's left edge
    EXPECT_EQ(Text(5, 2, 2), "Xc");
    WriteText("\b\b\bY");  // never past the left edge
    EXPECT_EQ(Text(5, 2, 1), "Y");
    // The cursor stands in column 2 behind the Y, so Z lands in column 2 of the next row and
    // leaves a dot on its left.
    WriteText("\nZ");  // line feed keeps the column
    EXPECT_EQ(Text(5, 3, 3), ".Z.");
    EXPECT_TRUE(pc::SpeakerRecord().empty());
    WriteChar(7);  // the bell beeps and writes nothing
    EXPECT_EQ(Text(7, 3, 1), ".");
    EXPECT_EQ(WhereX(), 3);
    ASSERT_FALSE(pc::SpeakerRecord().empty());
    // The record ends with frequency 0: the bell has turned the speaker off again.
    EXPECT_EQ(pc::SpeakerRecord().back().frequency, 0u);
    GotoXY(1, 3);
    // Tab, form feed and escape (9, 12 and 27) are among them: the console gives them no action
    // and writes their glyphs. Eight codes fit the 16 columns of the region, so nothing wraps.
    const uint8_t glyphs[] = {0, 1, 9, 12, 27, 31, 127, 255};
    for (uint8_t g : glyphs) WriteChar(g);
    for (size_t i = 0; i < sizeof glyphs; ++i) EXPECT_EQ(Cell(5 + int(i), 4)[0], glyphs[i]) << i;
}

TEST_F(ConsoleTest, ClearRegionAndClearToEndOfRow) {
    SetTextRegion(10, 5, 14, 7);
    SetTextAttr(0x2E);
    WriteText("xyz");
    ClearRegion();
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
    for (int r = 5; r <= 7; ++r) {
        EXPECT_EQ(Text(9, r, 7), ".     .") << r;
        EXPECT_EQ(Attr(14, r), 0x2E);
    }
    SetTextRegion(1, 1, 80, 25);
    GotoXY(76, 2);
    SetTextAttr(0x70);
    // Clears columns 76 to 80, the cursor's own cell included, in the current attribute, and
    // leaves the cursor where it is.
    ClearToEndOfRow();
    EXPECT_EQ(Text(74, 2, 7), "..     ");
    EXPECT_EQ(Attr(80, 2), 0x70);
    EXPECT_EQ(Text(1, 3, 1), ".");
    EXPECT_EQ(WhereX(), 76);
}

TEST_F(ConsoleTest, SetTextMode3ResetsScreenRegionAndAttribute) {
    SetTextRegion(10, 5, 14, 7);
    SetTextAttr(0x4F);
    SetTextMode3();
    int l, t, r, b;
    // The region is back to the whole screen: 80 columns and 25 rows make differences of 79 and
    // 24.
    GetTextRegion(l, t, r, b);
    EXPECT_EQ(r - l, 79);
    EXPECT_EQ(b - t, 24);
    EXPECT_EQ(TextAttr(), 0x07);
    EXPECT_EQ(Text(1, 1, 80), std::string(80, ' '));
    EXPECT_EQ(Text(1, 25, 80), std::string(80, ' '));
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
}

void PushText(const std::string& keys) {
    // The key word holds the character in its low byte and scan code 0 in the high one. Going
    // through uint8_t keeps a character above 7Fh from being sign-extended into the scan code. A
    // failed ASSERT leaves only this helper; the test that called it goes on.
    for (char c : keys) ASSERT_TRUE(pc::BiosPushKey(uint16_t(uint8_t(c))));
}

TEST_F(ConsoleTest, ReadKeyCharGivesZeroThenTheScanCodeOfAnExtendedKey) {
    pc::BiosFlushKeys();
    EXPECT_FALSE(KeyWaiting());
    ASSERT_TRUE(pc::BiosPushKey(keys::kF1));
    ASSERT_TRUE(pc::BiosPushKey(0x1E61));  // a
    // A low byte of E0h marks an extended key just as 0 does: it reads as 0 and then the high
    // byte, 48h = 72.
    ASSERT_TRUE(pc::BiosPushKey(0x48E0));  // grey Up
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKeyChar(), 0);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKeyChar(), 59);
    EXPECT_EQ(ReadKeyChar(), 'a');
    EXPECT_EQ(ReadKeyChar(), 0);
    EXPECT_EQ(ReadKeyChar(), 72);
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(ConsoleTest, ReadLineEditsEchoesAndEnds) {
    struct Case {
        std::string keys;
        size_t max;
        std::string line;
        std::string shown;  // the row from the start column
    } cases[] = {
        {"abc\bd\r", 255, "abd", "abd   "}, {"junk\x1bok\r", 255, "ok", "ok    "},
        {"\b\bx\r", 255, "x", "x     "},    {"abcdef\r", 4, "abcd", "abcd  "},
        {"\r", 255, "", "      "},
    };
    for (const Case& c : cases) {
        pc::BiosFlushKeys();
        SetTextRegion(1, 1, 80, 25);
        // Blanks out the dots and the echo of the case before, as the expected rows end in blanks.
        ClearRegion();
        GotoXY(30, 10);
        PushText(c.keys);
        EXPECT_EQ(ReadLine(c.max).Str(), c.line) << c.keys;
        EXPECT_EQ(Text(30, 10, 6), c.shown) << c.keys;
        EXPECT_EQ(WhereX(), 1);  // Enter ends the line
        EXPECT_EQ(WhereY(), 11);
    }
}

TEST_F(ConsoleTest, ReadLineIgnoresExtendedKeysAndErasesAcrossAWrap) {
    pc::BiosFlushKeys();
    SetTextRegion(1, 1, 5, 3);
    ClearRegion();
    GotoXY(4, 1);
    ASSERT_TRUE(pc::BiosPushKey(keys::kUp));
    // From column 4 of a five-column region, a and b end the first row and c and d start the
    // second. The three backspaces take d, c and then b, which lies back on the first row; Z takes
    // b's place in column 5.
    PushText("abcd\b\b\b");
    PushText("Z\r");
    EXPECT_EQ(ReadLine().Str(), "aZ");
    EXPECT_EQ(Text(1, 1, 5), "   aZ");
    EXPECT_EQ(Text(1, 2, 5), "     ");
}

TEST_F(ConsoleTest, PlainOutputWritesEachLineWhenStdoutIsNoTerminal) {
    pc::Machine().settings.plainOutput = true;
    testing::internal::CaptureStdout();
    // Only two rows, so the lines written below scroll on the screen; the plain output has to
    // carry every one of them.
    SetTextRegion(1, 24, 80, 25);
    // The 35 blanks at the end do not reach the plain output.
    WriteLine(std::string("Searching directory C:\\") + std::string(35, ' '));
    WriteText("part one, ");
    WriteText("part two\n");
    // A carriage return with text behind it ends the line in the plain output, so nothing is
    // overwritten there, while "\r\n" counts as one line end.
    WriteText("over\rwritten\r\n");
    WriteLine();
    // The plain line is the edited one: c has replaced b, and the bell leaves no character.
    WriteText("ab\bc\a");
    WriteLine();
    std::string out = testing::internal::GetCapturedStdout();
    // The setting belongs to the machine and not to the captured output, so it is put back by
    // hand.
    pc::Machine().settings.plainOutput = false;
    EXPECT_EQ(out,
              "Searching directory C:\\\n"
              "part one, part two\n"
              "over\n"
              "written\n"
              "\n"
              "ac\n");
}

// A line whose plain text is given: the screen shows its glyphs, the plain output carries the text
// as given (a control code as its glyph), as a line of its own.
TEST_F(ConsoleTest, PlainOutputOfALineWithItsOwnText) {
    SetTextRegion(1, 1, 80, 25);
    ClearRegion();
    WriteLineAs("Men\x81 \xFE", "Men\xC3\xBC \xE2\x82\xAC");  // "Menü €": ü 81h, no euro
    EXPECT_EQ(Text(1, 1, 7), "Men\x81 \xFE ");
    pc::Machine().settings.plainOutput = true;
    testing::internal::CaptureStdout();
    // Leaves a line unfinished. The plain output ends it before the given text starts, while on
    // the screen both share row 2: "before" and six more glyphs.
    WriteText("before");
    // The control code 1Bh comes out as its glyph, the left arrow U+2190, in UTF-8 E2h 86h 90h.
    // The two blanks at the end are dropped.
    WriteLineAs("Men\x81 \xFE", "Men\xC3\xBC \xE2\x82\xAC \x1B  ");
    WriteLine("after");
    std::string out = testing::internal::GetCapturedStdout();
    pc::Machine().settings.plainOutput = false;
    EXPECT_EQ(out, "before\nMen\xC3\xBC \xE2\x82\xAC \xE2\x86\x90\nafter\n");
    EXPECT_EQ(Text(1, 2, 16), "beforeMen\x81 \xFE    ");
}

TEST_F(ConsoleTest, TonesBelow19HzChangeNothing) {
    Tone(440);
    Delay(30);
    // Neither 18 nor 0 makes an entry or silences the 440 Hz tone. It sounds through both delays
    // until ToneOff, 30 + 20 = 50 ms.
    Tone(18);
    Tone(0);
    Delay(20);
    ToneOff();
    const auto& r = pc::SpeakerRecord();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].frequency, 440u);
    EXPECT_EQ(r[1].frequency, 0u);
    EXPECT_EQ(r[1].atMs - r[0].atMs, 50u);
}

}  // namespace
