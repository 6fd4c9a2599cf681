// The four commands on small menu files, the resulting bytes checked.
#include <string>
#include <vector>

#include "editor_fixture.h"

using namespace screen;

namespace edtest {
namespace {

// A title line and three items, whose fields are title, directory, command and parameters with a
// bar between them. The third is a link to another menu and has no closing bar. An item that is
// saved gets one, so a bar missing there shows that the line was left as it was.
const std::string kMenu = "Main\r\nEdit|C:\\ED|ED|x|\r\nList||LS|-l|\r\nTools||TAVREN|TOOLS.TMU\r\n";

class CommandTest : public EditorTest {
   protected:
    void SetUp() override {
        EditorTest::SetUp();
        Write("TAVREN.TMU", kMenu);
    }
    // One command on a fresh copy of kMenu per case, the file's bytes checked afterwards.
    struct CommandCase {
        const char* name;
        // Items count from 1. For an insert, 4 stands behind the last of the three.
        int slot;
        const char* keys;
        // What Edit has to return. It can be true although the bytes stay the same, as with N on
        // the Yes/No field of an item without the marker.
        bool changed;
        std::string after;
    };
    void RunCases(char command, const std::vector<CommandCase>& cases) {
        for (const CommandCase& c : cases) {
            SCOPED_TRACE(c.name);
            Write("TAVREN.TMU", kMenu);
            Keys(c.keys);
            EXPECT_EQ(Edit(command, c.slot), c.changed);
            EXPECT_EQ(Read("TAVREN.TMU"), c.after);
            // Every scripted key has to be used up; a command that ended too early would leave
            // some behind.
            EXPECT_FALSE(KeysLeft());
            // The folder holds the menu file alone, so neither a save nor a cancelled command
            // leaves another file behind.
            EXPECT_EQ(Files(), (std::vector<std::string>{"TAVREN.TMU"}));
        }
    }
};

TEST_F(CommandTest, ChangeTitle) {
    struct Case {
        const char* name;
        const char* keys;
        bool changed;
        std::string title;
    };
    const Case cases[] = {
        {"typed in front", "My <Enter>", true, "My Main"},
        {"Enter without a change", "<Enter>", false, "Main"},
        {"Esc restores", "X<Esc>", false, "Main"},
        {"Del of every character", "<Del*4><Enter>", true, ""},
        {"the left button is not there: keys only", "<Right*4>s<Enter>", true, "Mains"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("TAVREN.TMU", kMenu);
        ino_t before = Inode("TAVREN.TMU");
        Keys(c.keys);
        EXPECT_EQ(Edit('1', 1), c.changed);
        // Skips the four letters of "Main": the line end and the items have to follow the new
        // title unchanged.
        EXPECT_EQ(Read("TAVREN.TMU"), c.title + kMenu.substr(4));
        if (!c.changed) {
            // The same inode shows that no new file has taken the old one's place, which equal
            // bytes alone would not tell.
            EXPECT_EQ(Inode("TAVREN.TMU"), before);  // not written at all
        }
        EXPECT_EQ(Files(), (std::vector<std::string>{"TAVREN.TMU"}));
        EXPECT_EQ(WindowCount(), 0);
    }
}

TEST_F(CommandTest, ATitleLongerThanTheFieldStaysWholeUnlessEdited) {
    std::string title = "A title much longer than sixteen characters";
    Write("TAVREN.TMU", title + "\r\nA\r\n");
    Keys("<Enter>");
    EXPECT_FALSE(Edit('1', 1));
    // Deletes the blank behind the "A". Only the edited place changes; the part of the title
    // beyond the 16 columns of the field is written back whole.
    Keys("<Right><Del><Enter>");
    EXPECT_TRUE(Edit('1', 1));
    EXPECT_EQ(Read("TAVREN.TMU"), "Atitle much longer than sixteen characters\r\nA\r\n");
}

// Starts with the picture of the Enter key in code page 437. Shown from column 25, the parts begin
// at 25, at 25 + 7 + 15 = 47 for "Esc" and at 47 + 8 + 14 = 69 for "?". The attribute checks in
// the title dialog's test use these columns, so a change of the spacing here has to be made there
// too.
std::string KeyLine() {
    return "\x11\xC4\xD9 End" + std::string(15, ' ') + "Esc Quit" + std::string(14, ' ') + "? Help";
}

TEST_F(CommandTest, TitleDialogAndKeyLine) {
    // With the probe in place each "?" leaves one snapshot of the screen as it was when the viewer
    // was started. That is how a test sees a dialog that is closed again when Edit returns.
    UseViewerProbe();
    Keys("?<Esc>");
    EXPECT_FALSE(Edit('1', 1));
    std::vector<Snapshot> shots = Snapshots();
    ASSERT_EQ(shots.size(), 1u);
    const Snapshot& s = shots[0];
    EXPECT_EQ(s.tail, "TAVED1.HLP");
    EXPECT_EQ(s.Text(DialogCol(1), DialogRow(1), 25), std::string(25, ' '));
    EXPECT_EQ(s.At(DialogCol(1), DialogRow(1)), 0x1F);
    EXPECT_EQ(s.At(DialogCol(25), DialogRow(5)), 0x1F);
    // The dialog is 25 columns wide, so column 26 is the first one outside it and must not have
    // its colour.
    EXPECT_NE(s.At(DialogCol(26), DialogRow(1)), 0x1F);
    EXPECT_EQ(s.At(DialogCol(-1), DialogRow(2)), 0x00);  // the shadow, two columns on the left
    EXPECT_EQ(s.Text(DialogCol(2), DialogRow(3), 6), "Title:");
    EXPECT_EQ(s.At(DialogCol(2), DialogRow(3)), 0x10);
    EXPECT_EQ(s.Text(DialogCol(9), DialogRow(3), 16), "Main" + std::string(12, ' '));
    EXPECT_EQ(s.At(DialogCol(9), DialogRow(3)), 0x5F);
    // The field is 16 columns wide, from 9 to 24; its colour reaches the last one although "Main"
    // fills only four.
    EXPECT_EQ(s.At(DialogCol(24), DialogRow(3)), 0x5F);
    EXPECT_EQ(s.Text(1, 24, 24), std::string(24, ' '));
    EXPECT_EQ(s.Text(25, 24, int(KeyLine().size())), KeyLine());
    // The keys are yellow on blue, 1Eh, and the words that explain them white on blue, 1Fh.
    EXPECT_EQ(s.At(25, 24), 0x1E);
    EXPECT_EQ(s.At(28, 24), 0x1F);
    EXPECT_EQ(s.At(47, 24), 0x1E);
    EXPECT_EQ(s.At(69, 24), 0x1E);
    EXPECT_EQ(s.At(1, 24), 0x1F);
    EXPECT_EQ(s.Text(1, 25, 32), "Enter or modify the menu title. ");
    EXPECT_EQ(s.At(1, 25), 0x2F);
    // The help line's colour runs to the end of the row, far behind the text.
    EXPECT_EQ(s.At(80, 25), 0x2F);
    EXPECT_EQ(WindowCount(), 0);  // the dialog closed again
}

TEST_F(CommandTest, DialogsOpenAtRowSixColumnFortyFour) {
    // What is on the screen while the dialog waits: looked at from the help key's attempt to
    // run the viewer, which cannot be started here, so the test reads the screen afterwards by
    // leaving the dialog open: the window count tells it is there until the command ends.
    Keys("<Esc>");
    int framesBefore = FramesDrawn();
    Edit('1', 1);
    // A frame drawn since the count was taken shows that this command opened a dialog. Without the
    // stop here, the next line could ask for a frame left from before, or for number -1.
    ASSERT_GT(FramesDrawn(), framesBefore);
    FrameDrawn last = FrameDrawnAt(FramesDrawn() - 1);
    EXPECT_EQ(last.top, 6);
    EXPECT_EQ(last.left, 44);
    EXPECT_EQ(last.height, 5);
    EXPECT_EQ(last.width, 25);
    framesBefore = FramesDrawn();
    Keys("n");
    Edit('2', 1);
    last = FrameDrawnAt(FramesDrawn() - 1);
    EXPECT_EQ(last.top, 6);
    EXPECT_EQ(last.left, 44);
    EXPECT_EQ(last.height, 4);
    EXPECT_EQ(last.width, 23);
    Keys("<Esc>");
    Edit('3', 1);
    last = FrameDrawnAt(FramesDrawn() - 1);
    // The item form opens with ten rows: four fields with their labels and the Yes/No line.
    EXPECT_EQ(last.height, 10);
    EXPECT_EQ(last.width, 32);
}

TEST_F(CommandTest, Delete) {
    // Only Y or y deletes; any other key listed here counts as no. In the last case "x" is the
    // answer and the Y behind it must not be taken as a second one. RunCases then finds no key
    // left.
    const std::vector<CommandCase> cases = {
        {"Y deletes", 2, "Y", true, "Main\r\nEdit|C:\\ED|ED|x|\r\nTools||TAVREN|TOOLS.TMU\r\n"},
        {"y deletes", 1, "y", true, "Main\r\nList||LS|-l|\r\nTools||TAVREN|TOOLS.TMU\r\n"},
        {"the last item", 3, "y", true, "Main\r\nEdit|C:\\ED|ED|x|\r\nList||LS|-l|\r\n"},
        {"N cancels", 2, "N", false, kMenu},
        {"Enter cancels", 2, "<Enter>", false, kMenu},
        {"an extended key cancels", 2, "<Del>", false, kMenu},
        {"keys behind the answer are thrown away", 2, "xy<Down>Y", false, kMenu},
    };
    RunCases('2', cases);
}

TEST_F(CommandTest, DeleteOnSlotTenEmptiesOnlySlotTen) {
    std::string menu = "M\r\n";
    for (int i = 1; i <= 10; ++i) menu += "I" + std::to_string(i) + "\r\n";
    Write("TAVREN.TMU", menu);
    Keys("y");
    EXPECT_TRUE(Edit('2', 10));
    // The last line, "I10" and its line end, is five bytes long; the nine items before it stay as
    // they were.
    EXPECT_EQ(Read("TAVREN.TMU"), menu.substr(0, menu.size() - 5));
}

TEST_F(CommandTest, EditItem) {
    struct Case {
        const char* name;
        int slot;
        const char* keys;
        bool changed;
        std::string line;  // slot's line afterwards
    };
    // The form's fields are title, directory, command, parameters and Yes/No, and typing goes in
    // front of what is there. Y replaces the parameters with "?", while N leaves parameters that
    // are not the marker as they are. Down and Up stop at the last and the first field, so six
    // Downs still end on Yes/No.
    const Case cases[] = {
        {"Enter without a change writes nothing", 1, "<Enter>", false, "Edit|C:\\ED|ED|x|"},
        {"Esc after typing writes nothing", 1, "Q<Down>D<Esc>", false, "Edit|C:\\ED|ED|x|"},
        {"the title", 1, "Q<Enter>", true, "QEdit|C:\\ED|ED|x|"},
        {"the directory", 1, "<Down><Del*2><Enter>", true, "Edit|\\ED|ED|x|"},
        {"Up on the first field stays there", 1, "<Up*2>Q<Enter>", true, "QEdit|C:\\ED|ED|x|"},
        {"the parameters", 2, "<Down*3><Del*2><Enter>", true, "List||LS||"},
        {"N on the Yes/No field marks a change", 2, "<Down*4>n<Enter>", true, "List||LS|-l|"},
        {"Y sets the prompt marker", 2, "<Down*4>y<Enter>", true, "List||LS|?|"},
        {"Down stops on the Yes/No field", 1, "<Down*6>Y<Enter>", true, "Edit|C:\\ED|ED|?|"},
        {"an empty title is written too", 2, "<Del*4><Enter>", true, "||LS|-l|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("TAVREN.TMU", kMenu);
        Keys(c.keys);
        EXPECT_EQ(Edit('3', c.slot), c.changed);
        std::string lines[] = {"Edit|C:\\ED|ED|x|", "List||LS|-l|", "Tools||TAVREN|TOOLS.TMU"};
        // Slots count from 1 and the array from 0. The other two lines are expected byte for byte,
        // the third still without a closing bar.
        lines[c.slot - 1] = c.line;
        EXPECT_EQ(Read("TAVREN.TMU"), "Main\r\n" + lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n");
        EXPECT_EQ(Files(), (std::vector<std::string>{"TAVREN.TMU"}));
    }
}

TEST_F(CommandTest, NoOnAPromptLeavesASingleBlank) {
    Write("TAVREN.TMU", "M\r\nAsk||ED|?|\r\n");
    Keys("<Down*4>N<Enter>");
    EXPECT_TRUE(Edit('3', 1));
    // The blank takes the place of the "?", so the parameter field does not become empty.
    EXPECT_EQ(Read("TAVREN.TMU"), "M\r\nAsk||ED| |\r\n");
}

TEST_F(CommandTest, Insert) {
    const std::string a = "Edit|C:\\ED|ED|x|\r\n", b = "List||LS|-l|\r\n", c3 = "Tools||TAVREN|TOOLS.TMU\r\n";
    // The new item takes the slot and the one that was there moves down. It is written with all
    // its fields, empty ones too: a title alone gives "New||||". A form left without typing
    // inserts nothing, even with Enter.
    const std::vector<CommandCase> cases = {
        {"at the bar", 2, "New<Enter>", true, "Main\r\n" + a + "New||||\r\n" + b + c3},
        {"at the first", 1, "N<Down*2>c<Enter>", true, "Main\r\nN||c||\r\n" + a + b + c3},
        {"on the exit entry: behind the last", 4, "Z<Enter>", true, "Main\r\n" + a + b + c3 + "Z||||\r\n"},
        {"Esc: nothing", 2, "N<Esc>", false, kMenu},
        {"Enter without typing: nothing", 2, "<Enter>", false, kMenu},
        {"the prompt", 1, "P<Down*2>p<Down*2>y<Enter>", true, "Main\r\nP||p|?|\r\n" + a + b + c3},
    };
    RunCases('4', cases);
}

TEST_F(CommandTest, ItemFormInTheProgramLayout) {
    UseViewerProbe();
    // One "?" on each of the five fields, so snapshot n shows the form with field n being edited.
    // The Esc at the end leaves the file alone.
    Keys("?<Down>?<Down>?<Down>?<Down>?<Esc>");
    EXPECT_FALSE(Edit('3', 1));
    std::vector<Snapshot> shots = Snapshots();
    ASSERT_EQ(shots.size(), 5u);
    const char* help[] = {
        "Enter the function description that will appear in the menu.",
        "Enter the directory that contains the command to be excuted.",
        "Enter the command to be executed or TAVREN to link to another menu.",
        "Enter the parameter string to be passed to the command.",
        "If you want Tavren to ask the user for parameters enter Y, otherwise enter N.",
    };
    for (int field = 1; field <= 5; ++field) {
        SCOPED_TRACE(field);
        const Snapshot& s = shots[size_t(field - 1)];
        EXPECT_EQ(s.tail, "TAVED3.HLP");
        std::string text = help[field - 1];
        // The blank behind the text shows that a longer line before it was wiped: the text for the
        // command is longer than the one for the parameters that follows it.
        EXPECT_EQ(s.Text(1, 25, int(text.size()) + 1), text + " ");
        EXPECT_EQ(s.At(1, 25), 0x2F);
        EXPECT_EQ(s.Text(1, 24, 17), "      \x18\x19 Move Bar");
        // The arrows in columns 7 and 8 have the key colour; "Move Bar" starts in column 10 in the
        // colour of the words.
        EXPECT_EQ(s.At(7, 24), 0x1E);
        EXPECT_EQ(s.At(10, 24), 0x1F);
        EXPECT_EQ(s.Text(25, 24, int(KeyLine().size())), KeyLine());
        EXPECT_EQ(s.Text(DialogCol(2), DialogRow(3), 10), "Directory:");
        EXPECT_EQ(s.At(DialogCol(2), DialogRow(3)), 0x10);
        EXPECT_EQ(s.Text(DialogCol(2), DialogRow(5), 8), "Command:");
        EXPECT_EQ(s.Text(DialogCol(2), DialogRow(7), 11), "Parameters:");
        EXPECT_EQ(s.Text(DialogCol(2), DialogRow(9), 22), "Prompt for parameters?");
        EXPECT_EQ(s.At(DialogCol(2), DialogRow(9)), 0x10);
        EXPECT_EQ(s.Text(DialogCol(2), DialogRow(2), 30), "Edit" + std::string(26, ' '));
        EXPECT_EQ(s.Text(DialogCol(2), DialogRow(4), 30), "C:\\ED" + std::string(25, ' '));
        EXPECT_EQ(s.Text(DialogCol(2), DialogRow(6), 30), "ED" + std::string(28, ' '));
        EXPECT_EQ(s.Text(DialogCol(2), DialogRow(8), 30), "x" + std::string(29, ' '));
        // The field being edited is white on magenta, the others white on blue.
        for (int f = 1; f <= 4; ++f) {
            EXPECT_EQ(s.At(DialogCol(2), DialogRow(2 * f)), f == field ? 0x5F : 0x1F) << "field " << f;
            EXPECT_EQ(s.At(DialogCol(31), DialogRow(2 * f)), f == field ? 0x5F : 0x1F) << "field " << f;
        }
        EXPECT_EQ(s.Text(DialogCol(26), DialogRow(9), 2), "No");
        EXPECT_EQ(s.At(DialogCol(26), DialogRow(9)), field == 5 ? 0x5F : 0x1F);
    }
}

TEST_F(CommandTest, ItemFormInTheLinkLayout) {
    UseViewerProbe();
    // Three Downs reach the fourth field; one more stays there, so both snapshots have to look
    // alike.
    Keys("<Down*3>?<Down>?<Esc>");
    EXPECT_FALSE(Edit('3', 3));
    std::vector<Snapshot> shots = Snapshots();
    ASSERT_EQ(shots.size(), 2u);
    for (const Snapshot& s : shots) {
        EXPECT_EQ(s.Text(DialogCol(2), DialogRow(7), 11), "Menu:      ");
        // These 28 cells cover the place of the question and of its Yes or No, which a link does
        // not have.
        EXPECT_EQ(s.Text(DialogCol(2), DialogRow(9), 28), std::string(28, ' '));
        EXPECT_EQ(s.Text(DialogCol(2), DialogRow(8), 30), "TOOLS.TMU" + std::string(21, ' '));
        EXPECT_EQ(s.At(DialogCol(2), DialogRow(8)), 0x5F);  // still the menu field: there is no fifth
        EXPECT_EQ(s.Text(1, 25, 74),
                  "Enter menu name or leave it blank and Tavren will generate an empty menu. ");
    }
}

TEST_F(CommandTest, ItemFormWithThePromptMarker) {
    Write("TAVREN.TMU", "M\r\nAsk||ED|?|\r\n");
    UseViewerProbe();
    // The first snapshot is taken on the title field, the second after three Downs on the
    // parameter field.
    Keys("?<Down*3>?<Esc>");
    EXPECT_FALSE(Edit('3', 1));
    std::vector<Snapshot> shots = Snapshots();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].Text(DialogCol(26), DialogRow(9), 3), "Yes");
    EXPECT_EQ(shots[0].At(DialogCol(26), DialogRow(9)), 0x1F);
    EXPECT_EQ(shots[0].Text(DialogCol(2), DialogRow(8), 30), std::string(30, ' '));  // drawn blank
    // In the field itself the marker shows while it is edited.
    EXPECT_EQ(shots[1].Text(DialogCol(2), DialogRow(8), 30), "?" + std::string(29, ' '));
}

TEST_F(CommandTest, AnInsertStartsWithEmptyFields) {
    UseViewerProbe();
    Keys("?<Esc>");
    // Slot 2 holds the item "List"; the insert form must show none of its fields.
    EXPECT_FALSE(Edit('4', 2));
    std::vector<Snapshot> shots = Snapshots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].tail, "TAVED4.HLP");
    for (int f = 1; f <= 4; ++f)
        EXPECT_EQ(shots[0].Text(DialogCol(2), DialogRow(2 * f), 30), std::string(30, ' '));
    EXPECT_EQ(Read("TAVREN.TMU"), kMenu);
}

TEST_F(CommandTest, TheLinkKeywordInAnyCaseMakesALinkWithANewEmptyMenu) {
    Write("TAV1.TMU", "Taken\r\n");
    // Once the command is the keyword the form has the link layout, so the second of the last two
    // Downs stays on the menu field. It is left empty, which asks for a new menu.
    Keys("Sub<Down*2>taVren<Down*2><Enter>");
    EXPECT_TRUE(Edit('4', 1));
    // TAV1.TMU is taken, so the link gets the next number. The keyword is stored in capitals, and
    // the new menu file holds only the item's title as its own.
    EXPECT_EQ(Read("TAVREN.TMU"), "Main\r\nSub||TAVREN|TAV2.TMU|\r\n" + kMenu.substr(6));
    EXPECT_EQ(Read("TAV1.TMU"), "Taken\r\n");
    EXPECT_EQ(Read("TAV2.TMU"), "Sub\r\n");
}

TEST_F(CommandTest, ALinkWithoutAMenuNameGetsOneEvenWhenNothingElseChanged) {
    Write("TAVREN.TMU", "M\r\nSub||TAVREN|\r\n");
    Keys("<Enter>");
    // Nothing was typed, yet the result is true: the generated name has changed the item, so it is
    // written.
    EXPECT_TRUE(Edit('3', 1));
    EXPECT_EQ(Read("TAVREN.TMU"), "M\r\nSub||TAVREN|TAV1.TMU|\r\n");
    EXPECT_EQ(Read("TAV1.TMU"), "Sub\r\n");
}

TEST_F(CommandTest, ProductWordInMixedCaseBecomesTheKeywordWhenTheItemIsSaved) {
    Write("TAVREN.TMU", "M\r\nSub||Tavren|S.TMU\r\n");
    Keys("<Enter>");
    EXPECT_FALSE(Edit('3', 1));  // the form shows the link, but nothing changed: nothing written
    EXPECT_EQ(Read("TAVREN.TMU"), "M\r\nSub||Tavren|S.TMU\r\n");
    // One typed letter is enough to have the whole line written anew, with the keyword in capitals
    // and a closing bar.
    Keys("A<Enter>");
    EXPECT_TRUE(Edit('3', 1));
    EXPECT_EQ(Read("TAVREN.TMU"), "M\r\nASub||TAVREN|S.TMU|\r\n");
}

TEST_F(CommandTest, HelpKeyPassesOverAMissingViewer) {
    // No probe is set here, so the viewer cannot start. The dialog goes on, and the "?" is not
    // typed into the title either.
    Keys("?A<Enter>");
    EXPECT_TRUE(Edit('1', 1));
    EXPECT_EQ(Read("TAVREN.TMU").substr(0, 7), "AMain\r\n");
}

TEST_F(CommandTest, HelpFilesFollowTheCommand) {
    UseViewerProbe();
    Keys("?<Esc>");
    Edit('1', 1);
    Keys("?<Esc>");
    Edit('3', 1);
    Keys("?<Esc>");
    Edit('4', 1);
    Keys("<Down*4>?<Esc>");
    Edit('3', 1);  // the Yes/No field opens it too
    // The snapshots of all four commands are kept in the order they were taken. The number in the
    // help file's name is that of the command, whichever field is being edited.
    std::vector<Snapshot> shots = Snapshots();
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(shots[0].tail, "TAVED1.HLP");
    EXPECT_EQ(shots[1].tail, "TAVED3.HLP");
    EXPECT_EQ(shots[2].tail, "TAVED4.HLP");
    EXPECT_EQ(shots[3].tail, "TAVED3.HLP");
}

TEST_F(CommandTest, UnknownCommandDoesNothing) {
    Keys("y");
    EXPECT_FALSE(Edit('5', 1));
    // The key is still waiting: an unknown command opens no dialog that would have read it.
    EXPECT_TRUE(KeysLeft());
    EXPECT_EQ(Read("TAVREN.TMU"), kMenu);
}

}  // namespace
}  // namespace edtest
