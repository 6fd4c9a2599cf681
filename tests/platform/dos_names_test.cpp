// The DOS view's names: 8.3 names as themselves, aliases for the rest, stable whatever order the
// host lists a directory in; case twins; executables as .EXE.
#include <fcntl.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <set>

#include "dos_internal.h"
#include "tests/platform/dos_fixture.h"

namespace {

struct NameCase {
    const char* what;
    std::vector<std::string> hostNames;           // created in this order; a trailing '*' makes it executable
    std::map<std::string, std::string> expected;  // host name -> DOS name
};

// Names the case in failure messages instead of a byte dump.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.what;
}

class DosNames : public DosTest, public ::testing::WithParamInterface<NameCase> {};

// The DOS name each host name of the folder shows as, found by resolving every DOS name listed
// back to its host file.
std::map<std::string, std::string> DosNamesOf(const std::string& folder) {
    std::map<std::string, std::string> byHost;
    pc::SearchRec rec;
    for (int r = pc::FindFirst((folder + "\\*.*").c_str(), pc::kAttrAny, rec); r == 0;
         r = pc::FindNext(rec)) {
        std::string name = rec.name;
        if (name == "." || name == "..") continue;
        std::string host;
        EXPECT_EQ(pc::ResolvePath((folder + "\\" + name).c_str(), host), pc::kErrNone) << name;
        byHost[std::filesystem::path(host).filename().string()] = name;
    }
    return byHost;
}

TEST_P(DosNames, ShowAsExpected) {
    const NameCase& c = GetParam();
    Dir("d");
    for (std::string name : c.hostNames) {
        bool executable = name.back() == '*';
        if (executable) name.pop_back();
        File("d/" + name, "x", executable ? 0755 : 0644);
    }
    EXPECT_EQ(DosNamesOf("C:\\D"), c.expected) << c.what;
}

// Code page 437: é is 82h (É 90h upper), ü is 81h (Ü 9Ah).
INSTANTIATE_TEST_SUITE_P(
    Table, DosNames,
    ::testing::Values(
        NameCase{"8.3 names show upper-cased",
                 {"readme.txt", "Makefile", "A.B", "x1"},
                 {{"readme.txt", "README.TXT"}, {"Makefile", "MAKEFILE"}, {"A.B", "A.B"}, {"x1", "X1"}}},
        NameCase{"long names get numbered aliases in host name order",
                 {"longfilename2.txt", "longfilename.txt", "page.html"},
                 {{"longfilename.txt", "LONGFI~1.TXT"},
                  {"longfilename2.txt", "LONGFI~2.TXT"},
                  {"page.html", "PAGE~1.HTM"}}},
        NameCase{"a real name with a tilde keeps it, the alias takes the next number",
                 {"longfilename.txt", "longfi~1.txt"},
                 {{"longfi~1.txt", "LONGFI~1.TXT"}, {"longfilename.txt", "LONGFI~2.TXT"}}},
        NameCase{
            "exact upper case twin keeps the name",
            {"readme.txt", "README.TXT", "ReadMe.txt"},
            {{"README.TXT", "README.TXT"}, {"ReadMe.txt", "README~1.TXT"}, {"readme.txt", "README~2.TXT"}}},
        NameCase{"without an upper case twin the first in byte order keeps it",
                 {"readme.txt", "Readme.txt"},
                 {{"Readme.txt", "README.TXT"}, {"readme.txt", "README~1.TXT"}}},
        NameCase{"dots, blanks and forbidden characters",
                 {".bashrc", "a.b.c", "my file.txt", "a+b[1].txt", "foo.", "x=y"},
                 {{".bashrc", "BASHRC~1"},
                  {"a.b.c", "AB~1.C"},
                  {"my file.txt", "MYFILE~1.TXT"},
                  {"a+b[1].txt", "A_B_1_~1.TXT"},
                  {"foo.", "FOO~1"},
                  {"x=y", "X_Y~1"}}},
        NameCase{"code page 437 letters show as themselves, others as _",
                 {"caf\xC3\xA9.txt", "\xC3\xBC", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xC3\xA9t\xE2\x82\xAC"},
                 {{"caf\xC3\xA9.txt", "CAF\x90.TXT"},
                  {"\xC3\xBC", "\x9A"},
                  {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__~1.TXT"},
                  {"\xC3\xA9t\xE2\x82\xAC", "\x90T_~1"}}},
        NameCase{"executables without a dot show as .EXE",
                 {"tool*", "notes", "gnome-terminal*", "run.sh*", "TOOL2*"},
                 {{"tool", "TOOL.EXE"},
                  {"notes", "NOTES"},
                  {"gnome-terminal", "GNOME-~1.EXE"},
                  {"run.sh", "RUN.SH"},
                  {"TOOL2", "TOOL2.EXE"}}},
        NameCase{"a real .EXE keeps its name before an executable without a dot",
                 {"tool*", "tool.exe"},
                 {{"tool.exe", "TOOL.EXE"}, {"tool", "TOOL~1.EXE"}}}),
    [](const ::testing::TestParamInfo<NameCase>& param) { return "Case" + std::to_string(param.index); });

// The same names created in different orders (host listing order follows creation on many file
// systems) give every host name the same DOS name.
TEST_F(DosTest, AliasesDoNotDependOnCreationOrder) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) names.push_back("program-file-" + std::to_string(i) + ".data");
    names.insert(names.end(), {"README.TXT", "readme.txt", "Readme.TXT", "progra~3.dat", "x.y.z", ".hidden"});
    std::map<std::string, std::string> first;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::vector<std::string> order = names;
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
        if (seed == 2) std::reverse(order.begin(), order.end());
        std::string folder = "order" + std::to_string(seed);
        Dir(folder);
        for (const std::string& name : order) File(folder + "/" + name);
        std::map<std::string, std::string> got = DosNamesOf("C:\\ORDER" + std::to_string(seed));
        ASSERT_EQ(got.size(), names.size());
        if (seed == 1) first = got;
        EXPECT_EQ(got, first) << "creation order " << seed;
    }
    // Every DOS name is unique and a valid 8.3 name.
    std::set<std::string> unique;
    for (const auto& [host, dos] : first) {
        EXPECT_TRUE(unique.insert(dos).second) << dos;
        EXPECT_LE(dos.size(), 12u) << dos;
    }
    EXPECT_EQ(first["progra~3.dat"], "PROGRA~3.DAT");
    EXPECT_EQ(first["program-file-0.data"], "PROGRA~1.DAT");
}

// A directory so large that the naming tables are let go after each read: a second read gives
// the same names, and the alias numbers run on into five digits.
TEST_F(DosTest, LargeDirectoriesNameTheSameEveryTime) {
    Dir("big");
    // count empty files named by the pattern and their number.
    auto make = [this](const char* pattern, int count) {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, pattern, i);
            int fd = open((Host("big/") + name).c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            close(fd);
        }
    };
    make("long name %05d.txt", 40000);
    make("s%05d.txt", 30000);
    std::vector<std::string> first = Names("C:\\BIG\\*.*", pc::kAttrAny);
    ASSERT_EQ(first.size(), 70002u);
    pc::dosimpl::ForgetViews();
    EXPECT_EQ(Names("C:\\BIG\\*.*", pc::kAttrAny), first);
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), first.size());
    struct Case {
        const char* host;
        const char* dos;
    };
    const Case cases[] = {
        {"long name 00000.txt", "LONGNA~1.TXT"}, {"long name 00008.txt", "LONGNA~9.TXT"},
        {"long name 00009.txt", "LONGN~10.TXT"}, {"long name 00099.txt", "LONG~100.TXT"},
        {"long name 00999.txt", "LON~1000.TXT"}, {"long name 09999.txt", "LO~10000.TXT"},
        {"long name 39999.txt", "LO~40000.TXT"}, {"s12345.txt", "S12345.TXT"},
    };
    for (const Case& c : cases) {
        std::string host;
        ASSERT_EQ(pc::ResolvePath((std::string("C:\\BIG\\") + c.dos).c_str(), host), 0) << c.dos;
        EXPECT_EQ(host, Host("big/") + c.host);
    }
}

}  // namespace
