// The generator table that is installed: well formed, and it builds menus on a Linux-like tree.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/fields.h"
#include "generator_fixture.h"

namespace {

// Read in binary mode, so the CR LF pairs reach the checks unchanged. A table that cannot be
// opened gives an empty string, which RecordsFitTheirFields refuses before it looks at the last
// two bytes.
std::string ShippedTable() {
    std::ifstream in(TAV_SOURCE_DIR "/install/TAVGEN.TBL", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ShippedTable, RecordsFitTheirFields) {
    std::string text = ShippedTable();
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    size_t start = 0;
    int cmds = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(start, end - start);
        // Steps over the two bytes of CR LF. After the last record start equals text.size(), which
        // ends the loop.
        start = end + 2;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_LE(line.size(), 255u);
        if (GetField(line, 1) == "CMD") {
            ++cmds;
            std::string file = GetField(line, 2).Str();
            // For NETHACK.EXE dot is 7 and the extension has 11 - 7 - 1 = 3 characters, so it
            // passes.
            size_t dot = file.find('.');
            // 8.3, so the DOS view lists the program under this name rather than an alias.
            EXPECT_TRUE(dot != std::string::npos && dot >= 1 && dot <= 8 && file.size() - dot - 1 <= 3)
                << line;
            EXPECT_EQ(file, UpperAscii(file).Str()) << line;
            // The generator cuts a longer command to 8 characters, and the menu would then start
            // another name.
            EXPECT_LE(GetField(line, 4).Length(), 8u) << line;
            EXPECT_LE(GetField(line, 3).Length(), 30u) << line;  // fits a menu window
        }
    }
    // A floor on the count, so the checks above cannot pass merely because hardly any line was
    // taken as a CMD record.
    EXPECT_GE(cmds, 40);
}

TEST_F(GeneratorTest, ShippedTableBuildsMenus) {
    WriteFile("inst/TAVGEN.TBL", ShippedTable());
    // Executables without a dot are found as .EXE, so vim answers to VIM.EXE.
    for (const char* name : {"vim", "nano", "bash", "zsh", "htop", "top", "python3", "git"})
        Program(std::string("c/usr/bin/") + name);
    Program("c/usr/games/nethack");
    EXPECT_EQ(RunGenerator(), 0);
    std::string root = Work("TAVREN.TMU");
    EXPECT_EQ(root,
              "Tavren Menus\r\n"
              "Editors||TAVREN|EDITORS.TMU\r\n"
              "Shells||TAVREN|SHELLS.TMU\r\n"
              "System||TAVREN|SYSTEM.TMU\r\n"
              "Development||TAVREN|DEVEL.TMU\r\n"
              "NetHack|C:\\USR\\GAMES|nethack|\r\n");
    EXPECT_EQ(Work("EDITORS.TMU"),
              "Editors\r\nVim|C:\\USR\\BIN|vim|{*.*}\r\nNano|C:\\USR\\BIN|nano|{*.*}\r\n");
    // The whole list is compared, so an additional menu or a leftover temporary file fails too.
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"DEVEL.TMU", "EDITORS.TMU", "SHELLS.TMU", "SYSTEM.TMU",
                                                     "TAVREN.TMU"}));
}

}  // namespace
