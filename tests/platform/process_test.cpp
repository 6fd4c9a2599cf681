// The program layer: parameters, heap budget, run-time error stop, exit and EXEC of children.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "pc/bios.h"
#include "pc/machine_state.h"
#include "program/program.h"
#include "tests/common/tempdir.h"

namespace {

// Reads the characters straight from video memory. A cell is two bytes with the character first,
// so row 3 starts at byte 3 * 80 * 2 = 480 and each step of 2 passes over the attribute. Trailing
// blanks are cut; on a blank row find_last_not_of gives npos, npos + 1 wraps to 0, and the result
// is empty.
std::string ScreenRow(int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += char(*pc::MemoryAt(pc::VideoBase() + uint32_t((row * 80 + c) * 2)));
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// A file that cannot be opened gives an empty string, so a child that wrote nothing shows up as a
// failed comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ProcessTest, CommandTailSplitsAtBlanksAsOnDos) {
    struct Case {
        const char* tail;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"TAVREN1.HLP", {"TAVREN1.HLP"}},
        {"*.TXT C:\\TAVREN", {"*.TXT", "C:\\TAVREN"}},
        {"  a \t b  c  ", {"a", "b", "c"}},
    };
    // Runs of blanks and tabs count as one separator, and an empty or blank tail gives no words at
    // all.
    for (const Case& c : cases) EXPECT_EQ(pc::SplitCommandTail(c.tail), c.words) << '"' << c.tail << '"';
}

TEST(ProcessTest, ParamStrSeesTheArgumentsJoinedAndSplitAgain) {
    TempDrive drive;
    char a0[] = "tavren", a1[] = "-123 456", a2[] = "  x", a3[] = "";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    // The count of 4 includes a0, which is no parameter. The other three join to a tail that
    // splits into -123, 456 and x: a1 gives two words, the blanks before x vanish and the empty a3
    // adds none.
    pc::StartProgram(4, argv, "TEST", 0);
    ASSERT_EQ(pc::ParamCount(), 3);
    EXPECT_EQ(pc::ParamStr(1), "-123");
    EXPECT_EQ(pc::ParamStr(2), "456");
    EXPECT_EQ(pc::ParamStr(3), "x");
    EXPECT_EQ(pc::ParamStr(4), "");
    EXPECT_EQ(pc::ParamStr(-1), "");
    // The program's own DOS name, worked out on demand: it leads back to this very file.
    std::string self = pc::ParamStr(0);
    // Checked first because substr(1, 2) throws on an empty string.
    ASSERT_GE(self.size(), 3u);
    EXPECT_EQ(self.substr(1, 2), ":\\") << self;
    std::string host;
    ASSERT_EQ(pc::ResolvePath(self.c_str(), host), 0) << self;
    struct stat found {};
    struct stat running {};
    ASSERT_EQ(stat(host.c_str(), &found), 0) << host;
    ASSERT_EQ(stat("/proc/self/exe", &running), 0);
    // Device and inode identify the file itself, however the two paths to it are spelled.
    EXPECT_TRUE(found.st_dev == running.st_dev && found.st_ino == running.st_ino) << self << " -> " << host;
    EXPECT_EQ(pc::ParamStr(0), self);
}

TEST(ProcessTest, EnvironmentBlockEndsWithAnEmptyString) {
    setenv("TAV_PROCESS_TEST", "value", 1);
    const char* const* block = pc::EnvironmentBlock();
    bool found = false;
    int n = 0;
    // The end is an entry whose first character is NUL, not a null pointer, so the loop looks into
    // each string.
    for (; block[n][0] != '\0'; ++n) found |= std::string(block[n]) == "TAV_PROCESS_TEST=value";
    EXPECT_TRUE(found);
    EXPECT_GT(n, 0);
    unsetenv("TAV_PROCESS_TEST");
}

TEST(ProcessTest, HeapBudgetIsCountedAndReleased) {
    pc::SetHeapBudget(9008);
    EXPECT_EQ(pc::HeapFree(), 9008u);
    void* a = pc::HeapAlloc(3080);
    void* b = pc::HeapAlloc(5000);
    // 928 bytes are left here; releasing the first block makes that 928 + 3080 = 4008, the size
    // asked for next.
    EXPECT_EQ(pc::HeapFree(), 9008u - 8080u);
    pc::HeapRelease(a, 3080);
    EXPECT_EQ(pc::HeapFree(), 9008u - 5000u);
    void* c = pc::HeapAlloc(4008);  // exactly what is left
    EXPECT_EQ(pc::HeapFree(), 0u);
    pc::HeapRelease(b, 5000);
    pc::HeapRelease(c, 4008);
    EXPECT_EQ(pc::HeapFree(), 9008u);
}

using ProcessDeathTest = ::testing::Test;

TEST_F(ProcessDeathTest, HeapOverflowStopsWithRunTimeError203OnTheScreen) {
    pc::StartHeadlessMachine();
    pc::SetHeapBudget(1000);
    // Leaves 400 of the 1000 bytes, so the 401 asked for below is one too many.
    void* a = pc::HeapAlloc(600);
    pc::BiosSetCursorPos(5, 3);
    // The machine is shared memory, so the stopped child's screen is seen here afterwards.
    EXPECT_EXIT(pc::HeapAlloc(401), ::testing::ExitedWithCode(203), "");
    // The five blanks are the cells left of the cursor column set above; the message starts at the
    // cursor, not at the row's beginning.
    EXPECT_EQ(ScreenRow(3), "     Runtime error 203 at 0000:0000.");
    uint8_t col, row;
    pc::BiosGetCursorPos(col, row);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 4);
    pc::HeapRelease(a, 600);
}

TEST_F(ProcessDeathTest, RunErrorShowsThreeDigitsAndEndsWithTheNumber) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {{2, "Runtime error 002 at 0000:0000."}, {200, "Runtime error 200 at 0000:0000."}};
    // The padding is for the screen only: code 2 shows as 002 and still exits with status 2.
    for (const Case& c : cases) {
        pc::StartHeadlessMachine();
        pc::BiosSetCursorPos(0, 24);
        EXPECT_EXIT(pc::RunError(c.code), ::testing::ExitedWithCode(c.code), "");
        // On the last row the closing line feed scrolled the message up one row.
        EXPECT_EQ(ScreenRow(23), c.text);
    }
    EXPECT_EXIT(pc::ExitProgram(7), ::testing::ExitedWithCode(7), "");
}

class ExecTest : public ::testing::Test {
   protected:
    // Google Test builds a new fixture object for each test, so scripts are written to that test's
    // own drive.
    TempDrive drive;
    void Script(const std::string& name, const std::string& body) {
        drive.Write(name, "#!/bin/sh\n" + body);
        // Without the execute bit Exec would answer kErrAccessDenied, as it does for TEXT.TXT
        // below.
        chmod(drive.Host(name).c_str(), 0755);
    }
};

TEST_F(ExecTest, RunsTheChildWithItsArgumentsTheMachineAndTheDosDirectory) {
    std::filesystem::create_directories(drive.Host("work"));
    // The child shows its arguments, its directory and the start of the machine it inherited.
    Script("child", "out=" + drive.Host("out.txt") +
                        "\n"
                        "printf '%s|' \"$#\" \"$@\" > $out\n"
                        "pwd >> $out\n"
                        "head -c 4 /proc/self/fd/$TAVPC_FD >> $out\n"
                        "exit 42\n");
    ASSERT_EQ(pc::ChangeDir("C:\\WORK"), pc::kErrNone);
    int code = -1;
    // The name finds the script written as "child", in another case and without the extension. Two
    // blanks and a tab still separate just three arguments.
    ASSERT_EQ(pc::Exec("C:\\CHILD.EXE", "one  two\tthree", code), pc::kErrNone);
    EXPECT_EQ(code, 42);
    std::string out = ReadFile(drive.Host("out.txt"));
    // The shell's printf repeats its format for each argument, giving the count and then the
    // words. The last four bytes are read through the descriptor named in TAVPC_FD, so they appear
    // only if the child inherited it open.
    EXPECT_EQ(out, "3|one|two|three|" + std::filesystem::canonical(drive.Host("work")).string() + "\nPVAT");
}

TEST_F(ExecTest, ExitCodesAndSignals) {
    Script("ok", "exit 0\n");
    Script("code", "exit 255\n");
    Script("killed", "kill -TERM $$\n");
    struct Case {
        // A child ended by a signal still counts as started: Exec returns kErrNone and the code is
        // 128 plus the signal number, 143 for SIGTERM.
        const char* path;
        int code;
    } cases[] = {{"C:\\OK.EXE", 0}, {"C:\\CODE.EXE", 255}, {"C:\\KILLED.EXE", 128 + 15}};
    for (const Case& c : cases) {
        int code = -1;
        EXPECT_EQ(pc::Exec(c.path, "", code), pc::kErrNone) << c.path;
        EXPECT_EQ(code, c.code) << c.path;
    }
}

TEST_F(ExecTest, ProgramsThatCannotStartGiveDosErrors) {
    drive.Write("TEXT.TXT", "not a program\n");
    drive.Write("junk", "\x7f\x01garbage");
    // With execute permission given, the failure comes from the file's content, which sets this
    // case apart from TEXT.TXT.
    chmod(drive.Host("junk").c_str(), 0755);
    std::filesystem::create_directories(drive.Host("DIR"));
    struct Case {
        const char* path;
        int error;
    } cases[] = {
        {"C:\\MISSING.EXE", pc::kErrFileNotFound}, {"C:\\NODIR\\X.EXE", pc::kErrPathNotFound},
        {"C:\\TEXT.TXT", pc::kErrAccessDenied},  // no execute permission
        {"C:\\DIR", pc::kErrAccessDenied},         {"C:\\JUNK.EXE", pc::kErrBadFormat},
    };
    for (const Case& c : cases) {
        int code = -1;
        EXPECT_EQ(pc::Exec(c.path, "x", code), c.error) << c.path;
    }
}

}  // namespace
