// The table reader on bytes in memory reads what it reads from TAVGEN.TBL, errors included.
#include <random>

#include "generator_fixture.h"

using namespace console;
using namespace generator;

namespace {

// Flattens the menu list to one string, so two reads can be compared and a mismatch prints
// readably.
std::string Describe() {
    std::string text;
    for (const GenMenu& menu : GenMenus()) {
        text += "[" + menu.name.Str() + "|" + menu.title.Str() + "|" + std::to_string(menu.count) + "]";
        for (const GenItem& item : menu.items)
            text += std::string(1, item.kind) + item.fileToFind.Str() + "|" + item.title.Str() + "|" +
                    item.command.Str() + "|" + item.parameters.Str() + ";";
    }
    return text;
}

TEST_F(GeneratorTest, TableFromBytesReadsAsTheFile) {
    // The explicit length 17 counts the NUL after TAVREN; without it the string would end at 13
    // bytes. The literal with \x1A is split because the "af" of "after" would be read as more hex
    // digits.
    const std::vector<std::string> tables = {
        "MENU|Main|TAVREN\r\nCMD|VI.EXE|Vi|vi|-R\r\nLINK|Tools|tools\r\nMENU|Tools|TOOLS\r\n",
        "MENU|T|M\r\nFOO|bar\r\n",
        std::string("MENU|x|TAVREN\0X\r\n", 17),
        "\r\n\r\ncmd|a.exe|b|c\r\n",
        "MENU|T|M\r\nCMD|X.EXE||cmd\x1A"
        "after",
    };
    for (const std::string& table : tables) {
        WriteFile("inst/TAVGEN.TBL", table);
        SetTextRegion(1, 1, 80, 25);
        ClearRegion();
        bool fromFile = ReadTable();
        // Taken before the second read, which fills the same global menu list and the same screen.
        std::string menusFromFile = Describe(), screenFromFile = Rows(1, 5);
        // Cleared again, so text left by the file read cannot pass for output of the second.
        ClearRegion();
        bool fromBytes = ReadTableFromBytes(table.data(), table.size());
        EXPECT_EQ(fromBytes, fromFile) << table;
        EXPECT_EQ(Describe(), menusFromFile) << table;
        EXPECT_EQ(Rows(1, 5), screenFromFile) << table;
    }
}

}  // namespace
