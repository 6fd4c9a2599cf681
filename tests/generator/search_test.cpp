#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "generator_fixture.h"

using namespace generator;

namespace {

TEST_F(GeneratorTest, FirstFindWinsAndRootsKeepTheirBackslash) {
    Program("c/ED.EXE");
    Program("c/UTIL/LS.EXE");
    Program("d/UTIL/LS.EXE");
    Program("d/ONLYD.EXE");
    Program("d/GAMES/ROGUE.EXE");
    Program("d/GAMES/ED.EXE");
    Table({"MENU|Main menu|tavren", "CMD|ed.exe|Editor|ED|{*.TXT}", "CMD|ls.exe|List|LS",
           "CMD|missing.exe|Never|NO", "LINK|Games|games", "MENU|Games|GAMES", "CMD|ROGUE.EXE|Rogue|ROGUE|-d",
           "CMD|ONLYD.EXE|Only D|OD", "CMD|LS.EXE|List again|LS|-l"});
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Work("TAVREN.TMU"),
              "Main menu\r\n"
              "Editor|C:\\|ED|{*.TXT}\r\n"
              "List|C:\\UTIL|LS|\r\n"
              "Games||TAVREN|GAMES.TMU\r\n");
    EXPECT_EQ(Work("GAMES.TMU"),
              "Games\r\n"
              "Rogue|D:\\GAMES|ROGUE|-d\r\n"
              "Only D|D:\\|OD|\r\n"
              "List again|C:\\UTIL|LS|-l\r\n");
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"GAMES.TMU", "TAVREN.TMU"}));
}

TEST_F(GeneratorTest, ScreenAreas) {
    Program("c/ED.EXE");
    Program("c/UTIL/LS.EXE");
    Table({"MENU|Main menu|TAVREN", "CMD|ED.EXE|Editor|ED", "CMD|LS.EXE|List|LS", "LINK|More|MORE",
           "MENU|More|MORE", "CMD|LS.EXE|List too|LS", "CMD|ED.EXE|Editor too|ED"});
    RunGenerator();
    // Found lines scroll in rows 1 to 23, the search line stays on row 24; the two writing lines
    // then scroll the whole screen up by two.
    std::vector<std::string> expected(26);
    expected[17] = "ED.EXE found. = Editor";
    expected[18] = "ED.EXE found. = Editor too";
    expected[19] = "LS.EXE found. = List";
    expected[20] = "LS.EXE found. = List too";
    expected[22] = "Searching directory F:\\";
    expected[23] = "TAVGEN: Writing Main menu.";
    expected[24] = "TAVGEN: Writing More.";
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), expected[row]) << "row " << row;
}

// The table's text in TAVGEN's lines shows as its glyphs: UTF-8 as code page 437 (a stand-in for
// a character that has none), a code page 437 table byte for byte. The menus keep the bytes.
TEST_F(GeneratorTest, TableTextShowsAsItsGlyphs) {
    Program("c/BIN/HTOP.EXE");
    Program("c/BIN/VI.EXE");
    // LF lines, as a Linux editor writes them: "Café € Menü", "Htöp €", "Vï".
    WriteFile("inst/TAVGEN.TBL",
              "MENU|Caf\xC3\xA9 \xE2\x82\xAC Men\xC3\xBC|TAVREN\nCMD|HTOP.EXE|Ht\xC3\xB6p \xE2\x82\xAC|htop\n"
              "CMD|VI.EXE|V\xC3\xAF|vi\n");
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Row(20), "HTOP.EXE found. = Ht\x94p \xFE");
    EXPECT_EQ(Row(21), "VI.EXE found. = V\x8B");
    EXPECT_EQ(Row(24), "TAVGEN: Writing Caf\x82 \xFE Men\x81.");
    EXPECT_EQ(Work("TAVREN.TMU"),
              "Caf\xC3\xA9 \xE2\x82\xAC Men\xC3\xBC\r\nHt\xC3\xB6p \xE2\x82\xAC|C:\\BIN|htop|\r\n"
              "V\xC3\xAF|C:\\BIN|vi|\r\n");

    Table({"MENU|R\x82sum\x82|TAVREN", "CMD|VI.EXE|V\x8B|vi"});  // code page 437
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Row(20), "VI.EXE found. = V\x8B");
    EXPECT_EQ(Row(23), "TAVGEN: Writing R\x82sum\x82.");
}

TEST_F(GeneratorTest, FilesOfADirectoryComeBeforeItsSubdirectories) {
    Program("c/A/SUB/Q.EXE");
    Program("c/A/Q.EXE");
    Program("c/A/SUB/DEEPER/R.EXE");
    Program("c/A/SUB/R.EXE");
    Table({"MENU|M|M", "CMD|Q.EXE|Q|Q", "CMD|R.EXE|R|R"});
    RunGenerator();
    EXPECT_EQ(Work("M.TMU"), "M\r\nQ|C:\\A|Q|\r\nR|C:\\A\\SUB|R|\r\n");
}

TEST_F(GeneratorTest, ExecutablesWithoutADotAreFoundAsExe) {
    Program("c/usr/bin/nano");
    Table({"MENU|M|M", "CMD|NANO.EXE|Nano|nano"});
    RunGenerator();
    EXPECT_EQ(Work("M.TMU"), "M\r\nNano|C:\\USR\\BIN|nano|\r\n");
}

// A find counts only when the host can run the file: a regular file (after links), executable,
// not empty, ELF or a script; a batch file needs only to be there with something in it. Every
// other file of the name is passed over, so the program of that name further on is recorded.
TEST_F(GeneratorTest, OnlyFilesTheHostCanRunAreFound) {
    struct Case {
        const char* host;  // in C:\A; C:\B holds a real program of each name
        std::string bytes;
        mode_t mode;
        bool runnable;
    };
    const std::string elf = std::string(
                                "\x7F"
                                "ELF\x02\x01\x01",
                                7) +
                            std::string(57, '\0');
    const std::vector<Case> cases = {
        {"empty.exe", "", 0755, false},
        {"text.exe", "Notes for the meeting\n", 0755, false},
        {"noexec.exe", elf, 0644, false},
        {"mz.exe", "MZ\x90\x00", 0755, false},
        {"short.exe", "#", 0755, false},
        {"script.exe", "#!/bin/sh\necho hi\n", 0755, true},
        {"elf.exe", elf, 0711, true},
        {"save.bat", "echo saved\r\n", 0644, true},
        {"empty.bat", "", 0644, false},
        {"lnktext.exe", "", 0, false},  // a link to a text file with the executable bit
        {"lnkelf.exe", "", 0, true},    // a link to a program
    };
    WriteFile("c/T/text", "just text\n");
    chmod(Host("c/T/text").c_str(), 0755);
    WriteFile("c/T/elf", elf);
    chmod(Host("c/T/elf").c_str(), 0755);
    // Two menus, so that neither goes on to a continuation menu.
    std::vector<std::string> table = {"MENU|M|M"};
    std::string expected[2] = {"M\r\n", "N\r\n"};
    for (const Case& c : cases) {
        size_t menu = &c - cases.data() < 6 ? 0 : 1;
        if (&c == &cases[6]) table.push_back("MENU|N|N");
        if (std::string(c.host).starts_with("lnk")) {
            std::filesystem::create_directories(Host("c/A"));
            ASSERT_EQ(
                symlink(c.runnable ? "../T/elf" : "../T/text", Host(std::string("c/A/") + c.host).c_str()),
                0);
        } else {
            WriteFile(std::string("c/A/") + c.host, c.bytes);
            chmod(Host(std::string("c/A/") + c.host).c_str(), c.mode);
        }
        Program(std::string("c/B/") + c.host);
        // The table upper-cases the file to look for.
        table.push_back(std::string("CMD|") + c.host + "|" + c.host + "|X");
        expected[menu] += std::string(c.host) + (c.runnable ? "|C:\\A|X|\r\n" : "|C:\\B|X|\r\n");
    }
    Table(table);
    RunGenerator();
    EXPECT_EQ(Work("M.TMU"), expected[0]);
    EXPECT_EQ(Work("N.TMU"), expected[1]);
}

// Hidden and system entries (dot files, FIFOs, sockets, links to directories) are never found,
// and neither hidden directories nor links to directories are entered.
TEST_F(GeneratorTest, HiddenAndSystemEntriesAreNeverFound) {
    Program("c/.secret.exe");
    Program("c/.cfg/INDOT.EXE");
    ASSERT_EQ(mkfifo(Host("c/PIPE.EXE").c_str(), 0644), 0);
    Program("outside/INLINK.EXE");
    ASSERT_EQ(symlink(Host("outside").c_str(), Host("c/LINKED").c_str()), 0);
    ASSERT_EQ(symlink(Host("c").c_str(), Host("c/LOOP").c_str()), 0);  // would loop if entered
    Program("c/SEEN.EXE");
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string sockPath = Host("c/SOCK.EXE");
    ASSERT_LT(sockPath.size(), sizeof address.sun_path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", sockPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // Ask for every name the DOS view lists with the hidden or system bit.
    std::vector<std::string> table = {"MENU|M|M", "CMD|SEEN.EXE|Seen|SEEN", "CMD|INDOT.EXE|In dot|X",
                                      "CMD|INLINK.EXE|In link|X"};
    pc::SearchRec rec;
    int hiddenOrSystem = 0;
    for (int r = pc::FindFirst("C:\\*.*", pc::kAttrAny, rec); r == pc::kErrNone; r = pc::FindNext(rec)) {
        if (rec.attr & (pc::kAttrHidden | pc::kAttrSystem)) {
            table.push_back(std::string("CMD|") + rec.name + "|Hidden " + rec.name + "|X");
            ++hiddenOrSystem;
        }
    }
    EXPECT_EQ(hiddenOrSystem, 6);  // .secret.exe, .cfg, PIPE.EXE, LINKED, LOOP, SOCK.EXE
    Table(table);
    RunGenerator();
    close(sock);
    EXPECT_EQ(Work("M.TMU"), "M\r\nSeen|C:\\|SEEN|\r\n");
}

// An item holds 80 characters of directory: a find in a longer one is passed over (cut, it would
// name a directory that is not there), and the next find of the name that fits is recorded; one
// of exactly 80 fits.
TEST_F(GeneratorTest, DeepTreesAreWalkedAndTooLongDirectoriesPassedOver) {
    std::string relative = "c";
    std::string dos = "C:";
    for (int depth = 0; depth < 100; ++depth) {
        relative += "/D";
        dos += "\\D";
        if (dos.size() == 80) {
            Program(relative + "/FITS.EXE");
            ASSERT_EQ(dos.size(), 80u);
        }
    }
    Program(relative + "/BOTTOM.EXE");
    Program("d/LATER/BOTTOM.EXE");
    Table({"MENU|M|M", "CMD|BOTTOM.EXE|Bottom|B", "CMD|FITS.EXE|Fits|F"});
    RunGenerator();
    EXPECT_EQ(Work("M.TMU"), "M\r\nBottom|D:\\LATER|B|\r\nFits|" + dos.substr(0, 80) + "|F|\r\n");
    // Only the finds that were recorded are reported.
    EXPECT_EQ(Row(20), "FITS.EXE found. = Fits");
    EXPECT_EQ(Row(21), "BOTTOM.EXE found. = Bottom");
}

// The order of the walk, seen in the plain output: each directory once, after its parent, each
// subtree whole before the next sibling, siblings in the order DOS lists them.
TEST_F(GeneratorTest, WalkIsDepthFirstInDosOrder) {
    for (const char* dir : {"c/ZED/B", "c/ZED/A/X", "c/ALPHA/M", "c/ALPHA/K/L", "c/MID", "d/ONE/TWO"})
        std::filesystem::create_directories(Host(dir));
    Table({});
    pc::Machine().settings.plainOutput = true;
    testing::internal::CaptureStdout();
    RunGenerator();
    std::string out = testing::internal::GetCapturedStdout();
    pc::Machine().settings.plainOutput = false;

    std::vector<std::string> order;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const std::string prefix = "Searching directory ";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        order.push_back(line.substr(prefix.size()));
    }
    // The reference: DOS's own listing of each directory, walked recursively here.
    std::vector<std::string> expected;
    std::function<void(const std::string&)> walk = [&](const std::string& path) {
        expected.push_back(path);
        std::string mask = path + (path.size() == 3 ? "*.*" : "\\*.*");
        std::vector<std::string> subdirs;
        pc::SearchRec rec;
        for (int r = pc::FindFirst(mask.c_str(), pc::kAttrDirectory, rec); r == 0; r = pc::FindNext(rec))
            if (rec.attr == pc::kAttrDirectory && rec.name[0] != '.') subdirs.push_back(rec.name);
        for (const std::string& s : subdirs) walk(path + (path.size() == 3 ? "" : "\\") + s);
    };
    for (const char* root : {"C:\\", "D:\\", "E:\\", "F:\\"}) walk(root);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(order.size(), 15u);  // 9 directories on C:, 2 on D:, and the four roots
}

}  // namespace
