// The screen the shell draws: title line, backdrop, status lines, menu windows, entries, bar.
#include <algorithm>
#include <string>

#include "pc/speaker.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

class ShellScreenTest : public ShellTest {};

TEST_F(ShellScreenTest, TitleLineCaptionsAndBackdrop) {
    WriteMenu("TAVREN.TMU", {"Main"});
    Start();
    // Row 1: red throughout, the product name bright at 34, the captions black on red.
    std::string row;
    for (int col = 1; col <= 80; ++col) row += char(Ch(col, 1));
    EXPECT_EQ(row.substr(33, 12), "Tavren Menus");
    EXPECT_EQ(row.substr(68, 12), "Version 2.03");
    EXPECT_EQ(row.substr(0, 11), std::string(11, ' '));
    // The credit caption stands directly behind the product name and ends before the version.
    int creditEnd = 68;
    while (creditEnd > 45 && Ch(creditEnd, 1) == ' ') --creditEnd;
    EXPECT_GT(creditEnd, 46);
    for (int col = 1; col <= 80; ++col) {
        bool bright = col <= 11 || (col >= 34 && col <= 45) || (col > creditEnd && col < 69);
        EXPECT_EQ(At(col, 1), bright ? 0x4F : 0x40) << "column " << col;
    }
    // The owner caption fills columns 12 to 33.
    EXPECT_NE(Ch(12, 1), ' ');
    EXPECT_NE(Text(12, 1, 22).find_first_not_of(' '), std::string::npos);
    // Backdrop outside the window, the title line and the status lines.
    for (auto [col, row2] : {std::pair{1, 2}, {80, 23}, {60, 10}, {41, 19}})
        EXPECT_TRUE(Ch(col, row2) == 176 && At(col, row2) == 0x2F) << col << "," << row2;
}

TEST_F(ShellScreenTest, StatusLinesFollowShift) {
    WriteMenu("TAVREN.TMU", {"Main"});
    Start();
    std::string row24 = Text(1, 24, 80);
    std::string expected =
        std::string("      \x18\x19 Move bar            \x11\xC4\xD9 Select            ? Help");
    EXPECT_EQ(row24, expected + std::string(80 - expected.size(), ' '));
    EXPECT_EQ(Text(1, 25, 21), "Shift/F1-Change title");
    EXPECT_EQ(Text(25, 25, 15), "Shift/F2-Delete");
    EXPECT_EQ(Text(45, 25, 13), "Shift/F3-Edit");
    EXPECT_EQ(Text(63, 25, 15), "Shift/F4-Insert");

    struct Emphasis {
        bool shift;
        uint8_t keyName, keyText, shiftName, shiftText;
    };
    for (Emphasis e : {Emphasis{false, 0x1E, 0x1F, 0x16, 0x17}, Emphasis{true, 0x16, 0x17, 0x1E, 0x1F},
                       Emphasis{false, 0x1E, 0x1F, 0x16, 0x17}}) {
        SetShift(e.shift);
        Run();  // the next poll sees the change and draws the lines again
        SCOPED_TRACE(e.shift ? "Shift held" : "Shift up");
        EXPECT_EQ(At(7, 24), e.keyName);     // up arrow
        EXPECT_EQ(At(8, 24), e.keyName);     // down arrow
        EXPECT_EQ(At(10, 24), e.keyText);    // "Move bar"
        EXPECT_EQ(At(30, 24), e.keyName);    // Enter symbol
        EXPECT_EQ(At(34, 24), e.keyText);    // "Select"
        EXPECT_EQ(At(52, 24), e.shiftName);  // "?"
        EXPECT_EQ(At(54, 24), e.shiftText);  // "Help"
        for (int col : {1, 25, 45, 63}) {
            EXPECT_EQ(At(col, 25), e.shiftName) << col;
            EXPECT_EQ(At(col + 7, 25), e.shiftName) << col;
            EXPECT_EQ(At(col + 8, 25), e.shiftText) << col;
        }
        EXPECT_EQ(At(80, 24) & 0xF0, 0x10);
        EXPECT_EQ(At(80, 25) & 0xF0, 0x10);
        EXPECT_EQ(Shell().shiftShown, e.shift);
    }
}

TEST_F(ShellScreenTest, TenItemMenuLabelsRowsAndExitEntry) {
    WriteMenu("TAVREN.TMU", {"Main", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine",
                             "Ten", "Eleven is never read"});
    Start();
    ASSERT_EQ(Menu().count, 11);
    // Window at level 1: corners (4, 4), 14 x 37, white on blue frame, title centred.
    EXPECT_EQ(At(4, 4), 0x1F);
    EXPECT_EQ(At(40, 17), 0x1F);
    EXPECT_NE(Ch(4, 4), ' ');
    std::string top = Text(4, 4, 37);
    EXPECT_NE(top.find(" Main "), std::string::npos);
    // Shadow (kind 1): two columns to the left, one row below.
    EXPECT_EQ(At(2, 10), 0x00);
    EXPECT_EQ(At(3, 17), 0x00);
    EXPECT_EQ(At(2, 18), 0x00);
    EXPECT_EQ(At(38, 18), 0x00);
    EXPECT_EQ(Ch(39, 18), 176);  // the shadow row ends at left + width - 3
    // The first inside row stays empty; labels F1..F10 on rows 2..11, Esc on row 12.
    EXPECT_EQ(Text(InCol(1, 1), InRow(1, 1), 35), std::string(35, ' '));
    for (int i = 1; i <= 11; ++i) {
        std::string label = i == 11 ? "Esc" : "F" + std::to_string(i);
        EXPECT_EQ(Text(InCol(1, 2), InRow(1, i + 1), int(label.size())), label);
        for (size_t k = 0; k < label.size(); ++k) EXPECT_EQ(At(InCol(1, 2) + int(k), InRow(1, i + 1)), 0x70);
    }
    EXPECT_EQ(Text(InCol(1, 9), InRow(1, 4), 5), "THree");  // T is taken by "Two"
    // The exit entry: "exit to Dos" with its x drawn as a bright upper-case X.
    int exitRow = InRow(1, 12);
    EXPECT_EQ(Text(InCol(1, 9), exitRow, 11), "eXit to Dos");
    EXPECT_EQ(At(InCol(1, 10), exitRow), 0x1F);
    EXPECT_EQ(At(InCol(1, 9), exitRow), 0x1E);
    EXPECT_EQ(exitRow, 16);  // the last row inside the frame
}

TEST_F(ShellScreenTest, EntriesArePaddedToTheLongestTitleAndCutTo26) {
    WriteMenu("TAVREN.TMU", {"Tools", "Edit", "Spreadsheet program with a long name"});
    Start();
    int col = InCol(1, 9);
    EXPECT_EQ(Text(col, InRow(1, 2), 27), "Edit" + std::string(22, ' ') + " ");
    EXPECT_EQ(Text(col, InRow(1, 3), 27), "Spreadsheet program with a ");
    // Entry 1 is under the bar: the pad belongs to the bar.
    for (int k = 0; k < 26; ++k) EXPECT_EQ(At(col + k, InRow(1, 2)) & 0xF0, 0x50) << k;
    EXPECT_EQ(At(col + 26, InRow(1, 2)), 0x1F);  // behind the text: the window's own colour
    // The exit entry is padded like the items.
    EXPECT_EQ(Text(col, InRow(1, 4), 27), "eXit to Dos" + std::string(16, ' '));
    EXPECT_EQ(At(col + 20, InRow(1, 4)), 0x1E);
}

TEST_F(ShellScreenTest, HotLettersAndTheBar) {
    WriteMenu("TAVREN.TMU", {"Main", "alpha", "apple", "Xray", "XX"});
    Start();
    int marker = InCol(1, 8);
    // Entry 1 under the bar: triangle, yellow on magenta, its hot letter white and upper case.
    EXPECT_EQ(Ch(marker, InRow(1, 2)), 16);
    EXPECT_EQ(At(marker, InRow(1, 2)), 0x5E);
    EXPECT_EQ(Ch(marker + 1, InRow(1, 2)), 'A');
    EXPECT_EQ(At(marker + 1, InRow(1, 2)), 0x5F);
    EXPECT_EQ(At(marker + 2, InRow(1, 2)), 0x5E);
    // Entry 2 "apple": A is taken, so P at position 2; entry 3 "Xray": R at position 2.
    EXPECT_EQ(Text(marker, InRow(1, 3), 6), " aPple");
    EXPECT_EQ(At(marker + 2, InRow(1, 3)), 0x1F);
    EXPECT_EQ(At(marker + 1, InRow(1, 3)), 0x1E);
    EXPECT_EQ(Text(marker, InRow(1, 4), 5), " XRay");
    EXPECT_EQ(At(marker + 1, InRow(1, 4)), 0x1E);  // the X is plain text
    EXPECT_EQ(At(marker + 2, InRow(1, 4)), 0x1F);
    // "XX" has no usable character: nothing bright on its row.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(At(marker + k, InRow(1, 5)), 0x1E) << k;

    // The bar moves down and the entries it left and reached are drawn again.
    Press(kDown);
    EXPECT_EQ(Menu().bar, 2);
    EXPECT_EQ(Ch(marker, InRow(1, 2)), ' ');
    EXPECT_EQ(At(marker, InRow(1, 2)), 0x1E);
    EXPECT_EQ(At(marker + 1, InRow(1, 2)), 0x1F);
    EXPECT_EQ(Ch(marker, InRow(1, 3)), 16);
    EXPECT_EQ(At(marker + 1, InRow(1, 3)), 0x5E);
    EXPECT_EQ(At(marker + 2, InRow(1, 3)), 0x5F);
}

TEST_F(ShellScreenTest, BarStopsAtBothEnds) {
    WriteMenu("TAVREN.TMU", {"Main", "One", "Two"});
    Start();
    Press(kUp);
    EXPECT_EQ(Menu().bar, 1);
    EXPECT_EQ(Ch(InCol(1, 8), InRow(1, 2)), 16);
    for (int i = 0; i < 4; ++i) Press(kDown);
    EXPECT_EQ(Menu().bar, 3);  // the exit entry, no wrap to the top
    EXPECT_EQ(Ch(InCol(1, 8), InRow(1, 4)), 16);
    EXPECT_EQ(Ch(InCol(1, 8), InRow(1, 2)), ' ');
    EXPECT_EQ(Ch(InCol(1, 8), InRow(1, 3)), ' ');
}

TEST_F(ShellScreenTest, HotLetterBehindColumn26IsNotDrawnButStillWorks) {
    // Entry 2's only usable character stands at position 28, behind the cut.
    std::string longTitle = std::string(27, 'A') + "Q";
    WriteMenu("SUB.TMU", {"Deeper"});
    // Entry 2 is a link so that its hot letter can be seen to work.
    WriteMenu("TAVREN.TMU", {"Main", "Apple", longTitle + "||TAVREN|SUB.TMU", "Short"});
    Start();
    ASSERT_EQ(Menu().entry[2].hotPosition, 28);
    int row = InRow(1, 3);
    EXPECT_EQ(Text(InCol(1, 9), row, 26), std::string(26, 'A'));
    for (int k = 0; k < 26; ++k) EXPECT_EQ(At(InCol(1, 9) + k, row), 0x1E) << k;
    // Columns 35 and the frame behind it are untouched.
    EXPECT_EQ(Ch(InCol(1, 35), row), ' ');
    EXPECT_EQ(Ch(40, row), Ch(40, InRow(1, 2)));
    EXPECT_EQ(At(40, row), 0x1F);
    Press(Char('q'));
    EXPECT_EQ(Stack().level, 2);
    EXPECT_EQ(Stack().title[2], "Deeper");
}

TEST_F(ShellScreenTest, SubMenuCascadesOnBrown) {
    WriteMenu("TAVREN.TMU", {"Main", "Tools||TAVREN|TOOLS.TMU"});
    WriteMenu("TOOLS.TMU", {"Tool box", "Hammer"});
    Start();
    Press(F(1));
    ASSERT_EQ(Stack().level, 2);
    MenuCorners c = MenuWindowCorners(2);
    EXPECT_EQ(c.left, 9);
    EXPECT_EQ(c.top, 6);
    EXPECT_EQ(At(9, 6), 0x6F);
    EXPECT_NE(Text(9, 6, 37).find(" Tool box "), std::string::npos);
    EXPECT_EQ(Text(InCol(2, 9), InRow(2, 3), 11), "eXit to Mai");
    EXPECT_EQ(At(InCol(2, 9), InRow(2, 3)), 0x6E);
    EXPECT_EQ(At(InCol(2, 8), InRow(2, 2)), 0x5E);  // the bar keeps its own colours
    // Going back removes the window and uncovers the root menu as it was.
    Press(kEsc);
    EXPECT_EQ(Stack().level, 1);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(Ch(InCol(1, 9), InRow(1, 2)), 'T');
    EXPECT_EQ(Ch(45, 19), 176);
}

TEST_F(ShellScreenTest, MonochromeColourSet) {
    std::string error;
    ASSERT_TRUE(pc::ApplySettings({.adapter = pc::Adapter::Mono}, error)) << error;
    WriteMenu("TAVREN.TMU", {"Main", "One", "Two"});
    Start();
    ASSERT_TRUE(Shell().mono);
    int marker = InCol(1, 8);
    EXPECT_EQ(At(marker, InRow(1, 2)), 0x70);      // bar: black on light grey
    EXPECT_EQ(At(marker + 1, InRow(1, 2)), 0x70);  // its hot letter black too
    EXPECT_EQ(At(marker + 2, InRow(1, 2)), 0x70);
    EXPECT_EQ(At(marker + 1, InRow(1, 3)), 0x1F);  // hot letter white
    EXPECT_EQ(At(marker + 2, InRow(1, 3)), 0x17);  // item text light grey
}

TEST_F(ShellScreenTest, MessageBoxGeometryToneAndEsc) {
    WriteMenu("TAVREN.TMU", {"Main", "One"});
    Start();
    std::string before = Text(1, 12, 80) + Text(1, 13, 80) + Text(1, 14, 80) + Text(1, 15, 80);
    pc::SpeakerClearRecord();
    std::string message = "Unable to find command 'XYZ'!";
    ASSERT_EQ(message.size(), 29u);
    OpenMessageBox(message);
    // 44 columns wide from column 18, rows 12 to 14, all white on red.
    for (int row = 12; row <= 14; ++row) {
        EXPECT_EQ(At(18, row), 0x4F);
        EXPECT_EQ(At(61, row), 0x4F);
        EXPECT_NE(At(62, row), 0x4F);
    }
    // Shadow: columns 16 and 17 below the top row, and row 15 from column 16 over 44 columns.
    EXPECT_NE(At(16, 12), 0x00);
    EXPECT_NE(At(17, 12), 0x00);
    for (int row = 13; row <= 14; ++row) {
        EXPECT_EQ(At(16, row), 0x00);
        EXPECT_EQ(At(17, row), 0x00);
    }
    EXPECT_EQ(At(16, 15), 0x00);
    EXPECT_EQ(At(59, 15), 0x00);
    EXPECT_NE(At(60, 15), 0x00);
    EXPECT_EQ(Text(20, 13, 40), message + " Press ESC.");
    EXPECT_EQ(At(20, 13), 0x4F);
    EXPECT_EQ(At(49, 13), 0x4E);
    EXPECT_EQ(At(59, 13), 0x4E);
    // The tone: 900 Hz for 250 ms.
    const auto& tones = pc::SpeakerRecord();
    ASSERT_GE(tones.size(), 2u);
    EXPECT_EQ(tones.front().frequency, 900u);
    EXPECT_EQ(tones.back().frequency, 0u);
    EXPECT_EQ(tones.back().atMs - tones.front().atMs, 250u);
    // Any key but Esc leaves it on screen, an extended key included.
    for (uint16_t key : {Char('a'), kEnter, F(1), uint16_t(0x1B00)}) {
        pc::BiosPushKey(key);
        EXPECT_FALSE(MessageBoxPass());
        EXPECT_FALSE(pc::BiosKeyAvailable());
        EXPECT_EQ(Text(20, 13, 10), message.substr(0, 10));
    }
    pc::BiosPushKey(kEsc);
    EXPECT_TRUE(MessageBoxPass());
    RemoveWindow();
    EXPECT_EQ(Text(1, 12, 80) + Text(1, 13, 80) + Text(1, 14, 80) + Text(1, 15, 80), before);
}

TEST_F(ShellScreenTest, TooWideMessageBoxStaysOnTheScreen) {
    WriteMenu("TAVREN.TMU", {"Main"});
    Start();
    struct Case {
        size_t length;
        int left, width;
    };
    for (Case c : {Case{29, 18, 44}, Case{60, 3, 75}, Case{61, 3, 76}, Case{63, 3, 78}, Case{66, 3, 78},
                   Case{200, 3, 78}}) {
        SCOPED_TRACE(c.length);
        std::string message = "Unable to find command '" + std::string(c.length - 26, 'C') + "'!";
        FillBlock(1, 1, 25, 80, 176, 0x2F);
        OpenMessageBox(message);
        int right = c.left + c.width - 1;
        EXPECT_EQ(At(c.left, 12), 0x4F);
        EXPECT_EQ(At(right, 12), 0x4F);
        if (right < 80) {
            EXPECT_EQ(At(right + 1, 12), 0x2F);
        }
        EXPECT_EQ(At(c.left - 1, 13), 0x00);
        EXPECT_EQ(At(c.left - 2, 13), 0x00);
        if (c.left > 3) {
            EXPECT_EQ(At(c.left - 3, 13), 0x2F);
        }
        std::string shown = Text(c.left + 2, 13, c.width - 4);
        size_t kept = std::min(message.size(), size_t(63));
        EXPECT_EQ(shown.substr(0, kept), message.substr(0, kept));
        EXPECT_EQ(shown.substr(kept), " Press ESC.");
        // Nothing below the box's shadow row or outside its rows changed.
        EXPECT_EQ(Ch(40, 11), 176);
        EXPECT_EQ(Ch(40, 16), 176);
        RemoveWindow();
    }
}

}  // namespace
}  // namespace shelltest
