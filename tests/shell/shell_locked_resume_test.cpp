// Locked menus as the shell keeps them (editor keys beep, change nothing and are not advertised,
// no utilities menu), and back where the user was: the note of the open menus in the launcher's memory, taken
// by the shell's next run, and never followed into a menu file that changed.
#include <string>
#include <vector>

#include "pc/speaker.h"
#include "shell/resume.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

constexpr uint32_t kNote = 0x10200;  // where tavrun keeps it: 1000:0200

inline uint16_t AltF(int n) {
    return uint16_t((103 + n) << 8);
}

class ShellLockedTest : public ShellTest {
   protected:
    void SetUp() override {
        ShellTest::SetUp();
        WriteMenu("TAVREN.TMU", {"Main", "Alpha||A|", "Beta||B|"});
        WriteMenu("$TAVUTE.TMU", {"Utilities", "Shell||COMMAND|*"});
    }
    std::string File(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ShellLockedTest, EditorKeysBeepAndChangeNothingAndNoUtilitiesMenu) {
    pc::Machine().settings.locked = true;
    Start();
    std::string before = File("TAVREN.TMU");
    for (uint16_t key : {ShiftF(1), ShiftF(2), ShiftF(3), ShiftF(4), AltF(1), AltF(2), AltF(3), AltF(4)}) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << key);
        pc::SpeakerClearRecord();
        // What a dialog would have taken, were one open: it must reach the menus instead.
        Press(key);
        const auto& tones = pc::SpeakerRecord();
        ASSERT_FALSE(tones.empty());
        EXPECT_EQ(tones.front().frequency, 856u);  // the editor's beep
        EXPECT_EQ(tones.back().frequency, 0u);
        EXPECT_EQ(WindowCount(), 1);  // no dialog
        EXPECT_EQ(File("TAVREN.TMU"), before);
    }
    Press(kAltU);
    EXPECT_EQ(Stack().level, 1);
    EXPECT_EQ(WindowCount(), 1);

    // Unlocked, the same key changes the title and Alt+U opens the utilities menu.
    pc::Machine().settings.locked = false;
    for (uint16_t key : {ShiftF(1), Char('Z'), kEnter}) EXPECT_TRUE(pc::BiosPushKey(key));
    Run();
    EXPECT_EQ(File("TAVREN.TMU"), "Z" + before);
    Press(kAltU);
    EXPECT_EQ(Stack().level, 2);
}

// The editor keys only beep in locked menus, so row 25 names none of them: it stays blank in the
// status colours, with Shift held or not, and row 24 is as in unlocked menus.
TEST_F(ShellLockedTest, RowTwentyFiveNamesNoEditorKeys) {
    pc::Machine().settings.locked = true;
    Start();
    const std::string row24 = Text(1, 24, 80);
    for (bool shift : {false, true, false}) {
        SCOPED_TRACE(shift ? "Shift held" : "Shift up");
        SetShift(shift);
        Run();  // the next poll sees the change and draws the status lines again
        EXPECT_EQ(Shell().shiftShown, shift);
        EXPECT_EQ(Text(1, 25, 80), std::string(80, ' '));
        for (int col = 1; col <= 80; ++col) EXPECT_EQ(At(col, 25) & 0xF0, 0x10) << "column " << col;
        EXPECT_EQ(Text(1, 24, 80), row24);
        EXPECT_NE(row24.find("Move bar"), std::string::npos);
    }
    Press(ShiftF(1));  // refused with a beep: the row stays blank
    EXPECT_EQ(Text(1, 25, 80), std::string(80, ' '));
}

class ShellResumeTest : public ShellTest {
   public:
    void Write(const std::string& name, std::initializer_list<std::string> lines) { WriteMenu(name, lines); }

   protected:
    void SetUp() override {
        ShellTest::SetUp();
        Reset();
    }
    // The menus below, and an empty note where tavrun keeps it.
    void Reset() {
        pc::Machine().handoff.resume = kNote;
        std::fill_n(pc::MemoryAt(kNote), pc::kResumeNoteSize, 0);
        WriteMenu("TAVREN.TMU", {"Main", "Stay||X|", "Deeper||TAVREN|TWO.TMU"});
        WriteMenu("TWO.TMU", {"Second", "Here||X|", "There||X|", "Third||TAVREN|THREE.TMU"});
        WriteMenu("THREE.TMU", {"Third", "One||X|", "Two||X|", "Three||X|"});
    }
    std::string RootTitle() {
        std::ifstream in(dir_ / "TAVREN.TMU", std::ios::binary);
        std::string title;
        std::getline(in, title);
        return title.substr(0, title.find('\r'));
    }
    // The shell as tavrun starts it, after a program.
    void Restart() {
        while (WindowCount() > 0) RemoveWindow();
        StartShell(2, "268435456", "268435712");
        Run();
    }
    // Root bar on 2, into TWO, its bar on 3, into THREE, its bar on 3: then a program is handed
    // over from there.
    void WalkToTheThirdLevel() {
        Restart();
        for (uint16_t key : {kDown, kEnter, kDown, kDown, kEnter, kDown, kDown}) Press(key);
        ASSERT_EQ(Stack().level, 3);
        NoteOpenMenus();
    }
};

TEST_F(ShellResumeTest, BackToTheThirdLevelWithEveryBarWhereItWas) {
    WalkToTheThirdLevel();
    Restart();
    EXPECT_EQ(Stack().level, 3);
    EXPECT_EQ(Stack().displayLevel, 3);
    EXPECT_EQ(WindowCount(), 3);
    EXPECT_EQ(Menu().bar, 3);
    EXPECT_EQ(Stack().saved[1].bar, 2);
    EXPECT_EQ(Stack().saved[2].bar, 3);
    EXPECT_EQ(Stack().title[2], "Second");
    // Drawn as the user left it: the bar's arrow in front of "Three", and not in front of "One".
    EXPECT_EQ(Text(InCol(3, 8), InRow(3, 4), 2), "\x10T");
    EXPECT_EQ(Text(InCol(3, 8), InRow(3, 2), 4), " One");
    // Going back uncovers the menus below with their bars.
    Press(kEsc);
    EXPECT_EQ(Stack().level, 2);
    EXPECT_EQ(Menu().bar, 3);
    Press(kEsc);
    EXPECT_EQ(Menu().bar, 2);
    // The note was taken: the next start without one begins at the root.
    Restart();
    EXPECT_EQ(Stack().level, 1);
    EXPECT_EQ(Menu().bar, 1);
}

TEST_F(ShellResumeTest, AChangedMenuFileOrNoNoteGivesTheRootMenu) {
    struct Case {
        const char* what;
        void (*change)(ShellResumeTest&);
    };
    const Case cases[] = {
        {"an item of the second menu changed",
         [](ShellResumeTest& t) {
             t.Write("TWO.TMU", {"Second", "Here||X|", "Thera||X|", "Third||TAVREN|THREE.TMU"});
         }},
        {"the third menu lost its last item",
         [](ShellResumeTest& t) {
             t.Write("THREE.TMU", {"Third", "One||X|", "Two||X|"});
         }},
        {"the root menu's title changed",
         [](ShellResumeTest& t) {
             t.Write("TAVREN.TMU", {"Main!", "Stay||X|", "Deeper||TAVREN|TWO.TMU"});
         }},
        {"the launcher keeps no note", [](ShellResumeTest&) { pc::Machine().handoff.resume = 0; }},
        {"a note of nine levels", [](ShellResumeTest&) { pc::MemoryAt(kNote)[0] = 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        WalkToTheThirdLevel();
        c.change(*this);
        Restart();
        EXPECT_EQ(Stack().level, 1);
        EXPECT_EQ(Menu().bar, 1);
        EXPECT_EQ(WindowCount(), 1);
        EXPECT_EQ(Stack().title[1], RootTitle());
    }
}

TEST_F(ShellResumeTest, TheFingerprintSeesEveryPartOfTheMenu) {
    Restart();
    uint64_t base = MenuFingerprint(Menu(), 1);
    MenuTable changed = Menu();
    changed.entry[2].line = "Deeper||TAVREN|TWO.TMX";
    EXPECT_NE(MenuFingerprint(changed, 1), base);
    changed = Menu();
    changed.count = 2;  // an item less
    EXPECT_NE(MenuFingerprint(changed, 1), base);
    // Text moved from one item to the next is another menu.
    changed = Menu();
    changed.entry[1].line = "Stay||X|D";
    changed.entry[2].line = "eeper||TAVREN|TWO.TMU";
    EXPECT_NE(MenuFingerprint(changed, 1), base);
    EXPECT_EQ(MenuFingerprint(Menu(), 1), base);
}

}  // namespace
}  // namespace shelltest
