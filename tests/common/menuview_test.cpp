// What the shell shows of a menu file: titles and item lines in screen characters, a file of
// UTF-8 shown as its characters, and the same reading whether the file is read from the disk in
// parts or held in memory.
#include "common/menuview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/tempdir.h"

using namespace common;

namespace {

std::string Repeat(const std::string& text, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += text;
    return s;
}

std::vector<std::string> Items(const MenuView& v) {
    std::vector<std::string> items;
    for (int i = 1; i <= v.count; ++i) items.push_back(v.item[i].Str());
    return items;
}

TEST(MenuView, Utf8FilesShowTheirCharactersAndOtherFilesTheirBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string title;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"UTF-8",
         "Caf\xC3\xA9 Men\xC3\xBC\r\nTh\xC3\xA9|C:\\|TEA|\r\n\xE2\x82\xAC uro\r\n",
         "Caf\x82 Men\x81",
         {"Th\x82|C:\\|TEA|", "\xFE uro"}},
        {"UTF-8 with Linux line ends", "Caf\xC3\xA9\nA\nB\n", "Caf\x82", {"A", "B"}},
        {"code page 437", "Caf\x82\r\nTh\x82\r\n", "Caf\x82", {"Th\x82"}},
        {"not all of it UTF-8: code page 437", "Caf\xC3\xA9\r\nTh\x82\r\n", "Caf\xC3\xA9", {"Th\x82"}},
        {"UTF-8 behind a Ctrl-Z does not count", "Caf\x82\r\n\x1A\xC3\xA9", "Caf\x82", {}},
        {"bytes behind a Ctrl-Z do not count either", "Caf\xC3\xA9\r\n\x1A\x82", "Caf\x82", {}},
        // Eighty characters of the title and 255 of a line: characters, not bytes.
        {"long UTF-8 lines",
         Repeat("\xC3\xA9", 100) + "\r\n" + Repeat("\xE2\x82\xAC", 300) + "\r\n",
         std::string(80, '\x82'),
         {std::string(255, '\xFE')}},
    };
    TempDrive drive;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuView memory, disk;
        MenuViewOfBytes(c.bytes, memory);
        EXPECT_EQ(memory.title, c.title);
        EXPECT_EQ(Items(memory), c.items);
        drive.Write("M.TMU", c.bytes);
        ASSERT_TRUE(LoadMenuView("M.TMU", disk));
        EXPECT_TRUE(SameView(memory, disk));
    }
    MenuView none;
    EXPECT_FALSE(LoadMenuView("NONE.TMU", none));
    EXPECT_EQ(none.count, 0);
}

// The encoding is told by the file's first 64 KiB: a file read in parts and one in memory are
// judged alike, and a character cut at that boundary does not make the file code page 437.
TEST(MenuView, TheEncodingIsToldByTheFilesStart) {
    const std::string fill = "Main\r\n" + std::string(kEncodingProbe - 7, 'x') + "\r\n";  // 64 KiB
    EXPECT_EQ(fill.size(), kEncodingProbe + 1);
    struct Case {
        const char* name;
        std::string bytes;
        textcode::Encoding encoding;
    };
    std::string cut = fill.substr(0, kEncodingProbe - 1) + "\xC3\xA9\r\nA\r\n";
    const Case cases[] = {
        {"ASCII start, UTF-8 behind it", fill + "Caf\xC3\xA9\r\n", textcode::Encoding::Ascii},
        {"ASCII start, code page 437 behind it", fill + "Caf\x82\r\n", textcode::Encoding::Ascii},
        {"a character across the boundary", cut, textcode::Encoding::Utf8},
        {"UTF-8 start, code page 437 behind it", "\xC3\xA9" + fill + "\x82\r\n", textcode::Encoding::Utf8},
    };
    TempDrive drive;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MenuEncoding(c.bytes, false), c.encoding);
        // The title and one item in a long file: read from the disk as from memory.
        std::string bytes = "T\xC3\xA9\r\nItem\r\n" + c.bytes;
        drive.Write("M.TMU", bytes);
        MenuView memory, disk;
        MenuViewOfBytes(bytes, memory);
        ASSERT_TRUE(LoadMenuView("M.TMU", disk));
        EXPECT_TRUE(SameView(memory, disk));
        EXPECT_EQ(disk.count, 4);  // the last one read behind the first 64 KiB
    }
}

TEST(MenuView, SameViewComparesTitleAndEveryItem) {
    MenuView a, b;
    MenuViewOfBytes("M\r\nOne\r\nTwo\r\n", a);
    MenuViewOfBytes("M\r\n|hidden\r\nOne\r\n\r\nTwo\r\nBehind|the|tenth\r\n" + std::string(), b);
    EXPECT_FALSE(SameView(a, b));  // a third item
    MenuViewOfBytes("M\r\n|hidden\r\nOne\r\n\r\nTwo", b);
    EXPECT_TRUE(SameView(a, b));  // the same items: lines the shell passes over do not count
    for (const char* other :
         {"N\r\nOne\r\nTwo\r\n", "M\r\nTwo\r\n", "M\r\nOne\r\nTwo|x\r\n", "M\r\nTwo\r\nOne\r\n"}) {
        MenuViewOfBytes(other, b);
        EXPECT_FALSE(SameView(a, b)) << other;
    }
}

}  // namespace
