// The real TAVGEN program with its output going to a pipe, as in a script.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "generator_fixture.h"

namespace {

// `status` is the raw wait status from pclose, to be opened with WIFEXITED and WEXITSTATUS, or -1
// when no pipe could be opened.
struct ProgramRun {
    std::string out;
    int status;
};

// TAVGEN run in the installation folder with the given drive map, its output read from a pipe.
ProgramRun RunTavgen(const std::string& installation, const std::string& drives) {
    // The paths stand in single quotes, so they must not hold one themselves. Only standard output
    // reaches the pipe.
    std::string command = "cd '" + installation + "' && env -u TAVPC_FD TAVPC='" + drives +
                          ";W=" + installation + "' " TAV_BIN_DIR "/TAVGEN </dev/null";
    ProgramRun run{"", -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // Reads to the end before pclose, so the child never blocks on a full pipe.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    run.status = pclose(pipe);
    return run;
}

TEST_F(GeneratorTest, ProgramWritesPlainLinesWhenOutputIsNoTerminal) {
    Program("c/UTIL/LS.EXE");
    Program("d/ED.EXE");
    Table({"MENU|Main menu|TAVREN", "CMD|LS.EXE|List|ls", "CMD|ED.EXE|Editor|ed"});
    ProgramRun run = RunTavgen(Host("inst"), "C=" + Host("c") + ";D=" + Host("d"));
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    // The whole output is compared: E: and F: are searched although the map lacks them and both
    // programs are already found, while W: is not.
    EXPECT_EQ(run.out,
              "Searching directory C:\\\n"
              "Searching directory C:\\UTIL\n"
              "LS.EXE found. = List\n"
              "Searching directory D:\\\n"
              "ED.EXE found. = Editor\n"
              "Searching directory E:\\\n"
              "Searching directory F:\\\n"
              "TAVGEN: Writing Main menu.\n");
    EXPECT_EQ(Work("TAVREN.TMU"), "Main menu\r\nList|C:\\UTIL|ls|\r\nEditor|D:\\|ed|\r\n");
}

TEST_F(GeneratorTest, ProgramReportsATableErrorAndEndsWithZero) {
    Table({"MENU|T|M", "FOO|bar"});
    ProgramRun run = RunTavgen(Host("inst"), "C=" + Host("c"));
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.out, "TAVGEN: Error in line 2. Unknown record type - FOO\n");
}

}  // namespace
