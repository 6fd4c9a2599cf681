// Command-line hand-off addresses and launcher mode.
#include <string>

#include "console/console.h"
#include "screen/video.h"
#include "shell_fixture.h"

using namespace console;
using namespace screen;
using namespace shell;

namespace shelltest {
namespace {

// Checks how the shell starts: the text of its hand-off arguments becomes 32-bit addresses, the
// argument count decides launcher mode, and a prompt may hold the old screen before the menus are
// drawn. The start-up tests write menu files or video cells first, start the shell or the prompt
// on a headless machine, then read the results back from the menu stack and from video memory.
TEST(ConvertAddress, Table) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    // Decimal text must fit a signed 32-bit number and then wraps: -1879048192 + 4294967296 is
    // 90000000h. Text after $ may use all 32 bits, so $B8000000 converts while 2147483648 does
    // not. A failure gives 0, the same value as a real "0".
    for (Case c : {
             Case{"0", 0},
             {"123", 123},
             {"+123", 123},
             {"-1", 0xFFFFFFFFu},
             {"   42", 42},
             {"2147483647", 0x7FFFFFFFu},
             {"-2147483648", 0x80000000u},
             {"2147483648", 0},  // out of the signed range: no address
             {"-2147483649", 0},
             {"99999999999999999999", 0},
             {"$B8000000", 0xB8000000u},
             {"$b800000f", 0xB800000Fu},
             {"-$10", 0xFFFFFFF0u},
             {"$FFFFFFFF", 0xFFFFFFFFu},
             {"$100000000", 0},  // more than 32 bits
             {"$", 0},
             {"", 0},
             {"   ", 0},
             {"+", 0},
             {"12a", 0},
             {"ABC", 0},
             {"12 ", 0},  // trailing text does not convert
             {"0x10", 0},
             {"$G1", 0},
             {"1-2", 0},
             {"--1", 0},
             {"-1879048192", 0x90000000u},  // segment 9000h: negative in decimal
         }) {
        // The quotes make empty and blank texts visible in a failure message.
        EXPECT_EQ(ConvertAddress(c.text), c.value) << '"' << c.text << '"';
    }
}

class ShellStartTest : public ShellTest {};

TEST_F(ShellStartTest, LauncherModeNeedsExactlyTwoArguments) {
    WriteMenu("TAVREN.TMU", {"Main"});
    struct Case {
        int count;
        const char* a;
        const char* b;
        bool launcher;
        uint32_t h1, h2;
    };
    // Only the count decides the mode: "junk" converts to 0 yet two arguments still mean launcher
    // mode, while three store 5 and 6 without it.
    for (Case c : {Case{2, "-1879048192", "$90000100", true, 0x90000000u, 0x90000100u},
                   {2, "junk", "12", true, 0, 12},
                   {1, "5", "", false, 5, 0},
                   {3, "5", "6", false, 5, 6},
                   {0, "", "", false, 0, 0}}) {
        SCOPED_TRACE(c.count);
        pc::StartHeadlessMachine(dir_.c_str());
        StartShell(c.count, c.a, c.b);
        EXPECT_EQ(Shell().launcherMode, c.launcher);
        EXPECT_EQ(Shell().handoff[0], c.h1);
        EXPECT_EQ(Shell().handoff[1], c.h2);
        // The main loop has not run yet, so StartShell itself must have put the root menu on level
        // 1, above the "Dos" entry at level 0.
        EXPECT_EQ(Stack().level, 1);
        EXPECT_EQ(Stack().fileName[1], "TAVREN.TMU");
        EXPECT_EQ(Stack().title[0], "Dos");
    }
}

TEST_F(ShellStartTest, StartDrainsKeysAndDrawsTheRootMenu) {
    WriteMenu("TAVREN.TMU", {"Main", "One||TAVREN|SUB.TMU"});
    WriteMenu("SUB.TMU", {"Sub"});
    pc::BiosPushKey(uint16_t(59 << 8));  // an F1 typed before the start is dropped
    // Both F1 and this hot letter would choose entry 1 and open SUB.TMU, so a key left in the
    // queue would show as level 2 below.
    pc::BiosPushKey('o');
    StartShell(0, "", "");
    EXPECT_FALSE(pc::BiosKeyAvailable());
    // False means the shell goes on; leaving the root menu gives true.
    EXPECT_FALSE(MainLoop(true));
    EXPECT_EQ(Stack().level, 1);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(Ch(4 + 9, 4 + 2), 'O');
}

struct PromptCase {
    uint8_t cornerAttr;
    uint8_t promptAttr;
};

TEST_F(ShellStartTest, ContinuePromptColourRule) {
    // The whole high half of the corner attribute counts: exactly 1 gives 4Fh, the rest 1Fh. 9Fh
    // has the same three background bits as 17h, but its top bit is set, so it gets 1Fh.
    for (PromptCase c :
         {PromptCase{0x07, 0x1F}, {0x17, 0x4F}, {0x1E, 0x4F}, {0x9F, 0x1F}, {0x70, 0x1F}, {0x2F, 0x1F}}) {
        SCOPED_TRACE(int(c.cornerAttr));
        pc::StartHeadlessMachine(dir_.c_str());
        uint8_t* cells = Cells();
        std::string left = "C:\\> dir";
        // Cell 80 is the start of row 2; even bytes hold characters, odd bytes attributes. This
        // text keeps the screen from counting as blank, which would suppress the prompt.
        for (size_t i = 0; i < left.size(); ++i) cells[2 * (80 + i)] = uint8_t(left[i]);
        cells[1] = c.cornerAttr;
        InitConsole();
        SetupVideo();  // start-up runs the video set-up before the prompt looks at the screen
        ASSERT_TRUE(ShowContinuePrompt());
        EXPECT_EQ(Text(1, 25, 25), "Press any Key to continue");
        for (int col = 1; col <= 25; ++col) EXPECT_EQ(At(col, 25), c.promptAttr) << col;
        EXPECT_EQ(Text(1, 2, 8), left);      // the old text is still seen behind the prompt
        pc::BiosPushKey(uint16_t(60 << 8));  // F2: its scan code is taken with it
        FinishContinuePrompt(true);
        EXPECT_FALSE(pc::BiosKeyAvailable());
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col)
                ASSERT_TRUE(Ch(col, row) == ' ' && (At(col, row) & 0x70) == 0) << col << "," << row;
    }
}

TEST_F(ShellStartTest, NoPromptOnABlankScreen) {
    uint8_t* cells = Cells();
    cells[2 * 500] = 0;         // NUL counts as blank
    cells[2 * 501 + 1] = 0x4F;  // so does a coloured space
    InitConsole();
    SetupVideo();
    EXPECT_FALSE(ShowContinuePrompt());
    EXPECT_EQ(Text(1, 25, 5), "     ");
}

TEST_F(ShellStartTest, LauncherModeShowsNoPromptOverABlankScreenAndStarts) {
    WriteMenu("TAVREN.TMU", {"Main", "One"});
    StartShell(2, "100", "200");  // blank screen: no wait for a key
    // No key is queued, so a prompt waiting for one would keep the menu from appearing.
    EXPECT_FALSE(MainLoop(true));
    EXPECT_EQ(Text(34, 1, 12), "Tavren Menus");
    EXPECT_EQ(WindowCount(), 1);
}

}  // namespace
}  // namespace shelltest
