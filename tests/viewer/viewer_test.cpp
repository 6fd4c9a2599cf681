// The help viewer on the screen: the box cell by cell, the pages and their labels, the keys and
// the mouse, and the screen and input the caller gets back.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/speaker.h"
#include "tests/viewer/viewer_fixture.h"

using namespace console;
using namespace viewer;

namespace viewertest {
namespace {

TEST_F(ViewerTest, EveryCellOfTheBox) {
    Pattern();
    std::string before = Screen();
    Open(".h1Title\r\n.h2Head\r\nplain\r\n.h3lit\r\n" + std::string(50, 'w') + "\r\n" + Lines(20));

    // Top edge in black on cyan, the title over it in white on black: " Title " (7 characters)
    // from region column (47 - 5) div 2 - 1 = 20, screen column 36.
    EXPECT_EQ(Ch(17, 3), 0xDA);
    EXPECT_EQ(Ch(64, 3), 0xBF);
    for (int col = 17; col <= 64; ++col) {
        bool title = col >= 36 && col < 43;
        if (col > 17 && col < 64 && !title) {
            EXPECT_EQ(Ch(col, 3), 0xC4) << col;
        }
        EXPECT_EQ(At(col, 3), title ? 0x0F : 0x30) << col;
    }
    EXPECT_EQ(Text(36, 3, 7), " Title ");

    // Text rows: the edges, then each line from column 18 and its attribute to column 63.
    struct Row {
        int row;
        std::string text;
        uint8_t attr;
    } rows[] = {
        {4, std::string(20, ' ') + "Head", 0x30}, {5, "plain", 0x3F},  {6, "lit", 0x3E},
        {7, std::string(45, 'w'), 0x3F},          {8, "line 1", 0x3F}, {21, "line 14", 0x3F},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(Text(18, r.row, int(r.text.size())), r.text);
        for (int col = 18 + int(r.text.size()); col <= 63; ++col) EXPECT_EQ(Ch(col, r.row), ' ') << col;
        for (int col = 18; col <= 63; ++col) EXPECT_EQ(At(col, r.row), r.attr) << col;
    }
    for (int row = 4; row <= 21; ++row) {
        for (int col : {17, 64}) {
            EXPECT_EQ(Ch(col, row), 0xB3) << col << "," << row;
            EXPECT_EQ(At(col, row), 0x30) << col << "," << row;
        }
    }

    // Status row: light grey on black, " Esc - Quit", "Pg Dn" at 57, blanks for "Pg Up" at 36.
    EXPECT_EQ(Text(17, 22, 48), " Esc - Quit" + std::string(29, ' ') + "Pg Dn" + std::string(3, ' '));
    for (int col = 17; col <= 64; ++col) EXPECT_EQ(At(col, 22), 0x07) << col;

    // Nothing outside the box was touched.
    std::string after = Screen();
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            if (col >= 17 && col <= 64 && row >= 3 && row <= 22) continue;
            int i = 2 * ((row - 1) * 80 + col - 1);
            ASSERT_EQ(after.substr(i, 2), before.substr(i, 2)) << col << "," << row;
        }
    }
}

// The box is drawn first and the text loaded after it: the loader draws nothing, it tells whether
// the titles it read changed the top edge, and they are drawn then.
TEST_F(ViewerTest, TheLoaderSaysWhetherTheTitlesChangedAndDrawsNothing) {
    struct Case {
        const char* text;
        bool titles;
    } cases[] = {{".h1Title\r\nplain\r\n", true}, {"plain\r\n.h2Head\r\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write("T.HLP", c.text);
        Arguments({"T.HLP"});
        OpenHelpText();
        DrawHelpBox();
        std::string box = Screen();
        EXPECT_EQ(LoadHelpText(), c.titles);
        EXPECT_EQ(Screen(), box);
        ShowHelpTitles();
        EXPECT_EQ(Text(36, 3, 7), c.titles ? " Title " : std::string(7, char(0xC4)));
        RestoreHelpBox();
    }
}

TEST_F(ViewerTest, PagingKeysAndLabels) {
    Open(Lines(40));  // three pages: slots 1-18, 19-36, 37-53
    auto page = [&] { return Text(18, 4, 8); };
    auto labels = [&] { return Text(36, 22, 5) + "|" + Text(57, 22, 5); };
    EXPECT_EQ(page(), "line 1  ");
    EXPECT_EQ(labels(), "     |Pg Dn");
    struct Step {
        uint16_t key;
        const char* first;
        const char* labels;
    } steps[] = {
        {kPgDn, "line 19 ", "Pg Up|Pg Dn"},
        {kDown, "line 37 ", "Pg Up|     "},
        {kDown, "line 37 ", "Pg Up|     "},  // the last page stays
        {kHome, "line 37 ", "Pg Up|     "},
        {kEnd, "line 37 ", "Pg Up|     "},
        {uint16_t('a'), "line 37 ", "Pg Up|     "},
        {pc::kKeyEnter, "line 37 ", "Pg Up|     "},
        {pc::KeyWord(pc::kScanF1, 0), "line 37 ", "Pg Up|     "},
        {kUp, "line 19 ", "Pg Up|Pg Dn"},
        {kPgUp, "line 1  ", "     |Pg Dn"},
        {kPgUp, "line 1  ", "     |Pg Dn"},  // the first page stays
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.first);
        EXPECT_FALSE(Press(s.key));
        EXPECT_EQ(page(), s.first);
        EXPECT_EQ(labels(), s.labels);
    }
    // The last page is completed with blank lines in the ordinary colours.
    Press(kPgDn);
    Press(kPgDn);
    EXPECT_EQ(Text(18, 8, 6), "      ");
    EXPECT_EQ(At(18, 21), 0x3F);
}

TEST_F(ViewerTest, ShortAndExactTexts) {
    struct Case {
        int lines;
        bool pageDown;
    } cases[] = {{17, false}, {18, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Open(Lines(c.lines));
        EXPECT_EQ(Text(57, 22, 5), c.pageDown ? "Pg Dn" : "     ");
        EXPECT_EQ(Text(36, 22, 5), "     ");
        Press(kPgDn);
        EXPECT_EQ(Text(36, 22, 5), c.pageDown ? "Pg Up" : "     ");
        if (c.pageDown) {
            EXPECT_EQ(Text(18, 4, 45), std::string(45, ' ')) << "the blank second page";
        }
        Press(pc::kKeyEsc);
        QuitHelp();
    }
}

TEST_F(ViewerTest, ControlCharactersShowAsGlyphsAndStayInTheirLine) {
    pc::SpeakerClearRecord();
    Open(
        "a\x07"
        "b\x08"
        "c\x0B\x09"
        "d\r\nnext\r\n");
    EXPECT_EQ(Text(18, 4, 8), std::string("a\x07"
                                          "b\x08"
                                          "c\x0B\x09"
                                          "d",
                                          8));
    EXPECT_EQ(Text(18, 5, 4), "next");
    EXPECT_EQ(Ch(17, 4), 0xB3);
    EXPECT_TRUE(pc::SpeakerRecord().empty()) << "a bell in a help text does not ring";
}

TEST_F(ViewerTest, QuitGivesTheCallerItsScreenCursorAndInputBack) {
    Pattern();
    pc::BiosSetCursorPos(11, 7);
    std::string before = Screen();
    Open(Lines(40));
    // Esc comes first; the keys behind it are the ones a user typed ahead.
    for (uint16_t key : {kPgDn, pc::kKeyEsc, uint16_t('a'), kPgDn, uint16_t('q')}) pc::BiosPushKey(key);
    EXPECT_TRUE(Run());
    EXPECT_EQ(KeysWaiting(), 3);
    QuitHelp();
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(KeysWaiting(), 0);
    uint8_t col = 0, row = 0;
    pc::BiosGetCursorPos(col, row);
    EXPECT_EQ(col, 11);
    EXPECT_EQ(row, 7);
    EXPECT_FALSE(KeyWaiting()) << "no scan code of an extended key is left behind either";
}

TEST_F(ViewerTest, CtrlBQuitsAsTheRightButtonDoes) {
    Open(Lines(5));
    EXPECT_TRUE(Press(2));
}

class ViewerMouseTest : public ViewerTest {
   protected:
    void SetUp() override {
        ViewerTest::SetUp();
        pc::MouseAttachHeadless();
    }
    static void Report(uint16_t button, bool press) { pc::MouseReport(30, 10, button, press, false); }
};

TEST_F(ViewerMouseTest, RightButtonAloneQuits) {
    Open(Lines(40));
    ASSERT_TRUE(Viewer().mousePresent);
    Report(0, true);
    Report(2, true);
    EXPECT_FALSE(Run()) << "both buttons together do not quit";
    Report(0, false);
    EXPECT_TRUE(Run()) << "the right one alone now";
    Report(2, false);
    QuitHelp();  // the button is up: nothing to wait for
}

TEST_F(ViewerMouseTest, AHeldButtonStandsInForAKeyAndKeysWait) {
    Open(Lines(40));
    for (uint16_t held : {uint16_t(0), uint16_t(1)}) {  // left, then middle
        SCOPED_TRACE(held);
        Report(held, true);
        EXPECT_FALSE(Press(kPgDn));
        EXPECT_FALSE(Press(uint16_t('x')));
        EXPECT_EQ(KeysWaiting(), 2) << "nothing is read while the button is held";
        EXPECT_EQ(Text(18, 4, 7), "line 1 ");
        Report(held, false);
        EXPECT_FALSE(Run());
        EXPECT_EQ(KeysWaiting(), 0);
        EXPECT_EQ(Text(18, 4, 7), "line 19");
        Press(kPgUp);
    }
    // Keys typed while a button was held and still waiting at the end do not reach the caller.
    Report(0, true);
    Press(kPgDn);
    Press(uint16_t('z'));
    Report(0, false);
    pc::BiosPushKey(pc::kKeyEsc);
    pc::BiosPushKey(uint16_t('k'));
    EXPECT_TRUE(Run());
    QuitHelp();
    EXPECT_EQ(KeysWaiting(), 0);
}

TEST_F(ViewerMouseTest, AQuickClickIsSeenOnce) {
    Open(Lines(40));
    Report(2, true);
    Report(2, false);  // press and release before the viewer looked
    EXPECT_TRUE(Run());
}

using ViewerDeathTest = ViewerTest;

// A help file that cannot be read (missing, a directory, a FIFO nobody writes, a device) stops
// the viewer before it draws anything: the caller's screen stays as it was, and the exit code is
// the DOS error.
TEST_F(ViewerDeathTest, FilesThatCannotBeOpenedDrawNothingAndStopWithTheirDosError) {
    std::filesystem::create_directories(dir_ / "SUB.HLP");
    ASSERT_EQ(mkfifo((dir_ / "PIPE.HLP").c_str(), 0644), 0);
    struct Case {
        const char* path;
        int code;
    } cases[] = {
        {"MISSING.HLP", 2}, {"NODIR\\T.HLP", 3}, {"SUB.HLP", 5}, {"PIPE.HLP", 5}, {"Z:\\DEV\\ZERO", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        InitConsole();
        Pattern();
        std::string before = Screen();
        Arguments({c.path});
        EXPECT_EXIT(StartViewer(), ::testing::ExitedWithCode(c.code), "");
        EXPECT_EQ(Screen(), before);
    }
}

// A help file in UTF-8 shows its characters as their code page 437 glyphs, each one cell, and
// its 45 characters count as characters, not bytes; a help file that is not UTF-8 is code page
// 437 as it always was.
TEST_F(ViewerTest, HelpFilesInUtf8) {
    std::string accented;
    for (int i = 0; i < 45; ++i) accented += "\xC3\xA9";  // 45 times é
    Open(".h1Men\xC3\xBC\r\nCaf\xC3\xA9 \xE2\x82\xAC\r\n" + accented + "x\r\n");
    EXPECT_EQ(Text(18, 4, 6), "Caf\x82 \xFE");
    EXPECT_EQ(Text(18, 5, 45), std::string(45, '\x82'));
    EXPECT_EQ(Ch(63, 5), ' ') << "the 46th character is cut";
    EXPECT_EQ(Text(36, 3, 6), " Men\x81 ");
    Open("Caf\x82\r\n");
    EXPECT_EQ(Text(18, 4, 4), "Caf\x82");
}

}  // namespace
}  // namespace viewertest
