// The real TAVGEN program with its output going to a pipe, as in a script.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "generator_fixture.h"

namespace {

TEST_F(GeneratorTest, ProgramWritesPlainLinesWhenOutputIsNoTerminal) {
    Program("c/UTIL/LS.EXE");
    Program("d/ED.EXE");
    Table({"MENU|Main menu|TAVREN", "CMD|LS.EXE|List|ls", "CMD|ED.EXE|Editor|ed"});
    std::string command = "cd '" + Host("inst") + "' && env -u TAVPC_FD TAVPC='C=" + Host("c") +
                          ";D=" + Host("d") + ";W=" + Host("inst") + "' " TAV_BIN_DIR "/TAVGEN </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(out,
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
    std::string command = "cd '" + Host("inst") + "' && env -u TAVPC_FD TAVPC='C=" + Host("c") +
                          ";W=" + Host("inst") + "' " TAV_BIN_DIR "/TAVGEN </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(out, "TAVGEN: Error in line 2. Unknown record type - FOO\n");
}

}  // namespace
