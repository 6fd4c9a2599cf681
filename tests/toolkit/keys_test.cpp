#include "toolkit/keys.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/keys.h"
#include "toolkit_fixture.h"

namespace {

using KeysTest = ToolkitTest;

TEST_F(KeysTest, KeysAndButtonsComeInTheOrderTheyWait) {
    AttachMouse();
    tk::SetTwoButtonDetection(true);
    ASSERT_TRUE(pc::BiosPushKey(0x1E61));
    Click(9, 9, 0);
    // A press under way keeps the keys waiting until its release.
    EXPECT_EQ(tk::ReadKeyOrButton(), tk::kLeftButtonKey);
    int col = 0, row = 0;
    tk::LastButtonCell(col, row);
    EXPECT_EQ(col, 9);
    EXPECT_EQ(row, 9);
    EXPECT_EQ(tk::ReadKeyOrButton(), 0x1E61);
    EXPECT_EQ(tk::ReadKeyOrButton(), keys::kEsc);  // nothing more can come
}

TEST_F(KeysTest, WithoutAMouseOnlyKeysCome) {
    ASSERT_TRUE(pc::BiosPushKey(keys::kUp));
    EXPECT_EQ(tk::ReadKeyOrButton(), keys::kUp);
    EXPECT_EQ(tk::ReadKeyWord(), keys::kEsc);
}

// Ctrl+Break ends the program while the check is on (in a child: it exits).
TEST_F(KeysTest, BreakKeyStopsTheProgramOnlyWhileTheCheckIsOn) {
    for (bool check : {true, false}) {
        ASSERT_TRUE(pc::BiosPushKey(0x0000));
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            tk::SetBreakCheck(check);
            uint16_t word = tk::ReadKeyWord();
            _exit(word == 0 ? 7 : 8);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), check ? tk::kBreakExitCode : 7);
        pc::BiosFlushKeys();
    }
}

}  // namespace
