// The menu reader on bytes in memory reads what it reads from the menu file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "shell/menus.h"
#include "tests/common/tempdir.h"

using namespace console;
using namespace shell;

namespace {

std::string Describe() {
    const MenuTable& m = Menu();
    std::string text =
        Stack().title[1].Str() + "#" + std::to_string(m.count) + "#" + std::to_string(m.longestTitle);
    // The exit entry at m.count is part of the text, so the first menu below gives
    // Main#4#5|Alpha|C:\|A|/A1|Apple||B/P2|Xray/R2|exit to Dos/X2.
    for (int i = 1; i <= m.count; ++i)
        text +=
            "|" + m.entry[i].line.Str() + "/" + m.entry[i].hotLetter + std::to_string(m.entry[i].hotPosition);
    return text;
}

TEST(MenuBytes, ReadAsTheFileIs) {
    TempDrive drive;
    InitConsole();
    // These reach the reader's limits: a title over 80 characters, an item over 255, more than ten
    // items, and a zero byte before Ctrl-Z, which needs the explicit length 5.
    const std::vector<std::string> menus = {
        "Main\r\nAlpha|C:\\|A|\r\nApple||B\r\n|skipped\r\nXray\r\n",
        "",
        std::string(100, 't') + "\r\n" + std::string(300, 'i') + "\r\n",
        "Title only",
        "T\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n",
        std::string("Bin\x00\x1A", 5) + "\r\nafter",
    };
    for (const std::string& bytes : menus) {
        drive.Write("TAVREN.TMU", bytes);
        ResetMenuStack();
        LoadMenu(1);
        // Both loads fill the one table behind Menu(), so the first result is kept as text before
        // the second replaces it.
        std::string fromFile = Describe();
        ResetMenuStack();
        LoadMenuFromBytes(1, bytes.data(), bytes.size());
        EXPECT_EQ(Describe(), fromFile) << bytes.substr(0, 40);
    }
}

}  // namespace
