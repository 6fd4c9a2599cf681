#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "generator_fixture.h"

using namespace generator;

namespace {

struct ErrorCase {
    std::vector<std::string> table;
    std::string message;
};

// Names the case in failure messages instead of a byte dump.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.message;
}

const std::string kLongType(5000, 'x');
const ErrorCase kErrorCases[] = {
    {{"MENU||X"}, "TAVGEN: Error in line 1. Missing Menu title."},
    {{"", "menu|Title|"}, "TAVGEN: Error in line 2. Missing Menu name."},
    {{"Menu|T|M", "", "", "LINK||X"}, "TAVGEN: Error in line 4. Missing Item title."},
    {{"MENU|T|M", "link|Title|"}, "TAVGEN: Error in line 2. Missing Item link name."},
    {{"MENU|T|M", "CMD||Title|cmd"}, "TAVGEN: Error in line 2. Missing name of file to look for."},
    {{"MENU|T|M", "CMD|||"}, "TAVGEN: Error in line 2. Missing name of file to look for."},
    {{"MENU|T|M", "CMD|X.EXE||cmd"}, "TAVGEN: Error in line 2. Missing Item title."},
    {{"MENU|T|M", "CMD|X.EXE|Title|"}, "TAVGEN: Error in line 2. Missing Item command."},
    {{"MENU|T|M", "CMD|X.EXE|Title"}, "TAVGEN: Error in line 2. Missing Item command."},
    {{"MENU |T|M"}, "TAVGEN: Error in line 1. Unknown record type - MENU"},
    {{"MENU|T|M", "   "}, "TAVGEN: Error in line 2. Unknown record type -"},
    {{"Comment line", "MENU||"}, "TAVGEN: Error in line 1. Unknown record type - Comment line"},
    {{"MENU|T|M", "BAD|x", "MENU||"}, "TAVGEN: Error in line 2. Unknown record type - BAD"},
    {{"LINK|Title|M", "MENU|T|M"}, "TAVGEN: Error in line 1. No MENU record before this record."},
    {{"", "", "cmd|A.EXE|B|C"}, "TAVGEN: Error in line 3. No MENU record before this record."},
    {{"MENU|T|M", "DESKTOP|"}, "TAVGEN: Error in line 2. Missing Desktop category."},
    {{"MENU|T|M", "desktop||Utility"}, "TAVGEN: Error in line 2. Missing Desktop category."},
    {{"DESKTOP|Utility", "MENU|T|M"}, "TAVGEN: Error in line 1. No MENU record before this record."},
    {{"MENU|T|M", "DESKTOP |Utility"}, "TAVGEN: Error in line 2. Unknown record type - DESKTOP"},
    // The type as written, in a UTF-8 table: "Menü" shows its glyphs (ü is 81h).
    {{"MENU|T|M", "Men\xC3\xBC|x|Y"}, "TAVGEN: Error in line 2. Unknown record type - Men\x81"},
    {{"MENU|T|M", "LINK|Go|nowhere", "", "LINK|Two|other"},
     "TAVGEN: Error in line 2. Menu 'NOWHERE' not found!"},
    {{"MENU|T|M", "CMD|A.EXE|A|A", "MENU|U|U", "LINK|x|toolsbox9"},
     "TAVGEN: Error in line 4. Menu 'TOOLSBOX' not found!"},
    // A link is resolved after the whole table: a later line's error comes first.
    {{"MENU|T|M", "LINK|Go|nowhere", "MENU||"}, "TAVGEN: Error in line 3. Missing Menu title."},
    {{"MENU|T|M", kLongType}, "TAVGEN: Error in line 2. Unknown record type - " + kLongType.substr(0, 255)},
    // A menu name is a plain DOS file name: anything that could reach another file is an error.
    {{"MENU|T|M", std::string("MENU|x|TAVREN\0X", 15)}, "TAVGEN: Error in line 2. Invalid Menu name."},
    {{"MENU|x|..\\ESC"}, "TAVGEN: Error in line 1. Invalid Menu name."},
    {{"MENU|x|Z:\\TMP\\X"}, "TAVGEN: Error in line 1. Invalid Menu name."},
    {{"MENU|x|/tmp/x"}, "TAVGEN: Error in line 1. Invalid Menu name."},
    {{"MENU|x|A.B"}, "TAVGEN: Error in line 1. Invalid Menu name."},
    {{"MENU|x|TWO WORD"}, "TAVGEN: Error in line 1. Invalid Menu name."},
    {{"MENU|x|A*"}, "TAVGEN: Error in line 1. Invalid Menu name."},
    {{"MENU|x|\x01"}, "TAVGEN: Error in line 1. Invalid Menu name."},
    {{"MENU|T|M", "LINK|Up|..\\ESC"}, "TAVGEN: Error in line 2. Invalid Item link name."},
    {{"MENU|T|M", "LINK|Up|M|", "LINK|Nul|" + std::string("M\0", 2)},
     "TAVGEN: Error in line 3. Invalid Item link name."},
};

class GeneratorTableError : public GeneratorTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(GeneratorTableError, IsReportedByLineAndWritesNothing) {
    const ErrorCase& c = GetParam();
    Program("c/A.EXE");
    WriteFile("inst/TAVREN.TMU", "Old menu\r\n");
    WriteFile("inst/M.TMU", "Old M\r\n");
    Table(c.table);
    EXPECT_EQ(RunGenerator(), kExitTableFailed);
    EXPECT_EQ(Rows(1, 5), c.message) << c.table.back();
    EXPECT_EQ(Row(24), "") << "the disks were searched after an error";
    EXPECT_EQ(Work("TAVREN.TMU"), "Old menu\r\n");
    EXPECT_EQ(Work("M.TMU"), "Old M\r\n");
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"M.TMU", "TAVREN.TMU"}));
}

INSTANTIATE_TEST_SUITE_P(Tables, GeneratorTableError, ::testing::ValuesIn(kErrorCases));

TEST_F(GeneratorTest, MissingTable) {
    EXPECT_EQ(RunGenerator(), kExitTableFailed);
    EXPECT_EQ(Row(1), "TAVGEN: Unable to open file 'TAVGEN.TBL'!");
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(24), "");
    EXPECT_TRUE(MenuFiles().empty());
}

TEST_F(GeneratorTest, ValuesAreCutCasedAndTakenAsWritten) {
    Program("c/BIN/LS.EXE");
    const std::string longTitle = "Long " + std::string(95, 't');
    const std::string longParams(100, 'p');
    Table({"menu|" + longTitle + "|toolsbox1", "Cmd|ls.exe| List with spaces |commandXY|" + longParams,
           "LINK|Back to me|TOOLSBOX2",  // cut to 8: the same name, resolved to this menu
           "mEnU|Second|toolsbox",       // a second menu of that name is written last
           "CMD|LS.EXE|Ls|ls", "\x1A", "this line is after the end of the file"});
    RunGenerator();
    EXPECT_EQ(Work("TOOLSBOX.TMU"), "Second\r\nLs|C:\\BIN|ls|\r\n");
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"TOOLSBOX.TMU"}));
    // The first TOOLSBOX was written first: its (wrapped) line is the one above the last.
    EXPECT_EQ(Rows(22, 23), "TAVGEN: Writing " + longTitle.substr(0, 80) + ".");
    EXPECT_EQ(Row(24), "TAVGEN: Writing Second.");

    // Read the first menu's file on its own to see its cut values.
    Table({"menu|" + longTitle + "|toolsbox1", "Cmd|ls.exe| List with spaces |commandXY|" + longParams,
           "LINK|Back to me|TOOLSBOX2"});
    RunGenerator();
    EXPECT_EQ(Work("TOOLSBOX.TMU"), longTitle.substr(0, 80) + "\r\n List with spaces |C:\\BIN|commandX|" +
                                        longParams.substr(0, 80) + "\r\nBack to me||TAVREN|TOOLSBOX.TMU\r\n");
}

// The names of the first faulty tables that reached other files: with the link to the shell
// program in the menu folder, a name that reaches outside the folder or another drive. Nothing is
// written anywhere, the program keeps its bytes, and a plain name with DOS's characters still
// makes its menu file.
TEST_F(GeneratorTest, MenuNamesNeverReachOtherFiles) {
    Program("c/BIN/LS.EXE");
    WriteFile("shell/TAVREN", "the shell program");
    chmod(Host("shell/TAVREN").c_str(), 0755);
    ASSERT_EQ(symlink(Host("shell/TAVREN").c_str(), Host("inst/TAVREN").c_str()), 0);
    ASSERT_TRUE(pc::MapDrive('Z', Host("outside").c_str()));
    for (const std::string& name :
         {std::string("TAVREN\0X", 8), std::string("..\\ESC"), std::string("Z:\\X"), std::string("\\ROOT")}) {
        Table({"MENU|x|" + name, "CMD|LS.EXE|List|LS"});
        EXPECT_EQ(RunGenerator(), kExitTableFailed);
        EXPECT_EQ(Row(1), "TAVGEN: Error in line 1. Invalid Menu name.") << name;
    }
    EXPECT_EQ(Read("shell/TAVREN"), "the shell program");
    EXPECT_TRUE(std::filesystem::is_empty(Host("outside")));
    EXPECT_FALSE(std::filesystem::exists(Host("ESC.TMU")));
    EXPECT_EQ(MenuFiles(), std::vector<std::string>{"TAVREN"});
    Table({"MENU|x|$_~#!{}'", "CMD|LS.EXE|List|LS"});
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Work("$_~#!{}'.TMU"), "x\r\nList|C:\\BIN|LS|\r\n");
}

// A table that never ends (a link to a device) is refused at once, as a table that is not there.
TEST_F(GeneratorTest, TableThatIsADeviceIsRefused) {
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        std::filesystem::remove(Host("inst/TAVGEN.TBL"));
        ASSERT_EQ(symlink(device, Host("inst/TAVGEN.TBL").c_str()), 0);
        EXPECT_EQ(RunGenerator(), kExitTableFailed);
        EXPECT_EQ(Row(1), "TAVGEN: Unable to open file 'TAVGEN.TBL'!") << device;
        EXPECT_EQ(Row(24), "");
    }
}

TEST_F(GeneratorTest, EmptyTableStillWalksEveryDriveAndWritesNothing) {
    Program("c/UTIL/X.EXE");
    for (const std::vector<std::string>& table :
         {std::vector<std::string>{}, std::vector<std::string>{"", "", ""}}) {
        Table(table);
        EXPECT_EQ(RunGenerator(), 0);
        EXPECT_EQ(Row(24), "Searching directory F:\\");
        EXPECT_EQ(Row(1), "");
        EXPECT_TRUE(MenuFiles().empty());
    }
}

}  // namespace
