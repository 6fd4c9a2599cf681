// The shell's side of the editor: which keys call it, where, and the menu drawn anew from its file
// when a command changed it.
#include <string>
#include <vector>

#include "editor/state.h"
#include "pc/speaker.h"
#include "shell_fixture.h"
#include "tests/editor/keyscript.h"

namespace shelltest {
namespace {

class ShellEditorTest : public ShellTest {
   protected:
    void SetUp() override {
        ShellTest::SetUp();
        Editor() = EditorState();
        WriteMenu("TAVREN.TMU", {"Main", "Alpha||A|", "Beta||B|"});
        Start();
    }
    std::string File(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Several keys at once: a command and what its dialog is to get.
    bool PressAll(uint16_t command, const char* dialog) {
        EXPECT_TRUE(pc::BiosPushKey(command));
        for (uint16_t k : keyscript::Script(dialog)) EXPECT_TRUE(pc::BiosPushKey(k));
        return Run();
    }
    std::string WindowTitleRow() { return Text(MenuWindowCorners(1).left, MenuWindowCorners(1).top, 37); }
};

TEST_F(ShellEditorTest, ShiftAndAltFunctionKeysRunTheCommands) {
    struct Case {
        uint16_t key;
        const char* dialog;
        std::string file;
        int entries;
    };
    const Case cases[] = {
        {ShiftF(1), "X<Enter>", "XMain\r\nAlpha||A|\r\nBeta||B|\r\n", 3},
        {AltF(1), "Y<Enter>", "YXMain\r\nAlpha||A|\r\nBeta||B|\r\n", 3},
        {ShiftF(4), "N<Enter>", "YXMain\r\nN||||\r\nAlpha||A|\r\nBeta||B|\r\n", 4},
        {AltF(4), "O<Enter>", "YXMain\r\nO||||\r\nN||||\r\nAlpha||A|\r\nBeta||B|\r\n", 5},
        {ShiftF(3), "P<Enter>", "YXMain\r\nPO||||\r\nN||||\r\nAlpha||A|\r\nBeta||B|\r\n", 5},
        {AltF(3), "Q<Enter>", "YXMain\r\nQPO||||\r\nN||||\r\nAlpha||A|\r\nBeta||B|\r\n", 5},
        {ShiftF(2), "y", "YXMain\r\nN||||\r\nAlpha||A|\r\nBeta||B|\r\n", 4},
        {AltF(2), "y", "YXMain\r\nAlpha||A|\r\nBeta||B|\r\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key);
        PressAll(c.key, c.dialog);
        EXPECT_EQ(File("TAVREN.TMU"), c.file);
        EXPECT_EQ(Menu().count, c.entries);
        EXPECT_EQ(Menu().bar, 1);  // drawn anew: the bar on entry 1
        EXPECT_EQ(WindowCount(), 1);
        EXPECT_EQ(Stack().title[1], c.file.substr(0, c.file.find('\r')));
    }
}

TEST_F(ShellEditorTest, TheMenuIsDrawnAnewOnlyWhenItChanged) {
    Press(kDown);
    ASSERT_EQ(Menu().bar, 2);
    PressAll(ShiftF(1), "<Esc>");
    EXPECT_EQ(Menu().bar, 2);  // the menu stayed as it was
    FrameDrawn last = FrameDrawnAt(FramesDrawn() - 1);
    EXPECT_EQ(last.top, 6);  // the editor's dialog was the last window drawn
    EXPECT_EQ(last.left, 44);
    PressAll(ShiftF(1), "Z<Enter>");
    EXPECT_EQ(Menu().bar, 1);
    EXPECT_NE(WindowTitleRow().find(" ZMain "), std::string::npos);
    EXPECT_EQ(Ch(1, 25), 'S');  // the status lines are the shell's again
    EXPECT_EQ(Text(1, 25, 8), "Shift/F1");
}

TEST_F(ShellEditorTest, DeleteAndEditPassOverTheExitEntry) {
    Press(kDown);
    Press(kDown);
    ASSERT_EQ(Menu().bar, Menu().count);
    for (uint16_t key : {ShiftF(2), ShiftF(3), AltF(2), AltF(3)}) {
        PressAll(key, "y");
        EXPECT_EQ(File("TAVREN.TMU"), "Main\r\nAlpha||A|\r\nBeta||B|\r\n");
        EXPECT_EQ(Menu().bar, Menu().count);
    }
    // Insert there appends.
    PressAll(ShiftF(4), "Z<Enter>");
    EXPECT_EQ(File("TAVREN.TMU"), "Main\r\nAlpha||A|\r\nBeta||B|\r\nZ||||\r\n");
}

// Another program changed the menu file after the shell drew it: the bar's number no longer names
// the item the user sees, so no command changes anything; the menu is drawn anew from the file,
// with a beep, and the user chooses again.
TEST_F(ShellEditorTest, ACommandOnAMenuChangedUnderTheShellChangesNothing) {
    const std::string now = "Main\r\nTwo||B|\r\nThree||C|\r\n";
    for (uint16_t command : {ShiftF(2), ShiftF(3), ShiftF(4), ShiftF(1)}) {
        SCOPED_TRACE(command);
        WriteMenu("TAVREN.TMU", {"Main", "One||A|", "Two||B|", "Three||C|"});
        Start();
        ASSERT_EQ(ItemTitle(1), "One");
        Press(kDown);  // the bar on Two
        WriteMenu("TAVREN.TMU", {"Main", "Two||B|", "Three||C|"});
        pc::SpeakerClearRecord();
        int beeps = 0;
        PressAll(command, "");
        for (const pc::ToneEvent& e : pc::SpeakerRecord()) beeps += e.frequency == 856;
        EXPECT_EQ(File("TAVREN.TMU"), now);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(WindowCount(), 1);  // no dialog: the menu drawn anew from the file
        EXPECT_EQ(Menu().count, 3);
        EXPECT_EQ(ItemTitle(1), "Two");
        EXPECT_EQ(Menu().bar, 1);
    }
    // Chosen again on the menu as it is now, the command acts on the item under the bar.
    Press(kDown);
    PressAll(ShiftF(2), "y");
    EXPECT_EQ(File("TAVREN.TMU"), "Main\r\nTwo||B|\r\n");
}

// The same file as it was read, whatever was not shown of it: a command acts.
TEST_F(ShellEditorTest, ChangesTheShellDoesNotShowDoNotStopACommand) {
    // Behind the tenth item, and a line with an empty item title, which the shell passes over.
    std::initializer_list<std::string> lines = {"Main", "Alpha||A|", "Beta||B|"};
    WriteMenu("TAVREN.TMU", lines);
    std::ofstream(dir_ / "TAVREN.TMU", std::ios::app | std::ios::binary) << "|hidden|\r\n";
    PressAll(ShiftF(3), "X<Enter>");
    EXPECT_EQ(File("TAVREN.TMU"), "Main\r\nXAlpha||A||\r\nBeta||B|\r\n|hidden|\r\n");
}

TEST_F(ShellEditorTest, ASubMenuIsEditedInItsOwnFile) {
    WriteMenu("TAVREN.TMU", {"Main", "Sub||TAVREN|SUB.TMU"});
    WriteMenu("SUB.TMU", {"Sub menu", "Inner||I|"});
    Start();
    ASSERT_EQ(ItemTitle(1), "Sub");
    Press(F(1));
    ASSERT_EQ(Stack().level, 2);
    PressAll(ShiftF(4), "N<Enter>");
    EXPECT_EQ(File("SUB.TMU"), "Sub menu\r\nN||||\r\nInner||I|\r\n");
    EXPECT_EQ(Stack().level, 2);
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_EQ(Menu().count, 3);
    Press(kEsc);
    EXPECT_EQ(Stack().level, 1);
    EXPECT_EQ(WindowCount(), 1);
}

}  // namespace
}  // namespace shelltest
