// Another program writes the menu file while a dialog is open: its change stays, the command's is
// not saved, the editor beeps and the shell shows the menu as it is now. The help key runs a
// stand-in for the viewer that does the other program's write.
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace edtest {
namespace {

class OthersTest : public EditorTest {
   protected:
    // "?" runs a script of the shell in place of the viewer.
    void HelpRuns(const std::string& script) const {
        std::string text = "#!/bin/sh\ncd '" + dir_.string() + "' || exit 1\n" + script + "\n";
        Write("TAVREN.OV3", text);
        std::filesystem::permissions(Host("TAVREN.OV3"), std::filesystem::perms::owner_all);
    }
};

TEST_F(OthersTest, AChangeMadeWhileADialogIsOpenIsKept) {
    const std::string menu = "Main\r\nOne||A|\r\nTwo||B|\r\n";
    struct Case {
        const char* name;
        const char* other;  // what the other program does meanwhile
        std::string now;    // the file as it leaves it
    };
    const Case cases[] = {
        {"an item added", "printf 'Three||C|\\r\\n' >>TAVREN.TMU", menu + "Three||C|\r\n"},
        {"written in place with as many bytes", "printf 'Niam\\r\\nOne||A|\\r\\nTwo||B|\\r\\n' >TAVREN.TMU",
         "Niam\r\nOne||A|\r\nTwo||B|\r\n"},
        {"replaced by a copy of the same bytes", "cp TAVREN.TMU copy && mv copy TAVREN.TMU", menu},
        {"removed", "rm TAVREN.TMU", ""},
    };
    struct Command {
        char command;
        const char* keys;
    };
    const Command commands[] = {
        {'1', "X?<Enter>"}, {'3', "X?<Enter>"}, {'4', "New?<Enter>"}, {'4', "Sub<Down*2>TAVREN?<Enter>"}};
    for (const Case& c : cases) {
        for (const Command& k : commands) {
            SCOPED_TRACE(testing::Message() << c.name << ", command " << k.command << " " << k.keys);
            Write("TAVREN.TMU", menu);
            HelpRuns(c.other);
            pc::SpeakerClearRecord();
            Keys(k.keys);
            EXPECT_TRUE(Edit(k.command, 1));  // the shell draws the menu anew
            EXPECT_TRUE(message_.Empty());
            EXPECT_EQ(Beeps(), 1);
            if (c.now.empty()) {
                EXPECT_FALSE(Exists("TAVREN.TMU"));
            } else {
                EXPECT_EQ(Read("TAVREN.TMU"), c.now);
            }
            std::vector<std::string> left = Files();
            std::erase(left, "TAVREN.TMU");
            EXPECT_TRUE(left.empty()) << left.front();  // no temporary file, no new empty menu
        }
    }
}

TEST_F(OthersTest, AFileThatCameMeanwhileIsNotReplaced) {
    HelpRuns("printf 'Theirs\\r\\n' >NEW.TMU");
    Keys("Mine?<Enter>");
    EXPECT_TRUE(Edit('1', 1, "NEW.TMU"));
    EXPECT_EQ(Read("NEW.TMU"), "Theirs\r\n");
}

// A help viewer that changes nothing: the command saves as always.
TEST_F(OthersTest, AReadOfTheFileMeanwhileChangesNothing) {
    Write("TAVREN.TMU", "Main\r\nOne||A|\r\n");
    HelpRuns("cat TAVREN.TMU >/dev/null");
    Keys("X?<Enter>");
    EXPECT_TRUE(Edit('1', 1));
    EXPECT_EQ(Read("TAVREN.TMU"), "XMain\r\nOne||A|\r\n");
    EXPECT_EQ(Beeps(), 0);
}

}  // namespace
}  // namespace edtest
