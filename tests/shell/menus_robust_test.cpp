// Menu files of random bytes: line ends of every kind, Ctrl-Z anywhere, bars, binary bytes, UTF-8
// and lines of thousands of characters, checked against a plain reading of the file rules.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/menuview.h"
#include "console/console.h"
#include "shell/menus.h"
#include "tests/common/tempdir.h"

using namespace common;
using namespace console;
using namespace shell;

namespace {

// The file as lines: CR ends a line (an LF right after it belongs to the end), a lone LF ends one
// too, Ctrl-Z ends the file, a last line without its end still counts.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string text = bytes.substr(0, bytes.find('\x1A'));
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
        if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
    }
    return lines;
}

struct Expected {
    std::string title;
    std::vector<std::string> items;  // whole lines, cut to 255
    int longest = 0;
};

// Lines as the screen shows them: a file of UTF-8 as its characters' glyphs.
Expected Expect(const std::string& bytes) {
    Expected e;
    std::vector<std::string> lines = Lines(bytes);
    textcode::Encoding encoding = MenuEncoding(bytes, false);
    for (std::string& line : lines) line = textcode::ToScreen(line, encoding);
    if (!lines.empty()) e.title = lines[0].substr(0, 80);
    for (size_t i = 1; i < lines.size() && e.items.size() < 10; ++i) {
        std::string line = lines[i].substr(0, 255);
        std::string title = line.substr(0, line.find('|'));
        if (title.empty()) continue;
        e.items.push_back(line);
        e.longest = std::max(e.longest, int(title.size()));
    }
    return e;
}

// Bytes a menu file is made of; `lineLength` steers how long the runs between line ends get.
// Every other file is UTF-8 text (with characters code page 437 has and lacks), as Linux writes.
std::string RandomMenu(std::mt19937& rng) {
    static const std::string kSpecial = std::string("\r\n|\x1A \0\xFFxX", 10);
    static const std::string kSpecialUtf8 = std::string("\r\n|\x1A \0xX", 9);
    static const char* const kUtf8[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xE2\x95\x94", "\xF0\x9F\x98\x80",
                                        "\xC2\xA0"};
    const bool utf8 = rng() % 2 == 0;
    std::string bytes;
    size_t lines = rng() % 16;
    for (size_t l = 0; l < lines; ++l) {
        uint32_t shape = rng() % 8;
        // Mostly short lines; some just around the buffer and field sizes, some huge.
        size_t length = shape < 5 ? rng() % 40 : shape < 7 ? 250 + rng() % 270 : 1000 + rng() % 4000;
        for (size_t i = 0; i < length; ++i) {
            uint32_t r = rng() % 100;
            if (r < 3)
                bytes += utf8 ? kSpecialUtf8[rng() % kSpecialUtf8.size()] : kSpecial[rng() % kSpecial.size()];
            else if (r < 8 && utf8)
                bytes += kUtf8[rng() % 5];
            else if (r < 8)
                bytes += char(rng() & 0xFF);
            else
                bytes += char('a' + rng() % 26);
        }
        // A line end of some kind, or none (the last line may run to the end of the file).
        static const char* const kEnds[] = {"\r\n", "\r", "\n", "\r\r\n", "\n\r", ""};
        bytes += kEnds[rng() % 6];
        if (rng() % 40 == 0) bytes += '\x1A';
    }
    return bytes;
}

class MenusRobustTest : public ::testing::Test {
   protected:
    void SetUp() override { InitConsole(); }
    TempDrive drive;
};

TEST_F(MenusRobustTest, RandomFilesReadAsTheRulesSay) {
    int utf8Files = 0;
    for (uint32_t seed = 1; seed <= 800; ++seed) {
        std::mt19937 rng(seed);
        std::string bytes = RandomMenu(rng);
        drive.Write("TAVREN.TMU", bytes);
        ResetMenuStack();
        LoadMenu(1);
        Expected e = Expect(bytes);
        utf8Files += MenuEncoding(bytes, false) == textcode::Encoding::Utf8;
        const MenuTable& m = Menu();
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_GE(m.count, 1);
        ASSERT_LE(m.count, kMaxEntries);
        ASSERT_EQ(Stack().title[1].Str(), e.title);
        ASSERT_EQ(m.count, int(e.items.size()) + 1);
        for (int i = 1; i < m.count; ++i)
            ASSERT_EQ(m.entry[i].line.Str(), e.items[size_t(i - 1)]) << "item " << i;
        ASSERT_EQ(m.longestTitle, e.longest);
        ASSERT_EQ(m.entry[m.count].line.Str(), "exit to Dos");
        ASSERT_EQ(ItemTitle(m.count).Str(), "exit to Dos");
        // Hot letters: a letter of the title where it says, never one taken above it.
        for (int i = 1; i < m.count; ++i) {
            const MenuEntry& entry = m.entry[i];
            std::string title = ItemTitle(i).Str();
            ASSERT_LE(title.size(), 80u);
            if (entry.hotPosition == 0) continue;
            std::string full = GetField(entry.line, 1).Str();
            ASSERT_LE(entry.hotPosition, full.size()) << "item " << i;
            ASSERT_EQ(entry.hotLetter, UpperAscii(full[entry.hotPosition - 1])) << "item " << i;
            if (i == 1) continue;
            ASSERT_NE(entry.hotLetter, 'X') << "item " << i;
            for (int k = 1; k < i; ++k) {
                if (m.entry[k].hotPosition) {
                    ASSERT_NE(m.entry[k].hotLetter, entry.hotLetter) << "items " << k << i;
                }
            }
        }
    }
    EXPECT_GT(utf8Files, 100);  // the files of UTF-8 text are read as such
}

TEST_F(MenusRobustTest, SubMenusOfRandomBytesKeepTheStackInBounds) {
    // A root whose items link to files of random bytes, opened three deep and back.
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        std::mt19937 rng(seed);
        drive.Write("TAVREN.TMU", "Root " + std::string(rng() % 120, 'r') + "\r\nSub||TAVREN|SUB.TMU\r\n");
        std::string sub = RandomMenu(rng);
        // Its first item (when it has one) opens the same file again.
        drive.Write("SUB.TMU", "S\r\nAgain||TAVREN|SUB.TMU\r\n" + sub);
        ResetMenuStack();
        LoadMenu(1);
        std::string rootTitle = Stack().title[1].Str();
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (int level = 2; level <= 4; ++level) {
            int before = Stack().level;
            OpenSubMenu(1);
            ASSERT_EQ(Stack().level, std::min(level, kMaxLevel)) << "no fourth level";
            if (Stack().level == before) break;
            LoadMenu(Stack().level);
            const MenuTable& m = Menu();
            ASSERT_GE(m.count, 2);
            ASSERT_LE(m.count, kMaxEntries);
            ASSERT_EQ(m.entry[m.count].line.Str(), "exit to " + Stack().title[Stack().level - 1].Str());
        }
        while (Stack().level > 1) GoBack();
        ASSERT_EQ(Menu().entry[Menu().count].line.Str(), "exit to Dos");
        ASSERT_EQ(Stack().title[1].Str(), rootTitle);
    }
}

TEST_F(MenusRobustTest, MissingAndUnreadableFilesGiveTheExitEntryOnly) {
    drive.Write("TAVREN.TMU/KEEP", "");  // a directory where the file should be
    for (const char* name : {"TAVREN.TMU", "NOSUCH.TMU", "", "\xFF\x01|*?.TMU", "A:\\..\\..\\X.TMU"}) {
        ResetMenuStack();
        Stack().fileName[1] = name;
        LoadMenu(1);
        EXPECT_EQ(Menu().count, 1) << name;
        EXPECT_EQ(Menu().entry[1].line.Str(), "exit to Dos") << name;
        EXPECT_EQ(Stack().title[1].Str(), "") << name;
    }
}

}  // namespace
