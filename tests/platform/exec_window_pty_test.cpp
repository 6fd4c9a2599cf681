// A host program in a window, on a real terminal: a paste much larger than the pseudo-terminal
// holds, into a program that writes while it is fed, arrives whole, and neither side waits for
// the other.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/pty_program.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(ExecWindowOnATerminal, ALargePasteIntoAProgramThatWritesArrivesWhole) {
    TempFolder folder("tavwindow");
    // It writes a lot before it reads, and counts what it then reads.
    folder.MakeProgram("FEED.COM",
                       "#!/bin/sh\n"
                       "stty raw -echo\n"
                       "seq 1 50000\n"
                       "n=$(head -c 200000 | wc -c)\n"
                       "echo \"got $n bytes\" > got.txt\n");
    ptytest::PtyOptions options;
    options.env = {{"TAVPC", "C=" + folder.Path() + ";pace=off;cd=C:\\"}};
    ptytest::PtyProgram program({TAV_BIN_DIR "/../test-programs/window_run", "C:\\FEED.COM"}, options);
    ASSERT_TRUE(program.started());
    std::string paste;
    while (paste.size() < 200000) paste += "a line of pasted text, long enough to fill the queue\r";
    paste.resize(200000);
    ASSERT_TRUE(program.Send(paste, 20000)) << "the paste was not taken";
    ASSERT_TRUE(program.Wait(20000)) << "the program and its window never ended";
    std::string got;
    FILE* f = fopen(folder.Host("got.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[64] = {};
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    fclose(f);
    EXPECT_STREQ(line, "got 200000 bytes\n");
}

}  // namespace
