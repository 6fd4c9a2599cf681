// The menu file as the editor holds it: what is read into the slots, and that writing it back
// changes only what a command changed.
#include "editor/menufile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/menuview.h"

using namespace common;
using namespace editor;

namespace {

// Both ends count, and from > to gives an empty string. Each line carries its CR LF, so calls can
// be joined: Items(1, 9) + Items(11, 12) is a menu body with item 10 gone.
std::string Items(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "Item " + std::to_string(i) + "||CMD|\r\n";
    return s;
}

// Must build the same text as Items without the line ends, since the slots of a menu made by one
// are compared with the other.
std::vector<std::string> ItemLines(int from, int to) {
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i) lines.push_back("Item " + std::to_string(i) + "||CMD|");
    return lines;
}

TEST(MenuFile, SlotsAreTheLinesTheShellNumbers) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string title;
        std::vector<std::string> slots;
        std::string rest;
    };
    const Case cases[] = {
        {"empty file", "", "", {}, ""},
        {"title only, no line end", "Main", "Main", {}, ""},
        {"CR LF lines", "Main\r\nA|x|y|\r\nB\r\n", "Main", {"A|x|y|", "B"}, ""},
        {"a lone LF ends a line", "Main\nA\r\nB", "Main", {"A", "B"}, ""},
        {"LF line ends of Linux editors", "Main\nA|x|y|\n|h\nB\n", "Main", {"A|x|y|", "B"}, ""},
        {"CR without LF ends a line", "Main\rA\rB\r", "Main", {"A", "B"}, ""},
        {"LF CR is two line ends", "Main\n\rA\n", "Main", {"A"}, ""},
        {"empty item titles take no slot",
         "M\r\n|hidden\r\nA\r\n\r\n|x|y\r\nB\r\n|tail\r\n",
         "M",
         {"A", "B"},
         "|tail\r\n"},
        {"Ctrl-Z ends the file",
         "M\r\nA\r\nB\x1a"
         "C\r\nD\r\n",
         "M",
         {"A", "B"},
         "\x1a"
         "C\r\nD\r\n"},
        {"Ctrl-Z in the title", "Ti\x1atle\r\nA\r\n", "Ti", {}, "\x1atle\r\nA\r\n"},
        {"binary bytes",
         std::string("M\0\xff\r\nA\0|\x01|\r\n", 12),
         std::string("M\0\xff", 3),
         {std::string("A\0|\x01|", 5)},
         ""},
        {"behind the 10th slot", "M\r\n" + Items(1, 12), "M", ItemLines(1, 10), Items(11, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuImage m;
        ParseMenu(c.bytes, m);
        EXPECT_EQ(m.title, c.title);
        ASSERT_EQ(m.count, int(c.slots.size()));
        for (int i = 1; i <= m.count; ++i) EXPECT_EQ(m.slot[i].line, c.slots[size_t(i - 1)]);
        EXPECT_EQ(m.rest, c.rest);
    }
}

TEST(MenuFile, WritingBackKeepsEveryByteOfCrLfFiles) {
    // With 500 items, ten sit in slots and 490 must come back as raw bytes. The bytes behind
    // Ctrl-Z have no line end and must not gain one.
    const std::string files[] = {
        "Main\r\n",
        "Main\r\nA|C:\\|ED|x|\r\nB||TAVREN|B.TMU\r\n",
        "M\r\n|hidden\r\nA\r\n|x\r\n",
        "M\r\nA\r\n\x1a garbage \r\n\x01\x02",
        "M\r\n" + Items(1, 500),
        std::string("M\0\r\nA\0\xfe\r\n", 9),
        "Long " + std::string(5000, 't') + "\r\n" + std::string(3000, 'i') + "|d|c|p|N|Y\r\n",
    };
    for (const std::string& bytes : files) {
        MenuImage m;
        ParseMenu(bytes, m);
        EXPECT_EQ(MenuBytes(m), bytes) << bytes.substr(0, 40);
    }
}

// Every line keeps its own line end; a line written anew ends as the file's first line does, or
// in CR LF when the file has none, and a last line without one gets one only when a line follows.
TEST(MenuFile, LineEndsOfRewrittenFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string after;  // slot 1 deleted, then "N" inserted at slot 1 and the title set to "T"
    };
    const Case cases[] = {
        {"CR LF", "M\r\nA\r\nB\r\n", "T\r\nN\r\nB\r\n"},
        {"LF only", "M\nA\nB\n", "T\nN\nB\n"},
        {"LF only, no end at the end", "M\nA\nB", "T\nN\nB"},
        {"CR only", "M\rA\rB\r", "T\rN\rB\r"},
        {"mixed: each keeps its own", "M\nA\r\nB\r", "T\nN\nB\r"},
        {"no line end at all", "M", "T\r\nN\r\n"},
        {"empty file", "", "T\r\nN\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuImage m;
        ParseMenu(c.bytes, m);
        EXPECT_EQ(MenuBytes(m), c.bytes);  // nothing changed: every byte as it was
        DeleteSlot(m, 1);
        EXPECT_TRUE(InsertSlot(m, 1, "N"));
        SetTitle(m, "T");
        EXPECT_EQ(MenuBytes(m), c.after);
    }
    // An item appended behind a last line without a line end.
    MenuImage m;
    ParseMenu("M\nA", m);
    EXPECT_TRUE(InsertSlot(m, 2, "B"));
    EXPECT_EQ(MenuBytes(m), "M\nA\nB\n");
    ParseMenu("M\nA", m);
    EXPECT_TRUE(ReplaceSlot(m, 1, "Z"));
    EXPECT_EQ(MenuBytes(m), "M\nZ\n");
}

TEST(MenuFile, ShellViewOfLongLines) {
    MenuImage m;
    ParseMenu(std::string(300, 't') + "\r\n" + std::string(400, 'i') + "\r\n", m);
    EXPECT_EQ(ScreenTitle(m).Length(), 255u);
    EXPECT_EQ(ScreenLine(m, 1).Length(), 255u);
    EXPECT_EQ(m.slot[1].line.size(), 400u);
    EXPECT_TRUE(ScreenLine(m, 2).Empty());
    // UTF-8: the characters, one each, as the shell shows them.
    ParseMenu("Caf\xC3\xA9\r\n\xE2\x82\xAC " + std::string(300, 'i') + "\r\n", m);
    EXPECT_EQ(m.encoding, textcode::Encoding::Utf8);
    EXPECT_EQ(ScreenTitle(m), "Caf\x82");
    EXPECT_EQ(ScreenLine(m, 1).Length(), 255u);
    EXPECT_EQ(ScreenLine(m, 1)[0], textcode::kStandIn);
}

TEST(MenuFile, DeleteKeepsTheUnnumberedLinesAndWhatFollows) {
    struct Case {
        const char* name;
        std::string bytes;
        int slot;
        std::string after;
    };
    // Unnumbered lines belong to no slot: deleting B leaves |h2 in front of it and |h3 behind it.
    const Case cases[] = {
        {"middle", "M\r\nA\r\nB\r\nC\r\n", 2, "M\r\nA\r\nC\r\n"},
        {"last", "M\r\nA\r\nB\r\n", 2, "M\r\nA\r\n"},
        {"beyond the count: nothing", "M\r\nA\r\n", 3, "M\r\nA\r\n"},
        {"hidden lines stay in place", "M\r\n|h1\r\nA\r\n|h2\r\nB\r\n|h3\r\n", 2,
         "M\r\n|h1\r\nA\r\n|h2\r\n|h3\r\n"},
        {"hidden lines before the first", "M\r\n|h1\r\nA\r\nB\r\n", 1, "M\r\n|h1\r\nB\r\n"},
        {"slot 10: the 11th line comes into view", "M\r\n" + Items(1, 12), 10,
         "M\r\n" + Items(1, 9) + Items(11, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuImage m;
        ParseMenu(c.bytes, m);
        DeleteSlot(m, c.slot);
        EXPECT_EQ(MenuBytes(m), c.after);
    }
}

TEST(MenuFile, InsertAndReplace) {
    MenuImage m;
    ParseMenu("M\r\nA\r\n|h\r\nB\r\n", m);
    EXPECT_TRUE(InsertSlot(m, 2, "New|||"));
    EXPECT_EQ(MenuBytes(m), "M\r\nA\r\nNew|||\r\n|h\r\nB\r\n");
    EXPECT_TRUE(InsertSlot(m, 9, "End"));  // beyond the count: behind the last item
    EXPECT_EQ(MenuBytes(m), "M\r\nA\r\nNew|||\r\n|h\r\nB\r\nEnd\r\n");
    EXPECT_TRUE(ReplaceSlot(m, 3, "B2"));
    EXPECT_TRUE(ReplaceSlot(m, 7, "Appended"));
    EXPECT_EQ(MenuBytes(m), "M\r\nA\r\nNew|||\r\n|h\r\nB2\r\nEnd\r\nAppended\r\n");

    MenuImage full;
    ParseMenu("M\r\n" + Items(1, 11), full);
    EXPECT_FALSE(InsertSlot(full, 1, "X"));
    EXPECT_FALSE(ReplaceSlot(full, 11, "X"));  // an append behind the last is an insertion too
    EXPECT_EQ(MenuBytes(full), "M\r\n" + Items(1, 11));
}

TEST(MenuFile, WholeFieldsAndWhatFollowsTheFourth) {
    struct Case {
        const char* line;
        const char* f1;
        const char* f4;
        const char* behind;
    };
    // The remainder starts after the bar closing field 4, so an empty fifth field leaves "|Y". A
    // line ending in that bar and one without it both give "". The first element names Case so
    // that the list's type can be deduced.
    for (Case c : {Case{"T|d|c|p|N|Y", "T", "p", "N|Y"},
                   {"T|d|c|p|", "T", "p", ""},
                   {"T|d|c|p", "T", "p", ""},
                   {"T|d|c|p||Y", "T", "p", "|Y"},
                   {"Notes", "Notes", "", ""},
                   {"|x", "", "", ""}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(WholeField(c.line, 1), c.f1);
        EXPECT_EQ(WholeField(c.line, 4), c.f4);
        EXPECT_EQ(BehindFourthField(c.line), c.behind);
    }
    // The empty second field still counts, which makes the run of p the fourth; its 600 characters
    // show that no 255 limit applies.
    std::string longField = "T||c|" + std::string(600, 'p') + "|N";
    EXPECT_EQ(WholeField(longField, 4).size(), 600u);
}

// The editor splits a file as the shell reads it: on files of random lines (every kind of line end,
// Ctrl-Z, empty item titles, UTF-8 and other bytes) its slots are the shell's items, and a file
// the command did not change is written back byte for byte.
TEST(MenuFile, TheEditorReadsAFileAsTheShellDoes) {
    const char* const pieces[] = {"\r\n",     "\r",           "\n",   "|", "\x1A",
                                  "\xC3\xA9", "\xE2\x82\xAC", "\x82", " ", "X"};
    for (uint32_t seed = 1; seed <= 500; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::string bytes;
        size_t length = rng() % 400;
        while (bytes.size() < length) {
            uint32_t r = rng() % 10;
            bytes += r < 4 ? pieces[rng() % 10] : std::string(1, char('a' + rng() % 26));
            if (rng() % 97 == 0) bytes += std::string(300, 'l');
        }
        MenuImage m;
        ParseMenu(bytes, m);
        EXPECT_EQ(MenuBytes(m), bytes);
        MenuView shown;
        MenuViewOfBytes(bytes, shown);
        ASSERT_EQ(m.count, shown.count);
        EXPECT_EQ(String80(ScreenTitle(m)), shown.title);
        for (int i = 1; i <= m.count; ++i) EXPECT_EQ(ScreenLine(m, i), shown.item[i]) << i;
    }
}

}  // namespace
