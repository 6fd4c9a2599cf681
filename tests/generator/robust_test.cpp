// Generator tables of random bytes and random records: the reader keeps every value inside its
// field, an error line names a line of the table, and after an error nothing is written.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "generator_fixture.h"

using namespace common;
using namespace console;
using namespace generator;

namespace {

// Lines of the table as the reader sees them (CR or a lone LF ends a line, CR LF is one end,
// Ctrl-Z ends the file, a last line without its end counts).
long LineCount(const std::string& bytes) {
    std::string text = bytes.substr(0, bytes.find('\x1A'));
    long lines = 0;
    for (size_t at = 0; at < text.size();) {
        ++lines;
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) break;
        at = end + 1;
        if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
    }
    return lines;
}

bool HasSmallLetter(std::string_view s) {
    for (char c : s)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

// A field: empty, a known value, binary bytes, or a long run.
std::string Field(std::mt19937& rng, const std::vector<std::string>& known, bool binary) {
    uint32_t r = rng() % 10;
    if (r < 2 && (binary || rng() % 16 == 0)) return "";  // tables that must get through have few gaps
    if (r < 6) return known[rng() % known.size()];
    std::string s;
    size_t length = r < 9 ? 1 + rng() % 20 : 200 + rng() % 3000;
    for (size_t i = 0; i < length; ++i) {
        if (binary && rng() % 4 == 0) {
            char c = char(rng() & 0xFF);
            if (c != '\r' && c != '\x1A') s += c;  // line ends and Ctrl-Z are placed by the caller
        } else {
            s += char((rng() % 2 ? 'a' : 'A') + rng() % 26);
        }
    }
    return s;
}

// A table: records of every type in random case with random fields, junk lines, line ends of
// every kind and now and then a Ctrl-Z. With `binary` false, names are letters only, so that
// every menu can be written as a file.
std::string RandomTable(std::mt19937& rng, bool binary) {
    static const std::vector<std::string> kTypes = {"MENU", "menu", "Link", "CMD", "cmd", "MENUX", ""};
    static const std::vector<std::string> kNames = {"TAVREN", "sub", "Sub", "SUBMENUSX", "OTHER"};
    static const std::vector<std::string> kFiles = {"A.EXE", "b.exe", "NONE.EXE", "BIN"};
    static const std::vector<std::string> kWords = {"Title", " spaced ", "x"};
    std::string table;
    size_t lines = rng() % 25;
    for (size_t l = 0; l < lines; ++l) {
        std::string type = l == 0 && !binary ? "MENU" : kTypes[rng() % (kTypes.size() - 1)];
        if (rng() % (binary ? 12 : 60) == 0) type = Field(rng, kTypes, binary);
        if (!binary && type == "MENUX") type = "cmd";
        std::string line = type;
        if (type == "MENU" || type == "menu" || type == "MENUX") {
            line += "|" + Field(rng, kWords, binary) + "|" + Field(rng, kNames, binary);
        } else if (type == "Link") {
            line += "|" + Field(rng, kWords, binary) + "|" + Field(rng, kNames, binary);
        } else {
            line += "|" + Field(rng, kFiles, binary) + "|" + Field(rng, kWords, binary) + "|" +
                    Field(rng, kWords, binary) + "|" + Field(rng, kWords, binary);
        }
        if (rng() % 8 == 0) line += "|" + Field(rng, kWords, binary);  // a field too many
        if (!binary) {
            // Names that cannot be file names are left to the binary tables.
            for (char& c : line)
                if (!(std::isalnum(uint8_t(c)) || c == '|' || c == ' ' || c == '.')) c = 'q';
        }
        static const char* const kEnds[] = {"\r\n", "\r", "", "\n"};
        table += line + kEnds[rng() % 4];
        if (rng() % 60 == 0) table += '\x1A';
    }
    return table;
}

// The error line on the screen, 0 when there is none.
long ErrorLineShown(const std::string& screen) {
    const std::string prefix = "TAVGEN: Error in line ";
    if (screen.compare(0, prefix.size(), prefix) != 0) return 0;
    return std::atol(screen.c_str() + prefix.size());
}

class GeneratorRobustTest : public GeneratorTest {
   protected:
    void SetUp() override {
        GeneratorTest::SetUp();
        Program("c/BIN/A.EXE");
        Program("c/B.EXE");
    }
    void WriteTable(const std::string& bytes) const { WriteFile("inst/TAVGEN.TBL", bytes); }
};

TEST_F(GeneratorRobustTest, RandomTablesReadIntoTheirFieldsOrStopAtALine) {
    for (uint32_t seed = 1; seed <= 500; ++seed) {
        std::mt19937 rng(seed);
        std::string bytes = RandomTable(rng, true);
        WriteTable(bytes);
        SetTextRegion(1, 1, 80, 25);
        ClearRegion();
        bool ok = ReadTable() && ResolveLinks();
        SCOPED_TRACE("seed " + std::to_string(seed));
        long errorLine = ErrorLineShown(Rows(1, 25));
        if (!ok) {
            ASSERT_GE(errorLine, 1);
            ASSERT_LE(errorLine, LineCount(bytes));
            continue;
        }
        ASSERT_EQ(errorLine, 0);
        const std::deque<GenMenu>& menus = GenMenus();
        for (const GenMenu& menu : menus) {
            ASSERT_FALSE(menu.title.Empty());
            ASSERT_FALSE(menu.name.Empty());
            ASSERT_FALSE(HasSmallLetter(menu.name));
            ASSERT_EQ(menu.count, long(std::count_if(menu.items.begin(), menu.items.end(),
                                                     [](const GenItem& i) { return i.kind == 'L'; })));
            for (const GenItem& item : menu.items) {
                ASSERT_FALSE(item.title.Empty());
                ASSERT_FALSE(item.command.Empty());
                if (item.kind == 'C') {
                    ASSERT_FALSE(item.fileToFind.Empty());
                    ASSERT_FALSE(HasSmallLetter(item.fileToFind));
                    continue;
                }
                ASSERT_EQ(item.kind, 'L');
                ASSERT_GE(item.target, 0);
                ASSERT_LT(size_t(item.target), menus.size());
                ASSERT_EQ(menus[size_t(item.target)].name, item.linkName);
                for (int m = 0; m < item.target; ++m) ASSERT_NE(menus[size_t(m)].name, item.linkName);
                ASSERT_EQ(item.parameters.Str(), item.linkName.Str() + ".TMU");
            }
        }
    }
}

TEST_F(GeneratorRobustTest, WholeRunsWriteOnlyTheirMenusAndNothingAfterAnError) {
    const std::string oldRoot = "Old root\r\nOld|C:\\|OLD|\r\n";
    int errors = 0, written = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        std::mt19937 rng(seed);
        for (const std::string& name : MenuFiles()) std::filesystem::remove(Host("inst/" + name));
        WriteFile("inst/TAVREN.TMU", oldRoot);
        std::string bytes = RandomTable(rng, false);
        WriteTable(bytes);
        SCOPED_TRACE("seed " + std::to_string(seed));
        int code = RunGenerator();
        long errorLine = ErrorLineShown(Rows(1, 25));
        std::vector<std::string> files = MenuFiles();
        ASSERT_EQ(code, errorLine != 0 ? kExitTableFailed : 0);
        if (errorLine != 0) {
            ++errors;
            ASSERT_LE(errorLine, LineCount(bytes));
            ASSERT_EQ(files, std::vector<std::string>{"TAVREN.TMU"});
            ASSERT_EQ(Work("TAVREN.TMU"), oldRoot);
            ASSERT_EQ(Row(24), "") << "searched after an error";
            continue;
        }
        // Each menu file belongs to a menu that has items, holds one of that name's titles, and has
        // whole lines of four fields.
        std::set<std::string> expected;
        for (const GenMenu& menu : GenMenus())
            if (menu.count > 0) expected.insert(menu.name.Str() + ".TMU");
        // The old root menu stays, or is replaced and kept as TAVREN.BAK.
        if (expected.count("TAVREN.TMU") == 0)
            expected.insert("TAVREN.TMU");
        else
            expected.insert("TAVREN.BAK");
        ASSERT_EQ(std::set<std::string>(files.begin(), files.end()), expected);
        for (const std::string& file : files) {
            std::string text = Work(file);
            if (file == "TAVREN.BAK") {
                ASSERT_EQ(text, oldRoot);
                continue;
            }
            if (file == "TAVREN.TMU" && text == oldRoot) continue;
            ASSERT_GE(text.size(), 2u);
            ASSERT_EQ(text.substr(text.size() - 2), "\r\n") << file;
            std::string title = text.substr(0, text.find("\r\n"));
            bool known = false;
            for (const GenMenu& menu : GenMenus())
                known |= menu.name.Str() + ".TMU" == file && menu.title == title;
            ASSERT_TRUE(known) << file << " has title " << title;
            size_t lines = 0;
            for (size_t at = title.size() + 2; at < text.size(); ++lines) {
                size_t end = text.find("\r\n", at);
                std::string line = text.substr(at, end - at);
                ASSERT_EQ(std::count(line.begin(), line.end(), '|'), 3) << file << ": " << line;
                ASSERT_EQ(line.find('\r'), std::string::npos);
                at = end + 2;
            }
            ASSERT_GE(lines, 1u) << file;
            ++written;
        }
    }
    // The tables must reach both ends, or the checks above prove little.
    EXPECT_GT(errors, 10);
    EXPECT_GT(written, 10);
}

// A directory the user may not read is passed over and the walk goes on. Root reads everything,
// so the check runs in a child that has given up root.
TEST_F(GeneratorRobustTest, UnreadableDirectoryIsPassedOver) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give up";
    Program("c/AAA/P.EXE");
    Program("c/BBB/P.EXE");
    Program("c/BBB/Q.EXE");
    Table({"MENU|Root|TAVREN", "CMD|P.EXE|P|P", "CMD|Q.EXE|Q|Q"});
    // The unprivileged user must reach the fixture, but not inside AAA.
    for (const char* d : {"", "/c", "/d", "/inst"}) chmod((root_ + d).c_str(), 0777);
    chmod(Host("c/AAA").c_str(), 0);
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
            if (access(Host("c/AAA/P.EXE").c_str(), F_OK) == 0) _exit(3);  // still readable
            RunGenerator();
            _exit(Work("TAVREN.TMU") == "Root\r\nP|C:\\BBB|P|\r\nQ|C:\\BBB|Q|\r\n" ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
    chmod(Host("c/AAA").c_str(), 0755);  // so that the fixture can be removed
}

}  // namespace
