// The real TAVGEN program with its output going to a pipe, as in a script.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "generator_fixture.h"

namespace {

struct ProgramRun {
    std::string out, error;
    int status;
};

// TAVGEN run in the installation folder with the given drive map and arguments, its output read
// from a pipe, its standard error from a file.
ProgramRun RunTavgen(const std::string& installation, const std::string& drives,
                     const std::string& args = "") {
    const std::string errorFile = installation + "/../tavgen.err";
    std::string command = "cd '" + installation + "' && env -u TAVPC_FD TAVPC='" + drives +
                          ";W=" + installation + "' " TAV_BIN_DIR "/TAVGEN " + args + " </dev/null 2>'" +
                          errorFile + "'";
    ProgramRun run{"", "", -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    run.status = pclose(pipe);
    std::ifstream in(errorFile, std::ios::binary);
    run.error.assign(std::istreambuf_iterator<char>(in), {});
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

// A failure ends with a status that says so: a table that is not there or has an error is 1.
TEST_F(GeneratorTest, ProgramReportsATableFailureWithItsExitStatus) {
    ProgramRun run = RunTavgen(Host("inst"), "C=" + Host("c"));
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_EQ(run.out, "TAVGEN: Unable to open file 'TAVGEN.TBL'!\n");

    Table({"MENU|T|M", "FOO|bar"});
    run = RunTavgen(Host("inst"), "C=" + Host("c"));
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_EQ(run.out, "TAVGEN: Error in line 2. Unknown record type - FOO\n");
    EXPECT_EQ(run.error, "");
}

// A run takes no arguments: --help and --version answer, anything else gets the usage line, and
// none of them searches a disk or writes a file.
TEST_F(GeneratorTest, ProgramWithAnArgumentAnswersAndWritesNothing) {
    Program("c/UTIL/LS.EXE");
    Table({"MENU|Generated|TAVREN", "CMD|LS.EXE|List|ls"});
    const std::string own = "My own root\r\nMine||MINE|\r\n";
    WriteFile("inst/TAVREN.TMU", own);
    const std::string usage = "Usage: TAVGEN [--help | --version]\n";
    struct Case {
        std::string args;
        int status;
        std::string out, error;  // out: its first line
    };
    const Case cases[] = {
        {"--help", 0, usage, ""},
        {"--version", 0, "TAVGEN (Tavren Menus) " TAV_PROJECT_VERSION "\n", ""},
        {"--help --version", 0, usage, ""},
        {"--frobnicate", 2, "", "TAVGEN: unknown argument '--frobnicate'\n" + usage},
        {"go", 2, "", "TAVGEN: unknown argument 'go'\n" + usage},
        {"--help extra", 2, "", "TAVGEN: unknown argument 'extra'\n" + usage},
        {"''", 2, "", "TAVGEN: unknown argument ''\n" + usage},
    };
    for (const Case& c : cases) {
        ProgramRun run = RunTavgen(Host("inst"), "C=" + Host("c"), c.args);
        ASSERT_TRUE(WIFEXITED(run.status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(run.status), c.status) << c.args;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), c.out) << c.args;
        EXPECT_EQ(run.error, c.error) << c.args;
        EXPECT_EQ(Work("TAVREN.TMU"), own) << c.args;
        EXPECT_EQ(MenuFiles(), std::vector<std::string>{"TAVREN.TMU"}) << c.args;
    }
    // The help is a short one, for an 80-column terminal.
    ProgramRun help = RunTavgen(Host("inst"), "C=" + Host("c"), "--help");
    std::istringstream lines(help.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_LT(line.size(), 80u) << line;
    EXPECT_GT(count, 3);
    EXPECT_LT(count, 24);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
}

// A UTF-8 table's text goes out as it was written, characters without a glyph (the euro sign)
// included.
TEST_F(GeneratorTest, ProgramWritesTheTablesUtf8AsItIs) {
    Program("c/BIN/HTOP.EXE");
    WriteFile(
        "inst/TAVGEN.TBL",
        "MENU|Caf\xC3\xA9 \xE2\x82\xAC Men\xC3\xBC|TAVREN\nCMD|HTOP.EXE|Ht\xC3\xB6p \xE2\x82\xAC|htop\n");
    ProgramRun run = RunTavgen(Host("inst"), "C=" + Host("c"));
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.out,
              "Searching directory C:\\\n"
              "Searching directory C:\\BIN\n"
              "HTOP.EXE found. = Ht\xC3\xB6p \xE2\x82\xAC\n"
              "Searching directory D:\\\n"
              "Searching directory E:\\\n"
              "Searching directory F:\\\n"
              "TAVGEN: Writing Caf\xC3\xA9 \xE2\x82\xAC Men\xC3\xBC.\n");
}

}  // namespace
