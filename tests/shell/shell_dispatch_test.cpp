// What keys and the mouse do in the menus: the dispatch table, bar movement, leaving the shell.
#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "pc/ports.h"
#include "pc/speaker.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

class ShellDispatchTest : public ShellTest {
   protected:
    // A root menu of link items, item i opening SUBi.TMU titled "Menu i".
    void LinkMenu(std::initializer_list<std::string> titles) {
        std::vector<std::string> lines{"Main"};
        int i = 0;
        for (const std::string& t : titles) {
            ++i;
            lines.push_back(t + "||TAVREN|SUB" + std::to_string(i) + ".TMU");
            WriteMenu("SUB" + std::to_string(i) + ".TMU", {"Menu " + std::to_string(i), "Inner"});
        }
        std::ofstream out(dir_ / "TAVREN.TMU", std::ios::binary);
        for (const std::string& line : lines) out << line << "\r\n";
    }
    // The level in front and the title of that menu, "" at level 0.
    std::string Front() {
        int level = Stack().level;
        return level == 0 ? "" : std::string(Stack().title[level].View());
    }
    // Presses a key at the root menu and reports which menu came to the front, then goes back.
    std::string FrontAfter(uint16_t key) {
        Press(key);
        std::string front = Front();
        if (Stack().level == 2) Press(kEsc);
        EXPECT_EQ(Stack().level, 1);
        EXPECT_EQ(WindowCount(), 1);
        return front;
    }
};

TEST_F(ShellDispatchTest, FunctionKeysNameItemsNotTheExitEntry) {
    LinkMenu({"First", "Second", "Third"});
    Start();
    ASSERT_EQ(Menu().count, 4);
    EXPECT_EQ(FrontAfter(F(3)), "Menu 3");
    EXPECT_EQ(FrontAfter(F(1)), "Menu 1");
    EXPECT_EQ(FrontAfter(F(4)), "Main");  // the exit entry's number: nothing
    EXPECT_EQ(FrontAfter(F(10)), "Main");
    EXPECT_EQ(WindowCount(), 1);
}

TEST_F(ShellDispatchTest, HotLetterSearch) {
    LinkMenu({"Alpha", "apple", "Xray", "XX"});
    Start();
    struct Case {
        uint16_t key;
        const char* front;
    };
    for (Case c : {Case{Char('p'), "Menu 2"},
                   {Char('P'), "Menu 2"},
                   {Char('a'), "Menu 1"},
                   {Char('r'), "Menu 3"},
                   {Char(' '), "Menu 4"},  // "XX" found no letter: space
                   {Char('l'), "Main"},
                   {Char('z'), "Main"},
                   {Char(3), "Main"},              // Ctrl-C
                   {0x0000, "Main"},               // Ctrl-Break
                   {uint16_t(0x2C00), "Main"}}) {  // Alt+Z: an extended key with no meaning
        SCOPED_TRACE(c.key);
        EXPECT_EQ(FrontAfter(c.key), c.front);
    }
}

TEST_F(ShellDispatchTest, SpaceFindsEntryOneWhenItsTitleBeginsWithASpace) {
    LinkMenu({" Spaced", "Other"});
    Start();
    EXPECT_EQ(Menu().entry[1].hotLetter, ' ');
    EXPECT_EQ(FrontAfter(Char(' ')), "Menu 1");
}

TEST_F(ShellDispatchTest, XAlwaysGoesBack) {
    LinkMenu({"Xylophone"});
    Start();
    ASSERT_EQ(Menu().entry[1].hotLetter, 'X');
    Press(F(1));
    ASSERT_EQ(Front(), "Menu 1");
    Press(Char('x'));
    EXPECT_EQ(Front(), "Main");
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(Press(Char('X')));  // at the root: the shell ends
    EXPECT_EQ(Stack().level, 0);
    EXPECT_EQ(WindowCount(), 0);
}

TEST_F(ShellDispatchTest, EnterLaunchesTheBarEntryOrGoesBackOnTheExitEntry) {
    LinkMenu({"One", "Two", "Three"});
    Start();
    Press(kDown);
    EXPECT_EQ(FrontAfter(kEnter), "Menu 2");
    EXPECT_EQ(Menu().bar, 2);  // going back restores the bar where the user left it
    Press(kDown);
    Press(kDown);
    ASSERT_EQ(Menu().bar, 4);
    EXPECT_TRUE(Press(kEnter));
    EXPECT_EQ(Stack().level, 0);
}

TEST_F(ShellDispatchTest, EscAtTheRootEndsWithACleanScreen) {
    LinkMenu({"One"});
    Start();
    pc::WritePort(0x3D9, 5);
    EXPECT_FALSE(Press(F(1)));
    EXPECT_FALSE(Press(kEsc));
    EXPECT_TRUE(Press(kEsc));
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(EndShell(), 0);
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_TRUE(Ch(col, row) == ' ' && (At(col, row) & 0xF0) == 0) << col << "," << row;
    EXPECT_EQ(pc::Machine().display.border, 0);
    EXPECT_FALSE(pc::CursorShapeHidden(pc::BiosGetCursorShape()));
    EXPECT_EQ(TextAttr(), 0x0F);
}

TEST_F(ShellDispatchTest, NoFourthLevel) {
    WriteMenu("TAVREN.TMU", {"Main", "Down||TAVREN|L2.TMU"});
    WriteMenu("L2.TMU", {"Two", "Down||TAVREN|L3.TMU"});
    WriteMenu("L3.TMU", {"Three", "Down||TAVREN|TAVREN.TMU"});
    Start();
    Press(F(1));
    Press(F(1));
    ASSERT_EQ(Stack().level, 3);
    Press(F(1));
    EXPECT_EQ(Stack().level, 3);
    EXPECT_EQ(WindowCount(), 3);
    EXPECT_EQ(At(MenuWindowCorners(3).left, MenuWindowCorners(3).top), 0x1F);  // level 3 is blue
}

TEST_F(ShellDispatchTest, EditorKeysRedrawTheStatusLinesExceptOnTheExitEntry) {
    LinkMenu({"One"});
    Start();
    auto spoil = [] { pc::MemoryAt(pc::VideoBase() + 2 * (23 * 80 + 10))[0] = '#'; };
    struct Case {
        int bar;
        int key;
        bool redrawn;
    };
    for (Case c : {Case{1, 1, true},
                   {1, 2, true},
                   {1, 3, true},
                   {1, 4, true},
                   {2, 1, true},
                   {2, 2, false},
                   {2, 3, false},
                   {2, 4, true}}) {
        SCOPED_TRACE(testing::Message() << "bar " << c.bar << " Shift+F" << c.key);
        while (Menu().bar < c.bar) Press(kDown);
        while (Menu().bar > c.bar) Press(kUp);
        spoil();
        Press(ShiftF(c.key));
        EXPECT_EQ(Ch(11, 24) != '#', c.redrawn);
        EXPECT_EQ(Stack().level, 1);
        EXPECT_EQ(WindowCount(), 1);
    }
}

TEST_F(ShellDispatchTest, UtilitiesMenuOnAltU) {
    LinkMenu({"One"});
    Start();
    Press(kAltU);  // no $TAVUTE.TMU: nothing
    EXPECT_EQ(Stack().level, 1);
    EXPECT_EQ(WindowCount(), 1);
    WriteMenu("$TAVUTE.TMU", {"Utilities", "Format floppy||Tavute|Format"});
    Press(kAltU);
    EXPECT_EQ(Front(), "Utilities");
    EXPECT_EQ(Stack().fileName[2], "$TAVUTE.TMU");
    EXPECT_EQ(Text(InCol(2, 9), InRow(2, 3), 12), "eXit to Main");
    Press(kEsc);
    EXPECT_EQ(Front(), "Main");
    EXPECT_EQ(WindowCount(), 1);
}

TEST_F(ShellDispatchTest, SoundEffectsEndInSilence) {
    LinkMenu({"One"});
    Start();
    struct Case {
        uint16_t key;
        uint32_t first, highest;
        uint64_t lengthMs;  // 0: random
    };
    // Alt+W climbs from 175 Hz to 2750 Hz in 1912 ms; Alt+S sweeps 500-2000 Hz four times, 1 ms a
    // step, waiting before each tone.
    for (Case c :
         {Case{0x1100, 175, 2750, 1912}, {0x1F00, 500, 2000, 4 * 3002 - 1}, {0x3000, 5000, 5000, 0}}) {
        SCOPED_TRACE(c.key);
        pc::SpeakerClearRecord();
        Press(c.key);
        const auto& tones = pc::SpeakerRecord();
        ASSERT_GT(tones.size(), 10u);
        EXPECT_EQ(tones.front().frequency, c.first);
        EXPECT_EQ(tones.back().frequency, 0u);
        uint32_t highest = 0;
        for (const auto& t : tones) highest = std::max(highest, t.frequency);
        EXPECT_EQ(highest, c.highest);
        if (c.lengthMs) {
            EXPECT_EQ(tones.back().atMs - tones.front().atMs, c.lengthMs);
        }
        EXPECT_EQ(Stack().level, 1);
    }
}

class ShellMouseTest : public ShellDispatchTest {
   protected:
    void SetUp() override {
        ShellDispatchTest::SetUp();
        pc::MouseAttachHeadless();
    }
    // xterm button codes: 0 left, 1 middle, 2 right, reported at the real pointer's cell. After
    // MouseMoveTo the driver follows the real pointer's relative movement.
    void Report(uint16_t button, bool press) { pc::MouseReport(10, hostRow_, button, press, false); }
    void Button(uint16_t button, bool press) {
        Report(button, press);
        Run();
    }
    void MoveRows(int rows) {
        hostRow_ = int16_t(hostRow_ + rows);
        pc::MouseReport(10, hostRow_, 3, false, true);
        Run();
    }
    int16_t hostRow_ = 12;
};

TEST_F(ShellMouseTest, LeftIsEnterRightIsEsc) {
    LinkMenu({"One", "Two"});
    Start();
    ASSERT_TRUE(Shell().mousePresent);
    EXPECT_EQ(pc::Machine().mouse.y, (4 - 1) * 8);  // the pointer on the window's top border row
    Button(0, true);
    EXPECT_EQ(Front(), "Menu 1");
    EXPECT_EQ(pc::Machine().mouse.y, (6 - 1) * 8);
    Button(0, false);
    EXPECT_EQ(Front(), "Menu 1");  // the release does nothing
    Button(2, true);
    EXPECT_EQ(Front(), "Main");
    EXPECT_EQ(WindowCount(), 1);
    Button(2, false);
    Button(2, true);
    EXPECT_EQ(Stack().level, 0);
}

TEST_F(ShellMouseTest, BothButtonsDoNothingUntilReleased) {
    LinkMenu({"One", "Two"});
    Start();
    Report(0, true);
    Report(2, true);
    Run();  // both held together
    EXPECT_EQ(Front(), "Main");
    Button(0, false);  // the right one still held: the pass still waits for all to be up
    EXPECT_EQ(Front(), "Main");
    EXPECT_EQ(Stack().level, 1);
    Button(2, false);
    Report(1, true);
    Run();  // the middle button alone does nothing either
    Button(1, false);
    EXPECT_EQ(Front(), "Main");
    EXPECT_EQ(Menu().bar, 1);
    Button(0, true);  // now a single button
    EXPECT_EQ(Front(), "Menu 1");
}

TEST_F(ShellMouseTest, OneEntryPerMovement) {
    LinkMenu({"One", "Two", "Three", "Four"});
    Start();
    MoveRows(0);  // the first report only tells where the real pointer is
    EXPECT_EQ(Menu().bar, 1);
    MoveRows(6);
    EXPECT_EQ(Menu().bar, 2);
    MoveRows(1);
    EXPECT_EQ(Menu().bar, 3);
    MoveRows(-4);
    EXPECT_EQ(Menu().bar, 2);
    MoveRows(-1);
    MoveRows(-1);
    EXPECT_EQ(Menu().bar, 1);  // no wrap at the top
    EXPECT_EQ(Front(), "Main");
}

}  // namespace
}  // namespace shelltest
