/*
 * Checks how menu files become a table of entries, how hot letters are chosen, and how sub-menus
 * are stacked and left again. A test writes files to a temporary drive, then LoadMenu(level) reads
 * the one named in Stack().fileName[level], putting the title in the stack and the entries in the
 * table behind Menu(). OpenSubMenu raises the level and sets the next file name, and the tests
 * follow it with LoadMenu, while GoBack brings back the earlier table by itself. Stack and table
 * outlive a single load, which several tests use to look for leftovers.
 */
#include "shell/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "dos/dos.h"
#include "tests/common/tempdir.h"

using namespace console;
using namespace shell;

namespace {

class MenusTest : public ::testing::Test {
   protected:
    // The stack is shared by the tests and some leave it changed, with GONE.TMU as file name or at
    // level 0, so each test starts from a reset one.
    void SetUp() override {
        InitConsole();
        ResetMenuStack();
    }
    void WriteMenu(const std::string& name, const std::string& text) { drive.Write(name, text); }
    // Entries count from 1, and the exit entry is the one at Menu().count.
    std::string Line(int entry) { return Menu().entry[entry].line.Str(); }
    TempDrive drive;
};

TEST_F(MenusTest, LoadsTitleItemsAndTheExitEntry) {
    WriteMenu("TAVREN.TMU",
              "Main menu\r\n"
              "Editor|C:\\TOOLS|ED|{*.TXT}\r\n"
              "|C:\\X|PROG\r\n"  // empty title: skipped, takes no number
              "Notes\r\n"
              "Games|||GAMES.TMU|\r\n");
    LoadMenu(1);
    const MenuTable& m = Menu();
    EXPECT_EQ(Stack().title[1].Str(), "Main menu");
    // Three titled lines plus the exit entry. Entries keep the whole line with its bars, and
    // ItemTitle cuts out the first field.
    ASSERT_EQ(m.count, 4);
    EXPECT_EQ(Line(1), "Editor|C:\\TOOLS|ED|{*.TXT}");
    EXPECT_EQ(Line(2), "Notes");
    EXPECT_EQ(Line(3), "Games|||GAMES.TMU|");
    EXPECT_EQ(Line(4), "exit to Dos");
    EXPECT_EQ(m.entry[4].hotLetter, 'X');
    // Positions count from 1, so 2 is the x of "exit".
    EXPECT_EQ(m.entry[4].hotPosition, 2);
    EXPECT_EQ(m.longestTitle, 6);  // "Editor"; the exit entry does not count
    EXPECT_EQ(m.bar, 1);
    EXPECT_EQ(ItemTitle(1).Str(), "Editor");
    EXPECT_EQ(ItemTitle(2).Str(), "Notes");
    EXPECT_EQ(ItemTitle(4).Str(), "exit to Dos");
    EXPECT_EQ(m.entry[1].hotLetter, 'E');
    EXPECT_EQ(m.entry[2].hotLetter, 'N');
    EXPECT_EQ(m.entry[3].hotLetter, 'G');
}

TEST_F(MenusTest, MenusWithoutItems) {
    const std::pair<const char*, const char*> cases[] = {
        {"empty file", ""},
        {"title only", "Just a title\r\n"},
        {"title without line end", "Just a title"},
        {"only skipped lines", "Just a title\r\n|a|b\r\n\r\n||\r\n"},
        {"Ctrl-Z before the items",
         "Just a title\r\n\x1A"
         "Item|||\r\n"},
    };
    for (const auto& [what, text] : cases) {
        WriteMenu("TAVREN.TMU", text);
        LoadMenu(1);
        ASSERT_EQ(Menu().count, 1) << what;
        EXPECT_EQ(Line(1), "exit to Dos") << what;
        EXPECT_EQ(Menu().longestTitle, 0) << what;
        // Only the empty file starts with the terminating zero, so it alone expects an empty
        // title.
        EXPECT_EQ(Stack().title[1].Str(), *text ? "Just a title" : "") << what;
    }
}

TEST_F(MenusTest, MissingFileGivesAnEmptyTitleAndTheExitEntry) {
    // The first load leaves a title and an item behind, so the second shows that a missing file
    // clears both.
    WriteMenu("TAVREN.TMU", "Old\r\nItem\r\n");
    LoadMenu(1);
    ASSERT_EQ(Menu().count, 2);
    Stack().fileName[1] = "GONE.TMU";
    LoadMenu(1);
    EXPECT_EQ(Menu().count, 1);
    EXPECT_EQ(Stack().title[1].Str(), "");
    EXPECT_EQ(Line(1), "exit to Dos");
    EXPECT_EQ(Menu().entry[1].hotLetter, 'X');
}

TEST_F(MenusTest, TenItemsAtMost) {
    std::string text = "Many\r\n";
    for (int i = 1; i <= 12; ++i) {
        text += "Item " + std::to_string(i) + "\r\n";
        // Lines with an empty title in mid-list must not use up any of the ten places, so Item 10
        // still lands at entry 10.
        if (i == 5) text += "|skipped\r\n\r\n";
    }
    WriteMenu("TAVREN.TMU", text);
    LoadMenu(1);
    ASSERT_EQ(Menu().count, 11);
    EXPECT_EQ(Line(10), "Item 10");
    EXPECT_EQ(Line(11), "exit to Dos");
    EXPECT_EQ(Menu().longestTitle, 7);
}

TEST_F(MenusTest, LongLinesAreCut) {
    std::string title(100, 'T');
    std::string item = "I" + std::string(299, 'i');
    WriteMenu("TAVREN.TMU", title + "\r\n" + item + "|dir|cmd\r\nNext\r\n");
    LoadMenu(1);
    EXPECT_EQ(Stack().title[1].Str(), std::string(80, 'T'));
    ASSERT_EQ(Menu().count, 3);
    // The cut at 255 falls inside the run of 300 i's, before the first bar, so the title is all
    // 255 characters. The rest of the line is dropped and does not become an entry of its own.
    EXPECT_EQ(Line(1), item.substr(0, 255));
    EXPECT_EQ(Menu().longestTitle, 255);
    EXPECT_EQ(Line(2), "Next");
}

TEST_F(MenusTest, LineEndsAndBinaryBytes) {
    // The explicit length keeps the zero byte in the text. 17 bytes end at the last CR, so the
    // file closes with a CR that has no LF after it.
    WriteMenu("TAVREN.TMU", std::string("T\r\nA\nB|x\rC\r\n\xFF\x01\x00Z\r\n", 17));
    LoadMenu(1);
    ASSERT_EQ(Menu().count, 5);
    EXPECT_EQ(Line(1), "A");  // a lone LF ends a line, as Linux editors write them
    EXPECT_EQ(Line(2), "B|x");
    EXPECT_EQ(Line(3), "C");
    EXPECT_EQ(Line(4), std::string("\xFF\x01\x00Z", 4));
}

TEST_F(MenusTest, MenuFileIsNamedRelativeToTheCurrentDirectory) {
    WriteMenu("MENUS/TAVREN.TMU", "Below\r\nOne\r\n");
    // The root file has another title and no items, so reading it by mistake would show in both
    // checks.
    WriteMenu("TAVREN.TMU", "Root\r\n");
    ASSERT_EQ(pc::ChangeDir("C:\\MENUS"), pc::kErrNone);
    LoadMenu(1);
    EXPECT_EQ(Stack().title[1].Str(), "Below");
    EXPECT_EQ(Menu().count, 2);
}

// Titles of entries 1, 2, ... and the (letter, position) each must get.
struct HotCase {
    std::vector<std::string> titles;
    // Position 0 with a space means that no letter was free, while a space with a real position is
    // the hot letter itself.
    std::vector<std::pair<char, int>> hot;
};

// Entry 1 takes its first character in upper case. A later entry takes its leftmost character that
// is neither X nor held by an entry above: after "Alpha" has A, "Apple" passes over its A and gets
// P at 2.
TEST_F(MenusTest, HotLetters) {
    const HotCase cases[] = {
        {{"Alpha", "Apple"}, {{'A', 1}, {'P', 2}}},
        {{"Xray"}, {{'X', 1}}},                     // entry 1 takes its first character
        {{"Alpha", "Xray"}, {{'A', 1}, {'R', 2}}},  // later entries never take X
        {{"Alpha", "XX"}, {{'A', 1}, {' ', 0}}},
        {{"ab", "ba", "AB"}, {{'A', 1}, {'B', 1}, {' ', 0}}},
        {{" lead", "9 lives"}, {{' ', 1}, {'9', 1}}},  // spaces and digits are candidates
        {{"9", "A B"}, {{'9', 1}, {'A', 1}}},
        {{"A", "A B"}, {{'A', 1}, {' ', 2}}},
        // An entry without a hot letter holds the space, so later entries cannot take it.
        {{"A", "XX", "A B"}, {{'A', 1}, {' ', 0}, {'B', 3}}},
        {{"x-ray", "x-ray"}, {{'X', 1}, {'-', 2}}},
        {{"zeta", "Zulu"}, {{'Z', 1}, {'U', 2}}},
        {{std::string("\x87t\xE9"), std::string("\x87t")}, {{char(0x87), 1}, {'T', 2}}},
    };
    for (const HotCase& c : cases) {
        // The cases share one table, so it is cleared to keep the letters of one case out of the
        // next.
        for (int i = 1; i <= kMaxEntries; ++i) Menu().entry[i] = MenuEntry();
        // Titles go in from the top down because each choice depends on the letters already taken
        // above it.
        for (size_t i = 0; i < c.titles.size(); ++i) ChooseHotLetter(int(i) + 1, c.titles[i]);
        for (size_t i = 0; i < c.hot.size(); ++i) {
            const MenuEntry& e = Menu().entry[i + 1];
            EXPECT_EQ(e.hotLetter, c.hot[i].first) << "entry " << i + 1 << " '" << c.titles[i] << "'";
            EXPECT_EQ(e.hotPosition, c.hot[i].second) << "entry " << i + 1 << " '" << c.titles[i] << "'";
        }
    }
}

TEST_F(MenusTest, HotLettersAfterLoadingStartFromSpaces) {
    WriteMenu("TAVREN.TMU", "T\r\nAaa\r\nBbb\r\nCcc\r\n");
    LoadMenu(1);
    WriteMenu("TAVREN.TMU", "T\r\nAaa\r\nXX\r\n");
    LoadMenu(1);
    ASSERT_EQ(Menu().count, 3);
    EXPECT_EQ(Menu().entry[2].hotLetter, ' ');  // not the B of the earlier load
    EXPECT_EQ(Menu().entry[2].hotPosition, 0);
    // The exit entry has moved up from 4 to 3 and replaces the C that "Ccc" had there.
    EXPECT_EQ(Menu().entry[3].hotLetter, 'X');
}

TEST_F(MenusTest, WindowCorners) {
    // Each level shifts the window 5 columns right and 2 rows down and keeps its size: 4+5=9 and
    // 40+5=45, 4+2=6 and 18+2=20.
    const MenuCorners expected[] = {{4, 4, 40, 18}, {9, 6, 45, 20}, {14, 8, 50, 22}};
    for (int level = 1; level <= 3; ++level) {
        MenuCorners c = MenuWindowCorners(level);
        const MenuCorners& e = expected[level - 1];
        EXPECT_EQ(c.left, e.left);
        EXPECT_EQ(c.top, e.top);
        EXPECT_EQ(c.right, e.right);
        EXPECT_EQ(c.bottom, e.bottom);
    }
}

TEST_F(MenusTest, StackOpensThreeLevelsAndRestoresOnGoBack) {
    // 40 characters exactly, as a path, so that the cut name still names a file.
    std::string sub40 = "L3X\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\THREE.TMU";
    ASSERT_EQ(sub40.size(), 40u);
    WriteMenu("TAVREN.TMU", "Root title\r\nFirst|||x\r\nTo two||TAVREN|TWO.TMU\r\n");
    // Field 4 is longer than 40 characters here. Uncut it would name a file that does not exist,
    // and level 3 would load without title or items.
    WriteMenu("TWO.TMU", "Second title\r\nTo three||TAVREN|" + sub40 + "TAIL.TMU\r\nOther\r\n");
    WriteMenu("L3X/AAAAAAAA/BBBBBBBB/CCCCCCCC/THREE.TMU",
              std::string(100, '3') + "\r\nDeep||TAVREN|TWO.TMU\r\n");

    EXPECT_EQ(Stack().title[0].Str(), "Dos");
    EXPECT_EQ(Stack().fileName[1].Str(), "TAVREN.TMU");
    EXPECT_EQ(Stack().level, 1);
    LoadMenu(1);
    // Loading puts the bar on entry 1, so a bar moved to 2 here, and to 3 one level down, shows
    // later that GoBack restored the saved table.
    Menu().bar = 2;
    OpenSubMenu(2);
    EXPECT_EQ(Stack().level, 2);
    EXPECT_EQ(Stack().fileName[2].Str(), "TWO.TMU");
    Stack().displayLevel = 2;
    LoadMenu(2);
    EXPECT_EQ(Line(Menu().count), "exit to Root title");
    Menu().bar = 3;

    OpenSubMenu(1);
    ASSERT_EQ(Stack().level, 3);
    EXPECT_EQ(Stack().fileName[3].Str(), sub40);  // field 4 cut to 40 characters
    Stack().displayLevel = 3;
    LoadMenu(3);
    ASSERT_EQ(Menu().count, 2);
    EXPECT_EQ(Stack().title[3].Str(), std::string(80, '3'));
    EXPECT_EQ(Line(2), "exit to Second title");

    // No fourth level: nothing changes.
    OpenSubMenu(1);
    EXPECT_EQ(Stack().level, 3);
    EXPECT_EQ(Line(1), "Deep||TAVREN|TWO.TMU");
    EXPECT_EQ(Stack().fileName[3].Str(), sub40);

    // Going back restores the saved table without reading the file again.
    WriteMenu("TWO.TMU", "Changed\r\n");
    GoBack();
    EXPECT_EQ(Stack().level, 2);
    EXPECT_EQ(Stack().displayLevel, 2);
    ASSERT_EQ(Menu().count, 3);
    EXPECT_EQ(Line(1), "To three||TAVREN|" + sub40 + "TAIL.TMU");
    EXPECT_EQ(Menu().bar, 3);
    EXPECT_EQ(Menu().entry[1].hotLetter, 'T');
    int left, top, right, bottom;
    // GoBack also sets the text region to the window of the level it returns to. Left and top are
    // one more than the corners and right and bottom equal them: 9,6,45,20 becomes 10,7,45,20.
    GetTextRegion(left, top, right, bottom);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(top, 7);
    EXPECT_EQ(right, 45);
    EXPECT_EQ(bottom, 20);

    GoBack();
    EXPECT_EQ(Stack().level, 1);
    EXPECT_EQ(Stack().displayLevel, 1);
    EXPECT_EQ(Menu().bar, 2);
    EXPECT_EQ(Line(Menu().count), "exit to Dos");
    GetTextRegion(left, top, right, bottom);
    EXPECT_EQ(left, 5);
    EXPECT_EQ(top, 5);

    // Leaving the first menu leads to level 0, the slot titled "Dos".
    GoBack();
    EXPECT_EQ(Stack().level, 0);
}

TEST_F(MenusTest, SubMenuExitEntryUsesTheCutTitle) {
    WriteMenu("TAVREN.TMU", std::string(100, 'R') + "\r\nSub||TAVREN|SUB.TMU\r\n");
    WriteMenu("SUB.TMU", "Sub\r\nA\r\n");
    LoadMenu(1);
    OpenSubMenu(1);
    LoadMenu(2);
    // The title is cut when it is stored in the stack, and the exit entry is built from that copy:
    // 8 characters of "exit to " plus 80, not 100.
    EXPECT_EQ(Line(Menu().count), "exit to " + std::string(80, 'R'));
}

}  // namespace
