#include <string>
#include <vector>

#include "generator_fixture.h"

namespace {

struct ErrorCase {
    std::vector<std::string> table;
    std::string message;
};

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
    {{"MENU|T|M", "LINK|Go|nowhere", "", "LINK|Two|other"},
     "TAVGEN: Error in line 2. Menu 'NOWHERE' not found!"},
    {{"MENU|T|M", "CMD|A.EXE|A|A", "MENU|U|U", "LINK|x|toolsbox9"},
     "TAVGEN: Error in line 4. Menu 'TOOLSBOX' not found!"},
    // A link is resolved after the whole table: a later line's error comes first.
    {{"MENU|T|M", "LINK|Go|nowhere", "MENU||"}, "TAVGEN: Error in line 3. Missing Menu title."},
    {{"MENU|T|M", kLongType}, "TAVGEN: Error in line 2. Unknown record type - " + kLongType.substr(0, 255)},
};

class GeneratorTableError : public GeneratorTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(GeneratorTableError, IsReportedByLineAndWritesNothing) {
    const ErrorCase& c = GetParam();
    Program("c/A.EXE");
    WriteFile("inst/TAVREN.TMU", "Old menu\r\n");
    WriteFile("inst/M.TMU", "Old M\r\n");
    Table(c.table);
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Rows(1, 5), c.message) << c.table.back();
    EXPECT_EQ(Row(24), "") << "the disks were searched after an error";
    EXPECT_EQ(Work("TAVREN.TMU"), "Old menu\r\n");
    EXPECT_EQ(Work("M.TMU"), "Old M\r\n");
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"M.TMU", "TAVREN.TMU"}));
}

INSTANTIATE_TEST_SUITE_P(Tables, GeneratorTableError, ::testing::ValuesIn(kErrorCases));

TEST_F(GeneratorTest, MissingTable) {
    EXPECT_EQ(RunGenerator(), 0);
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
