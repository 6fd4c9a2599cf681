// A host program run inside a rectangle of the screen: it gets a terminal of that size, and what
// it writes lands in video memory there and nowhere else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "dos/dos.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "program/program.h"
#include "tests/common/tempdir.h"

namespace {

// Runs small shell scripts through pc::ExecInWindow and reads the result straight from video
// memory. A test writes its script with Script, marks the screen with Prepare, runs the program,
// then checks the text with Row, the colours with Cell and the surroundings with OutsideUntouched.
// Prepare has to come before the run, and with the same rectangle that OutsideUntouched gets,
// because the latter looks for the marks the former left.
class ExecWindowTest : public ::testing::Test {
   protected:
    void Script(const std::string& name, const std::string& body) {
        drive.Write(name, "#!/bin/sh\n" + body);
        chmod(drive.Host(name).c_str(), 0755);
    }
    // Columns and rows count from 1, and a cell is two bytes, character then attribute. Column 8
    // of row 6 is at offset (5 * 80 + 7) * 2 = 814.
    static uint8_t* Cell(int col, int row) {
        return pc::MemoryAt(pc::VideoBase() + uint32_t(((row - 1) * 80 + col - 1) * 2));
    }
    static std::string Row(int row, int col = 1, int length = 80) {
        std::string s;
        for (int i = 0; i < length; ++i) s += char(Cell(col + i, row)[0]);
        // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is
        // an empty string.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // The whole screen marked, the rectangle cleared in white on black as the format window is.
    static void Prepare(int left, int top, int right, int bottom) {
        for (int row = 1; row <= 25; ++row) {
            for (int col = 1; col <= 80; ++col) {
                bool inside = col >= left && col <= right && row >= top && row <= bottom;
                Cell(col, row)[0] = inside ? ' ' : 'M';
                Cell(col, row)[1] = inside ? 0x0F : 0x2F;
            }
        }
    }
    static bool OutsideUntouched(int left, int top, int right, int bottom) {
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col)
                if (!(col >= left && col <= right && row >= top && row <= bottom) &&
                    (Cell(col, row)[0] != 'M' || Cell(col, row)[1] != 0x2F))
                    return false;
        return true;
    }
    // Googletest builds a new fixture for each test, so the FORMAT.COM of one test is not there
    // for the test that expects it to be missing.
    TempDrive drive;
};

TEST_F(ExecWindowTest, OutputLandsInTheWindowInItsColours) {
    std::filesystem::create_directories(drive.Host("WORK"));
    Script("FORMAT.COM",
           "echo \"Format $1 in $(pwd)\"\n"
           "stty size\n"
           "[ -t 0 ] && echo 'input is a terminal'\n"
           "echo \"machine: ${TAVPC_FD:-none}\"\n"
           "printf '\\033[1;33mbright\\033[0m plain\\n'\n"
           "exit 3\n");
    ASSERT_EQ(pc::ChangeDir("C:\\WORK"), pc::kErrNone);
    Prepare(1, 2, 80, 25);
    pc::BiosSetCursorPos(4, 9);
    uint16_t shape = pc::BiosGetCursorShape();
    int code = -1;
    ASSERT_EQ(pc::ExecInWindow("\\FORMAT.COM", "A:", 1, 2, 80, 25, code), pc::kErrNone);
    EXPECT_EQ(code, 3);
    // pwd may print the path with symbolic links resolved, so the expected path is resolved too.
    std::string work = std::filesystem::canonical(drive.Host("WORK")).string();
    EXPECT_EQ(Row(2), "Format A: in " + work);
    EXPECT_EQ(Row(3), "24 80") << "the terminal is the window's size";
    EXPECT_EQ(Row(4), "input is a terminal");
    EXPECT_EQ(Row(5), "machine: none") << "a host program does not take the menus' machine";
    EXPECT_EQ(Row(6), "bright plain");
    // Yellow is colour 6 in the attribute byte and bold adds 8, which makes 0x0E on black.
    EXPECT_EQ(Cell(1, 6)[1], 0x0E) << "bold yellow";
    EXPECT_EQ(Cell(8, 6)[1], 0x0F) << "the window's own colour where none is named";
    EXPECT_TRUE(OutsideUntouched(1, 2, 80, 25));
    uint8_t col = 0, row = 0;
    pc::BiosGetCursorPos(col, row);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(row, 9);
    EXPECT_EQ(pc::BiosGetCursorShape(), shape);
}

TEST_F(ExecWindowTest, LongOutputScrollsInsideTheWindowOnly) {
    // The window holds 10 rows of 40 columns. The 100 zeros wrap into 40, 40 and 20 on rows 13 to
    // 15, which leaves 59 and 60 on rows 11 and 12. No newline follows the zeros, as it would
    // scroll everything up one row more.
    Script("LONG.EXE", "seq 1 60\nprintf '%0100d' 0\n");
    Prepare(11, 6, 50, 15);
    int code = -1;
    ASSERT_EQ(pc::ExecInWindow("C:\\LONG.EXE", "", 11, 6, 50, 15, code), pc::kErrNone);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Row(11, 11, 40), "59");
    EXPECT_EQ(Row(12, 11, 40), "60");
    EXPECT_EQ(Row(13, 11, 40), std::string(40, '0')) << "a long line wraps at the window's edge";
    EXPECT_TRUE(OutsideUntouched(11, 6, 50, 15));
}

TEST_F(ExecWindowTest, ProgramsThatCannotStartGiveDosErrors) {
    // Written without Script, so it gets neither a #! line nor mode 0755.
    drive.Write("TEXT.TXT", "not a program\n");
    struct Case {
        const char* path;
        int error;
    } cases[] = {{"\\FORMAT.COM", pc::kErrFileNotFound},
                 {"C:\\NODIR\\X.EXE", pc::kErrPathNotFound},
                 {"C:\\TEXT.TXT", pc::kErrAccessDenied}};
    for (const Case& c : cases) {
        int code = -1;
        EXPECT_EQ(pc::ExecInWindow(c.path, "A:", 1, 2, 80, 25, code), c.error) << c.path;
    }
    int code = -1;
    // Columns run from 1 to 80, so 0 and 81 are each one step outside.
    EXPECT_EQ(pc::ExecInWindow("C:\\TEXT.TXT", "", 0, 2, 81, 25, code), pc::kErrInvalidFunction)
        << "a rectangle off the screen";
}

}  // namespace
