// The generator table that is installed: well formed, and it builds menus on a Linux-like tree.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/fields.h"
#include "generator_fixture.h"
#include "tests/support/environment.h"

using namespace common;
using namespace generator;

namespace {

// Checks the generator table that gets installed, first as text and then at work. ShippedTable
// reads it from the source tree in binary, so its CR LF pairs arrive unchanged; a file that does
// not open gives an empty string, which the first test stops on. That test holds each record to
// size and case limits. The second copies the same text into the fixture's folder, runs the
// generator and compares the menu files.
std::string ShippedTable() {
    std::ifstream in(TAV_SOURCE_DIR "/install/TAVGEN.TBL", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ShippedTable, RecordsFitTheirFields) {
    std::string text = ShippedTable();
    ASSERT_FALSE(text.empty());
    // The last record must end in CR LF too: the loop then finds an end for each line, and start
    // lands exactly on text.size().
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    size_t start = 0;
    int cmds = 0;
    std::set<std::string> categories;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(start, end - start);
        start = end + 2;
        // The split is on CR LF pairs, so a lone LF would stay inside a line and show up here.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_LE(line.size(), 255u);
        if (GetField(line, 1) == "DESKTOP") {
            // The main categories of the desktop's menus, one menu each.
            static const std::set<std::string> kMain = {"AudioVideo", "Development", "Education", "Game",
                                                        "Graphics",   "Network",     "Office",    "Science",
                                                        "Settings",   "System",      "Utility"};
            EXPECT_TRUE(kMain.count(GetField(line, 2).Str())) << line;
            // insert gives false for a category seen before; with the count of 11 at the end, each
            // main category has exactly one record.
            EXPECT_TRUE(categories.insert(GetField(line, 2).Str()).second) << line;
        }
        if (GetField(line, 1) == "CMD") {
            ++cmds;
            std::string file = GetField(line, 2).Str();
            // For LS.EXE dot is 2 and the extension has 6 - 2 - 1 = 3 characters, which passes; a
            // name without a dot fails.
            size_t dot = file.find('.');
            // 8.3, so the DOS view lists the program under this name rather than an alias.
            EXPECT_TRUE(dot != std::string::npos && dot >= 1 && dot <= 8 && file.size() - dot - 1 <= 3)
                << line;
            EXPECT_EQ(file, UpperAscii(file).Str()) << line;
            // The generator cuts a command to 8 characters, so a longer one would reach the menu
            // changed.
            EXPECT_LE(GetField(line, 4).Length(), 8u) << line;
            EXPECT_LE(GetField(line, 3).Length(), 30u) << line;  // fits a menu window
        }
    }
    EXPECT_GE(cmds, 40);
    EXPECT_EQ(categories.size(), 11u);
}

TEST_F(GeneratorTest, ShippedTableBuildsMenus) {
    // The desktop's entries of this fixture: a terminal program the table does not know, one it
    // knows (found by the table, so it is there once), and one for a display there is not.
    test::Environment env;
    env.Set("XDG_DATA_HOME", Host("home"));
    env.Set("XDG_DATA_DIRS", Host("c/usr/share"));
    env.Set("PATH", Host("c/usr/bin"));
    // With no display set, xclock stays out of the menus although its program exists; with no
    // locale set, item names do not follow the tester's language.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES", "LANG"})
        env.Set(name, std::nullopt);
    for (const char* name : {"sudoku", "xclock"}) Program(std::string("c/usr/bin/") + name);
    WriteFile(
        "c/usr/share/applications/sudoku.desktop",
        "[Desktop Entry]\nType=Application\nName=Sudoku\nExec=sudoku\nTerminal=true\nCategories=Game;\n");
    WriteFile("c/usr/share/applications/htop.desktop",
              "[Desktop Entry]\nType=Application\nName=Htop\nExec=htop\nTerminal=true\nCategories=System;\n");
    WriteFile("c/usr/share/applications/xclock.desktop",
              "[Desktop Entry]\nType=Application\nName=Clock\nExec=xclock\nCategories=Utility;\n");
    WriteFile("inst/TAVGEN.TBL", ShippedTable());
    for (const char* name : {"vim", "nano", "bash", "zsh", "htop", "top", "python3", "git"})
        Program(std::string("c/usr/bin/") + name);
    // Outside the PATH set above, so it has to be found by the search of the disk.
    Program("c/usr/games/nethack");
    EXPECT_EQ(RunGenerator(), 0);
    std::string root = Work("TAVREN.TMU");
    EXPECT_EQ(root,
              "Tavren Menus\r\n"
              "Editors||TAVREN|EDITORS.TMU\r\n"
              "Shells||TAVREN|SHELLS.TMU\r\n"
              "System||TAVREN|SYSTEM.TMU\r\n"
              "Development||TAVREN|DEVEL.TMU\r\n"
              "Games||TAVREN|GAMES.TMU\r\n");
    EXPECT_EQ(Work("EDITORS.TMU"),
              "Editors\r\nVim|C:\\USR\\BIN|vim|{*.*}\r\nNano|C:\\USR\\BIN|nano|{*.*}\r\n");
    EXPECT_EQ(Work("SYSTEM.TMU"), "System\r\nHtop|C:\\USR\\BIN|htop|\r\nTop|C:\\USR\\BIN|top|\r\n");
    // Sudoku comes from its desktop entry and joins the table's own NetHack through the category
    // Game.
    EXPECT_EQ(Work("GAMES.TMU"),
              "Games\r\nNetHack|C:\\USR\\GAMES|nethack|\r\nSudoku|C:\\USR\\BIN|sudoku|||Y\r\n");
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"DEVEL.TMU", "EDITORS.TMU", "GAMES.TMU", "SHELLS.TMU",
                                                     "SYSTEM.TMU", "TAVREN.TMU"}));
}

}  // namespace
